#pragma once
// One bill series of a company: an alternate letterhead for its sale bills and, when wanted, a
// bill-number counter of its own. The identifier is fixed at creation; the owner edits the rest.
#include <QtCore/QString>

#include "utils/json.h"

namespace orvanta {

struct BillSeries {
    QString id;  // "S2", "S3", ...
    QString name;
    QString street;
    QString area;
    QString district;
    QString pincode;
    QString mobile;
    QString email;
    QString logoPath;  // inside the company folder; empty = no logo
    QString bankName;
    QString accountNo;
    QString ifsc;
    QString branch;
    bool isJobWorker = false;
    QString terms;  // one term per line
    bool ownNumbering = false;
    QString prefix;
    qint64 nextNumber = 1;

    // Lenient reading: a missing or null text reads as empty, any other value as its JSON text
    // (5 -> "5"); a flag is true only for the literal true; nextNumber missing, null or not a
    // number reads as 1, a number as its whole part.
    static BillSeries fromJson(const Json& object);
    // The 18 keys in field order; texts as strings, the flags as booleans, nextNumber as an
    // integer.
    Json toJson() const;

    bool operator==(const BillSeries&) const = default;
};

}  // namespace orvanta
