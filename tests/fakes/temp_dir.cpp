/*
 * Changes process-wide environment variables and puts the old values back on destruction, which
 * lets a test point the home and data folders into a temporary one. A variable that was not set is
 * remembered as nullopt, so it ends up unset again instead of empty.
 */
#include "fakes/temp_dir.h"

#include <QtCore/QDir>

#include <cstdlib>

namespace orvanta::test {

ScopedEnv::~ScopedEnv() {
    for (auto& [name, value] : saved_) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

void ScopedEnv::save(const char* name) {
    // Only the value from before the first change counts; a second set or unset must not overwrite
    // it.
    if (saved_.count(name)) return;
    if (qEnvironmentVariableIsSet(name))
        saved_[name] = qgetenv(name);
    else
        saved_[name] = std::nullopt;
}

void ScopedEnv::set(const char* name, const QByteArray& value) {
    save(name);
    qputenv(name, value);
}

void ScopedEnv::unset(const char* name) {
    save(name);
    qunsetenv(name);
}

TempDataRoot::TempDataRoot() {
    QDir(dir_.path()).mkpath(QStringLiteral("home"));
    QDir(dir_.path()).mkpath(QStringLiteral("xdg"));
    QDir(dir_.path()).mkpath(QStringLiteral("drive"));
    env_.set("SystemDrive", dir_.filePath(QStringLiteral("drive")).toUtf8());
    env_.set("HOME", dir_.filePath(QStringLiteral("home")).toUtf8());
    env_.set("XDG_DATA_HOME", dir_.filePath(QStringLiteral("xdg")).toUtf8());
    env_.set("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("xdg/config")).toUtf8());
}

}  // namespace orvanta::test
