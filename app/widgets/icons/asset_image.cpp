/*
 * Finds images under the folder that AppDataStore names and scales them for the screen.
 */
#include "asset_image.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

#include "services/master_data/app_data_store.h"

namespace orvanta {

QString assetPath(const QString& asset) {
    return QDir(AppDataStore::assetsFolder()).filePath(asset);
}

QPixmap assetImage(const QString& asset, int height, qreal devicePixelRatio) {
    QImage image(assetPath(asset));
    if (image.isNull() || height <= 0) return {};
    // 40 logical pixels at ratio 1.5 make an image 60 pixels high, which the ratio set below shows
    // as 40.
    QPixmap pm = QPixmap::fromImage(
        image.scaledToHeight(qRound(height * devicePixelRatio), Qt::SmoothTransformation));
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

}  // namespace orvanta
