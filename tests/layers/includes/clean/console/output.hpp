#pragma once
#include "common/file_ops.hpp"
