#pragma once
// An atomic that a signal handler reads or writes and that a folder's reset
// still replaces by assigning a fresh state: the assignment stores the fresh
// value, which a plain std::atomic refuses.

#include <atomic>

template <typename T>
struct ResetAtomic : std::atomic<T> {
    constexpr ResetAtomic() noexcept : std::atomic<T>(T{}) {}
    constexpr ResetAtomic(T value) noexcept : std::atomic<T>(value) {}
    ResetAtomic(const ResetAtomic&) = delete;
    ResetAtomic& operator=(const ResetAtomic& fresh) noexcept {
        this->store(fresh.load());
        return *this;
    }
    using std::atomic<T>::operator=;
};
