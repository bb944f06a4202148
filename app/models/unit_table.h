#pragma once
// The unit codes (UQC) a bill line may carry, with their English and Hindi names, shared by the
// item grid and the unit drop-downs of the bill screens. The item master also offers KG, GM and
// ML, which are not codes of the returns: canonicalUnit() turns them into KGS, GMS and MLT
// before a unit reaches a line, so a bill, its PDF and the HSN summary always carry a code.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace orvanta {

struct UnitEntry {
    QString uqcCode;
    QString nameEn;
    QString nameHi;
};

// PCS, BOX, KGS, LTR, MTR, NOS, PAC, BAG, OTH, then GMS, MLT, SET and DOZ.
const std::vector<UnitEntry>& unitTable();
// The codes of unitTable(), in its order.
const QStringList& unitCodes();
// The text trimmed and upper-cased, with the item master's KG, GM and ML taken to KGS, GMS and
// MLT; any other text stays as it is (it may be no code at all).
QString canonicalUnit(const QString& unit);
// True when canonicalUnit(unit) is one of unitCodes().
bool isUnitCode(const QString& unit);

}  // namespace orvanta
