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

    // The limits of a limits file's text: the first row skipped, blank rows left out; field 1
    // the state code, field 3 the limit within the state, field 4 (optional, may be empty) the
    // limit to other states; a row without a code gives nothing and a later row of the same
    // state wins. RAISES DataError naming file, line and column for a row of other than three or
    // four cells, a limit that is not a number of 0 or more, or a quote that is never closed.
    static EwayBillThresholds parse(const QString& text);
    // One line's fields: a double quote switches quoting on or off and is dropped; commas split
    // outside quotes. Every line gives at least one field.
    static QStringList _parseCsvLine(const QString& line);
};

}  // namespace orvanta
