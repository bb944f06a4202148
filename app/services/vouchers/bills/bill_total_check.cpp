/*
 * Checks a bill's figures before it is saved: first the header's grand total against its own
 * parts, then its taxable amount against lines and charges. Sums are compared as whole paise, so
 * the header check can demand exact equality. refusal returns the reason as text, and require
 * turns that text into an exception.
 */
#include "services/vouchers/bills/bill_total_check.h"

#include <cmath>
#include <cstdlib>

#include "language/app_strings.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta::bill_total_check {

namespace {

// A column that is absent or NULL counts as zero, so a figure takes part only under its exact
// column name; text that is no number raises.
double figure(const RowMap& row, const char* column) {
    const QVariant value = row.value(QString::fromLatin1(column));
    if (!value.isValid() || value.isNull()) return 0.0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok) throw DataError(QString::fromLatin1(column) + QStringLiteral(" is no number"));
    return d;
}

qint64 paiseOf(const RowMap& row, const char* column) {
    return money::toPaise(figure(row, column));
}

QString mismatch(qint64 totalPaise, qint64 partsPaise) {
    return AppStrings::template_(
        QStringLiteral("bill_total_mismatch_template"),
        {{QStringLiteral("total"), money::fixedText(money::fromPaise(totalPaise))},
         {QStringLiteral("parts"), money::fixedText(money::fromPaise(partsPaise))}});
}

}  // namespace

QString refusal(const RowMap& header, const std::vector<RowMap>& lines,
                const std::vector<double>& charges) {
    const qint64 taxable = paiseOf(header, "taxable_amount");
    const qint64 parts = taxable + paiseOf(header, "cgst_total") + paiseOf(header, "sgst_total") +
                         paiseOf(header, "igst_total") + paiseOf(header, "round_off");
    const qint64 grand = paiseOf(header, "grand_total");
    // A discount larger than the goods turns the bill round; no bill is worth less than nothing.
    if (taxable < 0 || grand < 0) return AppStrings::of(QStringLiteral("bill_total_below_zero"));
    if (grand != parts) return mismatch(grand, parts);

    // A note's lines are whole paise each and its taxable value exactly their sum.
    const QString type = header.value(QStringLiteral("voucher_type")).toString();
    const bool note = type == QLatin1String("CREDIT_NOTE") || type == QLatin1String("DEBIT_NOTE");
    // Two sums run side by side: bills add unrounded values and round once, notes round each line.
    // Three lines of 1 x 10.004 make 30.012, so 3001 paise for a bill but 3 x 1000 = 3000 for a
    // note.
    double values = 0;
    qint64 notePaise = 0;
    for (const RowMap& line : lines) {
        const double quantity = figure(line, "quantity"), rate = figure(line, "rate");
        values += quantity * rate - figure(line, "discount_amount");
        if (note)
            notePaise += money::roundedProductPaise(quantity, rate) - paiseOf(line, "discount_amount");
    }
    for (const double charge : charges) {
        values += charge;
        notePaise += money::toPaise(charge);
    }
    const qint64 counted = note ? notePaise : money::toPaise(values);
    // Two lines and one charge allow a bill 3 paise either way; a note gets none.
    const qint64 slack = note ? 0 : static_cast<qint64>(lines.size() + charges.size());
    // parts - taxable is the taxes and round-off, so the message shows the total the lines would
    // give. Stored taxable 10000, counted 9000 and taxes 1800 show 11800 against 10800.
    if (std::llabs(taxable - counted) > slack)
        return mismatch(grand, counted + (parts - taxable));
    return QString();
}

void require(const RowMap& header, const std::vector<RowMap>& lines,
             const std::vector<double>& charges) {
    const QString message = refusal(header, lines, charges);
    if (!message.isEmpty()) throw DataError(message);
}

}  // namespace orvanta::bill_total_check
