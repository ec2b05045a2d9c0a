#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace keel::test {

// Runs fn to its end on a thread of its own with a stack of stackBytes, and
// waits for it: a walk that recurses once per level of a deep tree overflows
// such a stack (and crashes the test) long before it would overflow the main
// thread's.
inline void runOnSmallStack(std::size_t stackBytes, const std::function<void()>& fn) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    const int started =
        pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&fn));
    pthread_attr_destroy(&attributes);
    if (started != 0)
        throw std::runtime_error("cannot start a thread with a small stack");
    pthread_join(thread, nullptr);
}

}  // namespace keel::test
