#pragma once
// The maker of this copy of the program as its screens, footers and manual show it: a
// deployment setting (DeploymentSettings::maker), small enough to be handed to every page.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {

struct MakerContact {
    QString name;        // the maker as the manual and its PDF name it, "Tavinor"
    QStringList phones;  // each place joins them its own way
    QString tagline;     // the welcome footer's closing line
    QString webAddress;  // shown as written
    QString logoAsset;   // path relative to the assets folder, "assets/tavinor_logo.png"
};

}  // namespace orvanta
