/*
 * Works out what a bill still has to return and checks a new note against it. read starts from the
 * bill's own figures and subtracts those of each linked note that is not cancelled;
 * quantityRefusal, takesAll and figureRefusal then compare a note with the result without touching
 * the database. Quantities are held in thousandths and money in paise, so sums and comparisons are
 * exact integers. What is left can fall below zero, and the checks allow for that.
 */
#include "services/vouchers/bills/note_bill_left.h"

#include <algorithm>
#include <cmath>

#include "language/app_strings.h"
#include "utils/data_error.h"
#include "services/db/sqlite_database.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// NULL, text that is no number, and nan or inf count as 0, so one bad column does not spoil the
// sums.
double noteLeftNumber(const QVariant& value) {
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

// Adds up lines of the same item before any check, so two lines of one item cannot each pass alone
// while together they return too much. The map also sets the order in which refusals are found.
std::map<QString, qint64> noteLeftByItem(const std::vector<NoteBillLeft::Line>& lines) {
    std::map<QString, qint64> out;
    for (const NoteBillLeft::Line& l : lines) out[l.itemName] += NoteBillLeft::milli(l.quantity);
    return out;
}

QString noteLeftQuantity(qint64 milli) {
    return money::shortestText(double(milli) / 1000.0);
}

QString noteLeftAmount(qint64 paise) {
    return money::formatIndian(money::fromPaise(paise));
}

}  // namespace

qint64 NoteBillLeft::milli(double quantity) {
    // Below 9e15 the product stays under 9e18 and so fits a qint64; llround has no defined result
    // beyond that range or for nan.
    if (!std::isfinite(quantity) || std::fabs(quantity) >= 9e15) return 0;
    return std::llround(quantity * 1000.0);
}

std::optional<NoteBillLeft> NoteBillLeft::read(SqliteDatabase& db, const QString& companyId,
                                               qint64 billId, const QString& noteType) {
    const std::vector<QVariantMap> bills = db.query(
        QStringLiteral("SELECT is_cancelled, taxable_amount, cgst_total, sgst_total, igst_total, "
                       "grand_total FROM invoice_master WHERE id = ? AND company_id = ? LIMIT 1"),
        {billId, companyId});
    if (bills.empty()) return std::nullopt;
    const QVariantMap& bill = bills.front();
    NoteBillLeft left;
    // Only recorded: the counting goes on for a cancelled bill too, and none of the checks below
    // reads the flag, so a caller that cares must test it.
    left.cancelled = bill.value(QStringLiteral("is_cancelled")).toInt() != 0;
    // Each figure becomes whole paise before anything is subtracted, so no fraction builds up over
    // many notes: 1000.00 less three notes of 333.33 leaves exactly 1 paisa.
    left.taxablePaise = money::toPaise(noteLeftNumber(bill.value(QStringLiteral("taxable_amount"))));
    left.cgstPaise = money::toPaise(noteLeftNumber(bill.value(QStringLiteral("cgst_total"))));
    left.sgstPaise = money::toPaise(noteLeftNumber(bill.value(QStringLiteral("sgst_total"))));
    left.igstPaise = money::toPaise(noteLeftNumber(bill.value(QStringLiteral("igst_total"))));
    left.grandPaise = money::toPaise(noteLeftNumber(bill.value(QStringLiteral("grand_total"))));
    for (const QVariantMap& line : db.query(
             QStringLiteral("SELECT item_name, quantity FROM invoice_item_entries "
                            "WHERE invoice_id = ? ORDER BY id"),
             {billId}))
        left.quantityMilli[line.value(QStringLiteral("item_name")).toString()] +=
            milli(noteLeftNumber(line.value(QStringLiteral("quantity"))));

    // A NULL is_cancelled counts as not cancelled, as it does for the bill above. A note's item
    // that the bill lacks gets an entry of its own here, which goes negative.
    const std::vector<QVariantMap> notes = db.query(
        QStringLiteral("SELECT id, taxable_amount, cgst_total, sgst_total, igst_total, grand_total "
                       "FROM invoice_master WHERE company_id = ? AND voucher_type = ? AND "
                       "original_invoice_id = ? AND COALESCE(is_cancelled, 0) = 0 ORDER BY id"),
        {companyId, noteType, billId});
    for (const QVariantMap& note : notes) {
        left.taxablePaise -= money::toPaise(noteLeftNumber(note.value(QStringLiteral("taxable_amount"))));
        left.cgstPaise -= money::toPaise(noteLeftNumber(note.value(QStringLiteral("cgst_total"))));
        left.sgstPaise -= money::toPaise(noteLeftNumber(note.value(QStringLiteral("sgst_total"))));
        left.igstPaise -= money::toPaise(noteLeftNumber(note.value(QStringLiteral("igst_total"))));
        left.grandPaise -= money::toPaise(noteLeftNumber(note.value(QStringLiteral("grand_total"))));
        for (const QVariantMap& line : db.query(
                 QStringLiteral("SELECT item_name, quantity FROM invoice_item_entries "
                                "WHERE invoice_id = ? ORDER BY id"),
                 {note.value(QStringLiteral("id"))}))
            left.quantityMilli[line.value(QStringLiteral("item_name")).toString()] -=
                milli(noteLeftNumber(line.value(QStringLiteral("quantity"))));
    }
    return left;
}

QString NoteBillLeft::quantityRefusal(const std::vector<Line>& lines) const {
    for (const auto& [item, returned] : noteLeftByItem(lines)) {
        const auto found = quantityMilli.find(item);
        // Clamped so that an item already returned beyond its quantity shows 0 left in the
        // message, and a line returning 0 of it still passes. With 10 sold and 4 returned, 6000 is
        // available; lines of 3.5 and 3 add up to 6500 and are refused.
        const qint64 available = found == quantityMilli.end() ? 0 : std::max<qint64>(0, found->second);
        if (returned > available)
            return AppStrings::template_(QStringLiteral("note_qty_exceeds_bill_template"),
                                         {{QStringLiteral("item"), item},
                                          {QStringLiteral("left"), noteLeftQuantity(available)},
                                          {QStringLiteral("qty"), noteLeftQuantity(returned)}});
    }
    return QString();
}

// Walks what is left, not the note's lines, so an item the bill lacks goes unnoticed here;
// quantityRefusal is the check that catches it. When nothing is left of any item the answer is
// true, even for no lines.
bool NoteBillLeft::takesAll(const std::vector<Line>& lines) const {
    const std::map<QString, qint64> returned = noteLeftByItem(lines);
    for (const auto& [item, available] : quantityMilli) {
        if (available <= 0) continue;
        const auto found = returned.find(item);
        // Equality is reliable as both sides are integer thousandths. Returning more than is left
        // fails here just as returning less does.
        if (found == returned.end() || found->second != available) return false;
    }
    return true;
}

QString NoteBillLeft::figureRefusal(qint64 taxable, qint64 cgst, qint64 sgst, qint64 igst,
                                    qint64 grand) const {
    // The checks run from taxable value to taxes to grand total, and the first that fails gives
    // the message.
    if (taxable > taxablePaise)
        return AppStrings::template_(QStringLiteral("note_taxable_exceeds_bill_template"),
                                     {{QStringLiteral("amount"), noteLeftAmount(taxable)},
                                      {QStringLiteral("left"), noteLeftAmount(std::max<qint64>(0, taxablePaise))}});
    const qint64 tax = cgst + sgst + igst;
    const qint64 taxLeft = cgstPaise + sgstPaise + igstPaise;
    // Each tax is compared on its own, not just the sum: a note with 1800 paise of igst is refused
    // on a bill with 900 of cgst and 900 of sgst left, though the totals agree.
    if (cgst > cgstPaise || sgst > sgstPaise || igst > igstPaise)
        return AppStrings::template_(QStringLiteral("note_tax_exceeds_bill_template"),
                                     {{QStringLiteral("amount"), noteLeftAmount(tax)},
                                      {QStringLiteral("left"), noteLeftAmount(std::max<qint64>(0, taxLeft))}});
    // Needed besides the two checks above, because the grand total includes round-offs that
    // neither of them sees.
    if (grand > grandPaise)
        return AppStrings::template_(QStringLiteral("note_total_exceeds_bill_template"),
                                     {{QStringLiteral("amount"), noteLeftAmount(grand)},
                                      {QStringLiteral("left"), noteLeftAmount(std::max<qint64>(0, grandPaise))}});
    return QString();
}

}  // namespace orvanta
