#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <map>
#include <memory>
#include <optional>

namespace orvanta::test {

// Sets environment variables for the life of the object and restores them after.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv();
    void set(const char* name, const QByteArray& value);
    void unset(const char* name);

private:
    std::map<QByteArray, std::optional<QByteArray>> saved_;
    void save(const char* name);
};

// A fresh temporary folder used as the system drive, HOME and XDG folders, so that nothing
// in a test touches the real data root or the user's home.
class TempDataRoot {
public:
    TempDataRoot();
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
    ScopedEnv env_;
};

}  // namespace orvanta::test
