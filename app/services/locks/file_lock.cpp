/*
 * Opens or creates a file and takes an exclusive lock on it without waiting, through LockFileEx on
 * Windows and flock elsewhere. A lock object exists only once the lock is held, and its destructor
 * gives up both lock and handle, so owning the object means holding the lock.
 */
#include "file_lock.h"

#include <QtCore/QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace orvanta {

#ifdef Q_OS_WIN

std::unique_ptr<FileLock> FileLock::tryLock(const QString& path) {
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    OVERLAPPED at = {};
    // Offset 0 with both length halves at their maximum covers far more than the file holds, so
    // even an empty file can be locked. The unlock must name the same range.
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                    &at)) {
        CloseHandle(h);
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(reinterpret_cast<qintptr>(h)));
}

FileLock::~FileLock() {
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED at = {};
    UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &at);
    CloseHandle(h);
}

#else

std::unique_ptr<FileLock> FileLock::tryLock(const QString& path) {
    // Close-on-exec: a child process must not inherit, and so keep, the lock.
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    int rc;
    // Only an interrupted call is repeated. A lock held elsewhere fails with a different error and
    // ends the loop at once.
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() {
    const int fd = static_cast<int>(handle_);
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

#endif

}  // namespace orvanta
