#pragma once
// One item line of a bill as the item grid reports it and as hosts pass lines in.
#include <QtCore/QString>

namespace orvanta {

struct DesktopItemLine {
    QString name{};
    QString hsn{};
    double gstRate = 0.0;  // percent
    QString unit{};        // reported lines: upper case, never empty
    double quantity = 0.0;
    double rate = 0.0;  // rupees per unit
    QString description{};
    // True: hsn and gstRate stand as they are; false: the grid fills them from the item master
    // by name (lines pasted from a copy).
    bool valuesFixed = true;

    bool operator==(const DesktopItemLine&) const = default;
};

}  // namespace orvanta
