/*
 * Creates the folder anew on each request, so its path can be used even after the folder was
 * removed.
 */
#include "system_path_provider.h"

#include <QtCore/QDir>

namespace orvanta {

QString SystemPathProvider::getApplicationSupportPath() const {
    QDir().mkpath(path_);
    return path_;
}

}  // namespace orvanta
