#pragma once
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <memory>

namespace orvanta {

// An exclusive lock over a whole file, held by one open handle for as long as the object lives.
// The operating system drops it when the process ends, however it ends. A second handle on the
// same file, in this process or another, cannot take it meanwhile. (flock on POSIX, LockFileEx on
// Windows; never record locks, which any close of the file in the process would drop.)
class FileLock {
public:
    // Opens `path` for appending (an existing file is left as it is, a missing one is created
    // empty) and locks it without waiting. Returns nothing when the file cannot be opened or
    // another handle holds the lock.
    static std::unique_ptr<FileLock> tryLock(const QString& path);

    // Unlocks (an error is ignored) and closes the handle.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(qintptr handle) : handle_(handle) {}
    qintptr handle_;
};

}  // namespace orvanta
