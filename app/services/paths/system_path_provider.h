#pragma once
#include <QtCore/QString>

namespace orvanta {

// The path service DesktopPaths::init() installs: it answers the SYSTEM folder as the
// application-support folder. Every other folder (temporary, downloads, documents) stays what
// the platform answers (QStandardPaths).
class SystemPathProvider {
public:
    explicit SystemPathProvider(QString systemPath) : path_(std::move(systemPath)) {}

    // Creates the SYSTEM folder with its parents when missing and returns its path.
    QString getApplicationSupportPath() const;

private:
    QString path_;
};

}  // namespace orvanta
