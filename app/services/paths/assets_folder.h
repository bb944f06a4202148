#pragma once
// The engine's assets folder: the folder that holds "assets/" (the master-data files, the
// deployment settings, images), beside the executable unless the application entry sets it.
#include <QtCore/QString>

namespace orvanta {

class AssetsFolder {
  public:
    static void set(const QString& folder);
    // The folder set, else <application folder>/data.
    static QString path();
};

}  // namespace orvanta
