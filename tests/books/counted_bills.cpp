#include "books/counted_bills.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>

#include <cmath>
#include <map>

#include "fakes/utf8_text.h"
#include "services/db/sqlite_database.h"

namespace orvanta::test::returns {

namespace {

// Thousandths of a unit times a rate read as its shortest decimal text (a sale's rate is its
// value over its quantity: 4035 / 7 is 576.42857142857144), exactly, rounded half away from
// zero to whole paise.
qint64 productPaise(qint64 milliQuantity, double rate) {
    const QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString digits = e < 0 ? text : text.left(e);
    int scale = e < 0 ? 0 : -text.mid(e + 1).toInt();
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative) digits.remove(0, 1);
    if (const qsizetype dot = digits.indexOf(QLatin1Char('.')); dot >= 0) {
        scale += int(digits.size() - dot - 1);
        digits.remove(dot, 1);
    }
    Units n = 0;
    for (const QChar c : digits) n = n * 10 + (c.unicode() - u'0');
    while (scale < 0) {
        n *= 10;
        ++scale;
    }
    // n x 10^-scale rupees a unit; paise = milli x n x 10^-scale x 100 / 1000.
    Units d = 10;
    for (int i = 0; i < scale; ++i) d *= 10;
    const Units product = n * Units(std::llabs(milliQuantity));
    const qint64 p = qint64((2 * product + d) / (2 * d));
    return (negative != (milliQuantity < 0)) ? -p : p;
}

QString gstinOf(const QVariant& snapshot, const QVariant& ledger) {
    const QString text = snapshot.toString();
    if (!text.trimmed().isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (doc.isObject()) return doc.object().value(s("gstin")).toString().trimmed();
    }
    return ledger.toString().trimmed();
}

Units unitsOf(double rupees) {
    return Units(std::llround(rupees * 100.0 * double(kPerPaisa)));
}

const char* const kBillSelect =
    "SELECT im.id, im.voucher_type, im.invoice_no, im.invoice_date, im.is_cancelled, "
    "im.company_state_code, im.customer_state_code, im.original_invoice_id, "
    "im.party_snapshot_json, l.gstin AS live_gstin, im.taxable_amount, im.cgst_total, "
    "im.sgst_total, im.igst_total, im.grand_total FROM invoice_master im LEFT JOIN ledgers l ON "
    "l.company_id = im.company_id AND l.account_code = im.account_code ";

Bill billOf(const QVariantMap& r) {
    Bill b;
    b.id = r.value(s("id")).toLongLong();
    b.type = r.value(s("voucher_type")).toString();
    b.no = r.value(s("invoice_no")).toString();
    b.date = r.value(s("invoice_date")).toString();
    b.cancelled = r.value(s("is_cancelled")).toInt() != 0;
    const QString own = r.value(s("company_state_code")).toString();
    b.pos = r.value(s("customer_state_code")).toString();
    b.interState = !own.isEmpty() && own != b.pos;
    b.original = r.value(s("original_invoice_id")).toLongLong();
    b.gstin = gstinOf(r.value(s("party_snapshot_json")), r.value(s("live_gstin")));
    const char* const columns[4] = {"taxable_amount", "cgst_total", "sgst_total", "igst_total"};
    for (int i = 0; i < 4; ++i) b.header[i] = paiseOf(r.value(s(columns[i])).toDouble());
    b.grand = paiseOf(r.value(s("grand_total")).toDouble());
    return b;
}

// A sale's or a purchase's net charges over its groups of HSN code and rate, by taxable value,
// the share and its tax on the group's first line: a sale's tax up to a whole rupee (each half
// within the state), a purchase's exact. A purchase's tax is integrated when the bill carries
// any integrated tax.
void spreadCharges(Bill& b) {
    if ((!b.sale() && !b.purchase()) || b.charges == 0) return;
    bool integrated = b.header[3] != 0;
    for (const Line& l : b.lines) integrated = integrated || l.v.igst != 0;
    if (b.sale()) integrated = b.interState;
    std::vector<std::pair<std::pair<QString, qint64>, size_t>> groups;  // key, first line
    std::map<std::pair<QString, qint64>, Units> taxable;
    Units total = 0;
    for (size_t i = 0; i < b.lines.size(); ++i) {
        const Line& l = b.lines[i];
        const auto key = std::make_pair(l.hsn, l.rateHundredths);
        if (!taxable.count(key)) groups.push_back({key, i});
        taxable[key] += l.v.taxable;
        total += l.v.taxable;
    }
    if (toPaise(total) <= 0) return;
    const Units charges = Units(b.charges) * kPerPaisa;
    for (const auto& [key, first] : groups) {
        Line& l = b.lines[first];
        l.v.taxable += share(charges, taxable[key], total);
        // The tax: charges x group / total x rate (in hundredths of a percent) / 10000, halved
        // within the state; a sale's in whole rupees.
        const Units n = Units(b.charges) * taxable[key] * key.second;
        const Units parts = integrated ? 1 : 2;
        const Units rupee = Units(100) * kPerPaisa;
        const Units tax = b.sale() ? upOnMagnitude(n, total * 100 * 10000 * parts) * rupee
                                   : share(Units(b.charges) * kPerPaisa, taxable[key] * key.second,
                                           total * 10000 * parts);
        if (integrated) {
            l.v.igst += tax;
        } else {
            l.v.cgst += tax;
            l.v.sgst += tax;
        }
    }
}

// What the header holds beyond the lines, on the first taxed line (the first line when none is
// taxed). A sale's header is its lines and charges: any remainder there is a fault.
void restOnFirstTaxed(Bill& b, QStringList& faults) {
    if (b.lines.empty()) return;
    size_t at = 0;
    for (size_t i = 0; i < b.lines.size(); ++i)
        if (b.lines[i].rateHundredths != 0) {
            at = i;
            break;
        }
    Values sum;
    for (const Line& l : b.lines) sum.add(l.v, 1);
    const Units rest[4] = {
        Units(b.header[0]) * kPerPaisa - sum.taxable, Units(b.header[1]) * kPerPaisa - sum.cgst,
        Units(b.header[2]) * kPerPaisa - sum.sgst, Units(b.header[3]) * kPerPaisa - sum.igst};
    if (b.sale() &&
        std::any_of(std::begin(rest), std::end(rest), [](Units u) { return toPaise(u) != 0; }))
        faults << s("sale %1: its header (taxable %2, taxes %3/%4/%5) is not its lines and the "
                    "split of its charges %6 (beyond by %7, %8/%9/%10)")
                      .arg(b.no)
                      .arg(amount(b.header[0]))
                      .arg(amount(b.header[1]))
                      .arg(amount(b.header[2]))
                      .arg(amount(b.header[3]))
                      .arg(amount(b.charges))
                      .arg(amount(toPaise(rest[0])))
                      .arg(amount(toPaise(rest[1])))
                      .arg(amount(toPaise(rest[2])))
                      .arg(amount(toPaise(rest[3])));
    Line& l = b.lines[at];
    l.v.taxable += rest[0];
    l.v.cgst += rest[1];
    l.v.sgst += rest[2];
    l.v.igst += rest[3];
}

}  // namespace

std::vector<Bill> readBills(SqliteDatabase& db, const QString& company, const QString& from,
                            const QString& to, const QStringList& types, QStringList& faults) {
    QStringList marks;
    QVariantList params = {company, from, to};
    for (const QString& type : types) {
        marks << s("?");
        params << type;
    }
    const QString ofTypes = s(" AND im.voucher_type IN (") + marks.join(s(", ")) + s(")");
    std::vector<Bill> bills;
    std::map<qint64, size_t> at;
    for (const QVariantMap& r :
         db.query(s(kBillSelect) +
                      s("WHERE im.company_id = ? AND im.invoice_date BETWEEN ? AND "
                        "?") +
                      ofTypes + s(" ORDER BY im.invoice_date, im.id"),
                  params)) {
        at[r.value(s("id")).toLongLong()] = bills.size();
        bills.push_back(billOf(r));
    }
    for (const QVariantMap& r : db.query(
             s("SELECT ie.id, ie.invoice_id, ie.hsn_cd, ie.uqc_code, ie.gst_rate, ie.quantity, "
               "ie.rate, ie.discount_amount, ie.cgst_amount, ie.sgst_amount, ie.igst_amount FROM "
               "invoice_item_entries ie JOIN invoice_master im ON im.id = ie.invoice_id WHERE "
               "im.company_id = ? AND im.invoice_date BETWEEN ? AND ?") +
                 ofTypes + s(" ORDER BY ie.id"),
             params)) {
        Line l;
        l.id = r.value(s("id")).toLongLong();
        l.hsn = r.value(s("hsn_cd")).toString().trimmed();
        l.unit = r.value(s("uqc_code")).toString();
        l.rate = r.value(s("gst_rate")).toDouble();
        l.rateHundredths = std::llround(l.rate * 100.0);
        const double quantity = r.value(s("quantity")).toDouble();
        l.milliQuantity = std::llround(quantity * 1000.0);
        // The line's value as its bill printed it: its quantity times its rate, rounded half
        // away from zero to the paisa, less its discount.
        l.v.taxable = Units(productPaise(l.milliQuantity, r.value(s("rate")).toDouble()) -
                            paiseOf(r.value(s("discount_amount")).toDouble())) *
                      kPerPaisa;
        // A purchase keeps its lines' taxes exact, below the paisa.
        l.v.cgst = unitsOf(r.value(s("cgst_amount")).toDouble());
        l.v.sgst = unitsOf(r.value(s("sgst_amount")).toDouble());
        l.v.igst = unitsOf(r.value(s("igst_amount")).toDouble());
        bills[at.at(r.value(s("invoice_id")).toLongLong())].lines.push_back(l);
    }
    for (const QVariantMap& r : db.query(
             s("SELECT ec.invoice_id, ec.amount FROM invoice_extra_charges ec JOIN invoice_master "
               "im ON im.id = ec.invoice_id WHERE im.company_id = ? AND im.invoice_date BETWEEN ? "
               "AND ?") +
                 ofTypes,
             params))
        bills[at.at(r.value(s("invoice_id")).toLongLong())].charges +=
            paiseOf(r.value(s("amount")).toDouble());
    for (Bill& b : bills) {
        if (b.cancelled) continue;
        spreadCharges(b);
        restOnFirstTaxed(b, faults);
    }
    return bills;
}

Bill readBill(SqliteDatabase& db, qint64 id) {
    const auto rows = db.query(s(kBillSelect) + s("WHERE im.id = ?"), {id});
    return rows.empty() ? Bill() : billOf(rows.front());
}

}  // namespace orvanta::test::returns
