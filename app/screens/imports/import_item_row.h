#pragma once
// An item of an import's plan as the preview lists it: its tick and the texts of the file.
#include <QtCore/QString>

namespace orvanta {

struct ImportItemRow {
    bool tickOn = false;
    bool tickEnabled = false;
    QString name;
    QString unit;
    QString hsn;
    QString gstRate;
    QString salePrice;
};

}  // namespace orvanta
