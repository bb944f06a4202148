#pragma once
// The cheque layout of one bank account: where the leaf lies on the sheet, its size, its
// printer, whether it prints turned, a scan of a blank leaf, and the place and style of the
// seven items printed on it. Lengths are millimetres, font sizes points.
#include <QtCore/QString>

#include <array>
#include <map>

#include "utils/json.h"

namespace orvanta {

// The seven items, always visited in this order.
enum class ChequeFieldId { date, payee, words1, words2, amount, acPayee, forFirm };

struct ChequeFieldIds {
    static constexpr std::array<ChequeFieldId, 7> all{
        ChequeFieldId::date,   ChequeFieldId::payee,   ChequeFieldId::words1, ChequeFieldId::words2,
        ChequeFieldId::amount, ChequeFieldId::acPayee, ChequeFieldId::forFirm};
    // The member name under which the item's placement is stored ("ac_payee").
    static QString storageKey(ChequeFieldId id);
    // "chq_field_" + the storage key.
    static QString labelKey(ChequeFieldId id);
    // "ChequeFieldId.acPayee", for diagnostics.
    static QString text(ChequeFieldId id);
};

struct ChequeField {
    bool visible = true;
    double left = 0, top = 0, width = 0, height = 0;  // mm from the cheque's top-left corner
    double fontSize = 11;                             // points
    bool bold = true;
    QString align = QStringLiteral("L");  // "L", "C", "R"; anything else acts as "L"

    Json toJson() const;
    // Members present with the right type are taken, the others come from `fallback`; a member
    // of the wrong type is written to the debug output ("Cheque format: ...").
    static ChequeField fromJson(const Json& object, const ChequeField& fallback);
    bool operator==(const ChequeField&) const = default;
};

using ChequeFields = std::map<ChequeFieldId, ChequeField>;  // always all seven

struct ChequeFormat {
    QString bankName;
    QString printer;  // empty: the print dialog every time
    bool landscape = false;
    double topMargin = 0, leftMargin = 0;
    double chequeWidth = 204, chequeHeight = 93;
    QString imagePath;
    ChequeFields fields;

    // The stored object, members in their fixed order; numbers always as reals (204.0).
    Json toJson() const;
    // Missing, null or wrongly typed members take their defaults (a wrongly typed one with a
    // debug line); items fall back to the built-in layout of the stored bank name.
    // REQUIRES: object.is_object().
    static ChequeFormat fromJson(const Json& object);
    bool operator==(const ChequeFormat&) const = default;
};

class ChequePresets {
  public:
    // The built-in items for a bank name: "Kotak Mahindra Bank" and "HDFC Bank" (exact, case
    // and blanks counting) have layouts of their own, every other name the default layout.
    static ChequeFields fieldsFor(const QString& bankName);
    // A new format: the name, no printer, portrait, margins 0, 204 x 93 mm, no image, and
    // fieldsFor(bankName).
    static ChequeFormat formatFor(const QString& bankName);
};

}  // namespace orvanta
