// The lock around the library's process-wide state. Windows builds use the system's slim
// reader/writer lock (the 32- and 64-bit toolchains' thread model has no std::mutex);
// elsewhere std::mutex. Both start unlocked without running any code, so a lock in
// static storage is ready before the library's load hook runs.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <mutex>
#endif

namespace netsift::platform {

#if defined(_WIN32)
class ProcessLock {
public:
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};
#else
using ProcessLock = std::mutex;
#endif

// Holds the lock for the life of the object.
class Hold {
public:
    explicit Hold(ProcessLock& lock) : lock_(lock) { lock_.lock(); }
    ~Hold() { lock_.unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    ProcessLock& lock_;
};

}  // namespace netsift::platform
