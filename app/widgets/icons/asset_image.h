#pragma once
// Images shipped with the program, by their path under the assets folder
// ("assets/orvanta_logo.png").
#include <QtCore/QString>
#include <QtGui/QPixmap>

namespace orvanta {

// The full path of an asset in the engine's assets folder.
QString assetPath(const QString& asset);
// The image scaled smoothly to `height` logical pixels, keeping its aspect ratio, for the given
// device pixel ratio; a null pixmap when the file cannot be read.
QPixmap assetImage(const QString& asset, int height, qreal devicePixelRatio = 1.0);

}  // namespace orvanta
