#include <csignal>
#include <thread>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <cstdio>
