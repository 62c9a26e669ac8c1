// A sealed layer reaching the system through the C++ library: the random
// device reads the operating system's entropy.
#include <random>

unsigned sealed_entropy() {
    std::random_device device;
    return device();
}
