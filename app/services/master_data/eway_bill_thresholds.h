#pragma once
// The e-way bill limits by state ("eway_bill_state_thresholds.csv"), as the sale bill, the debit
// note and the dashboard read them.
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {

struct EwayBillThresholds {
    QMap<QString, double> intraState;  // two-digit state code ("03") -> rupees
    QMap<QString, double> interState;  // the seller's state code -> rupees

    static QString assetPath() {
        return QStringLiteral("assets/data/eway_bill_state_thresholds.csv");
    }

    // The limits of a limits file's text: the first line skipped, blank lines and lines of fewer
    // than three fields left out; field 1 the state code, field 3 the limit within the state,
    // field 4 (optional) the limit to other states. A limit that is not a number is left out on
    // its own; a later line of the same state wins.
    static EwayBillThresholds parse(const QString& text);
    // One line's fields: a double quote switches quoting on or off and is dropped; commas split
    // outside quotes. Every line gives at least one field.
    static QStringList _parseCsvLine(const QString& line);
};

}  // namespace orvanta
