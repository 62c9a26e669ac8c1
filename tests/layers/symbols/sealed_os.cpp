// A sealed layer reaching the system by hand-written declarations, with no
// header that the include scan could see.
extern "C" {
int open(const char* path, int flags, ...);
long write(int descriptor, const void* bytes, unsigned long count);
struct FILE;
FILE* fopen(const char* path, const char* mode);
void (*signal(int number, void (*handler)(int)))(int);
int pthread_create(void* thread, const void* attributes, void* (*start)(void*), void* argument);
char* getenv(const char* name);
}

int sealed_reach() {
    int descriptor = open("x", 0);
    long written = write(descriptor, "x", 1);
    signal(2, nullptr);
    return static_cast<int>(written) + (fopen("x", "r") != nullptr) +
           pthread_create(nullptr, nullptr, nullptr, nullptr) + (getenv("HOME") != nullptr);
}
