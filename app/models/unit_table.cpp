/*
 * Holds the unit table and checks unit texts against it. The code list is derived from the table
 * once, on first use, and isUnitCode() looks there for the form canonicalUnit() returns, so an
 * entry added to the table is accepted without another edit.
 */
#include "unit_table.h"

namespace orvanta {

const std::vector<UnitEntry>& unitTable() {
    static const std::vector<UnitEntry> table = [] {
        auto u = [](const char* code, const char* en, const char* hi) {
            // The Hindi names need fromUtf8; read as Latin-1, each of their bytes would become a
            // separate wrong character.
            return UnitEntry{QString::fromLatin1(code), QString::fromLatin1(en),
                             QString::fromUtf8(hi)};
        };
        return std::vector<UnitEntry>{
            u("PCS", "PIECES", "नग (Pieces)"),        u("BOX", "BOX", "बॉक्स (Box)"),
            u("KGS", "KILOGRAMS", "किलोग्राम (Kgs)"),  u("LTR", "LITRES", "लीटर (Ltr)"),
            u("MTR", "METERS", "मीटर (Mtr)"),         u("NOS", "NUMBERS", "संख्या (Nos)"),
            u("PAC", "PACKETS", "पैकेट (Pac)"),         u("BAG", "BAGS", "बोरी/बैग (Bag)"),
            u("OTH", "OTHERS", "अन्य (Others)"),       u("GMS", "GRAMMES", "ग्राम (Gms)"),
            u("MLT", "MILLILITRE", "मिलीलीटर (Mlt)"), u("SET", "SETS", "सेट (Set)"),
            u("DOZ", "DOZENS", "दर्जन (Doz)"),
        };
    }();
    return table;
}

const QStringList& unitCodes() {
    static const QStringList codes = [] {
        QStringList out;
        for (const UnitEntry& e : unitTable()) out << e.uqcCode.toUpper();
        return out;
    }();
    return codes;
}

QString canonicalUnit(const QString& unit) {
    // Trimming and upper-casing come before the comparisons, so " kg " becomes "KG" and then
    // "KGS".
    const QString u = unit.trimmed().toUpper();
    if (u == QLatin1String("KG")) return QStringLiteral("KGS");
    if (u == QLatin1String("GM")) return QStringLiteral("GMS");
    if (u == QLatin1String("ML")) return QStringLiteral("MLT");
    return u;
}

bool isUnitCode(const QString& unit) {
    // "kg" passes although the table has only KGS; an empty text does not.
    return unitCodes().contains(canonicalUnit(unit));
}

}  // namespace orvanta
