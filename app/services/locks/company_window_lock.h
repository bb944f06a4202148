#pragma once
#include <QtCore/QString>

#include <memory>

namespace orvanta {

class FileLock;

// Limits the program to four windows (processes) on one data root and keeps each company open in
// at most one of them, by exclusive locks on files in <data root>/.locks: window_1.lock ..
// window_4.lock, and company_<identifier in lower case>.lock. Nothing is written into the files
// and they are never deleted; the locks end with the process.
class CompanyWindowLock {
  public:
    // True when this process holds a window slot afterwards: the one it holds already, else the
    // first of slots 1 to 4 that no other process holds. The slot is kept until the process ends.
    static bool acquireWindowSlot();
    // True when this process holds the company's lock afterwards. Identifiers that differ only in
    // letter case share one lock; acquiring one already held is true without touching the file.
    static bool acquire(const QString& companyId);
    // Gives up the company's lock when this process holds it; otherwise (and for a null
    // identifier) does nothing.
    static void release(const QString& companyId);
    // True when this process holds the company's lock.
    static bool isHeldHere(const QString& companyId);
    // True when another process holds the company's lock, or when the lock file cannot be
    // opened; false for a company this process holds.
    static bool isOpenElsewhere(const QString& companyId);

    // Drops every lock of this process, the window slot included (tests).
    static void resetForTests();

  private:
    // The lock folder, created with its parents. RAISES DataError when it cannot be made.
    static QString _dir();
    // The locked handle of <lock folder>/<baseName>.lock, or nothing when the folder or the file
    // cannot be made or another handle holds the lock.
    static std::unique_ptr<FileLock> _tryLock(const QString& baseName);
};

}  // namespace orvanta
