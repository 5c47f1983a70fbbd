// Tells ThreadSanitizer of an ordering between threads that it cannot see,
// because it lies in a call it does not intercept or in a library built
// without it. In every other build these do nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define TOLK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TOLK_THREAD_SANITIZER 1
#endif
#endif

#ifdef TOLK_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace tolk {

// What a thread did before HandOffRelease(key) happens before what a thread
// does after a later HandOffAcquire(key).
inline void HandOffRelease([[maybe_unused]] void* key) {
#ifdef TOLK_THREAD_SANITIZER
    __tsan_release(key);
#endif
}

inline void HandOffAcquire([[maybe_unused]] void* key) {
#ifdef TOLK_THREAD_SANITIZER
    __tsan_acquire(key);
#endif
}

}  // namespace tolk
