/*
 * Builds a company's export from one random series and counts, while building, what an import of
 * it should find. make() runs build(), which writes the masters, draws the vouchers one by one
 * through next() and deals them out to two files. Bills are remembered as they are made, so later
 * settlements and TDS journals can refer to them. Each draw moves the series on, so adding,
 * removing or reordering one changes all that follows for the same seed. planFor() turns export
 * data into the plan the import needs.
 */
#pragma once
// A seeded export of a whole company in three files (masters, two voucher files), for the
// import's end-to-end test and benchmark: every voucher kind, cancelled vouchers, TDS journals,
// advances, unmatched references, vouchers that fit no kind, a group whose parent is missing,
// masters repeated across files in another letter case, Hindi names, amounts up to 10^9 and one
// entry of 10^12 on a ledger of its own. Every amount is whole paise, so the books prove exactly.
#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "services/busy_import/busy_import_plan.h"

namespace orvanta::test {

// The counters overlap. A cancelled voucher stays in the count of its kind as well as in
// `cancelled`, and those in `asJournal` are also in `journals`.
struct BusyGeneratedExport {
    std::vector<BusyData> files;  // masters first
    // What the import must count.
    int invoices = 0, payments = 0, journals = 0, contras = 0, cancelled = 0, asJournal = 0;
    // tdsLinked counts bill references, not journals: one TDS journal over two purchases adds 2.
    int tdsLinked = 0, unmatched = 0, newLedgers = 0, newGroups = 0;

    // The chart's ledgers the export's system accounts stand for.
    static QHash<QString, QString> chartTargets() {
        // build() makes one account for each key and takes the size of this table off when it
        // counts new ledgers, so an entry added here needs no change there.
        return {{QStringLiteral("Sales"), QStringLiteral("ACC_SALES_LOCAL")},
                {QStringLiteral("Purchase"), QStringLiteral("ACC_PURCHASE_LOCAL")},
                {QStringLiteral("CGST"), QStringLiteral("ACC_CGST_OUTPUT")},
                {QStringLiteral("SGST"), QStringLiteral("ACC_SGST_OUTPUT")},
                {QStringLiteral("IGST"), QStringLiteral("ACC_IGST_OUTPUT")},
                {QStringLiteral("CGST Input"), QStringLiteral("ACC_CGST_INPUT")},
                {QStringLiteral("SGST Input"), QStringLiteral("ACC_SGST_INPUT")},
                {QStringLiteral("IGST Input"), QStringLiteral("ACC_IGST_INPUT")},
                {QStringLiteral("Round Off"), QStringLiteral("ACC_ROUND_OFF")},
                {QStringLiteral("Cash"), QStringLiteral("ACC_CASH")}};
    }
    static QHash<QString, QString> chartGroups() {
        return {{QStringLiteral("Sundry Debtors"), QStringLiteral("GRP_SUNDRY_DEBTORS")},
                {QStringLiteral("Sundry Creditors"), QStringLiteral("GRP_SUNDRY_CREDITORS")},
                {QStringLiteral("Bank Accounts"), QStringLiteral("GRP_BANK_ACCOUNTS")},
                {QStringLiteral("Duties & Taxes"), QStringLiteral("GRP_DUTIES_TAXES")},
                {QStringLiteral("Indirect Expenses"), QStringLiteral("GRP_INDIRECT_EXPENSE")},
                {QStringLiteral("Capital Account"), QStringLiteral("GRP_CAPITAL")},
                {QStringLiteral("Cash-in-hand"), QStringLiteral("GRP_CASH_IN_HAND")}};
    }

    // Every group mapped where the chart has it (in any letter case, as the plan matches
    // names), every account imported.
    static BusyImportPlan planFor(BusyData&& data) {
        // Accounts are looked up by their exact name, while groups go through lower-case keys:
        // "SUNDRY DEBTORS" finds its group, but "CASH" would not find the cash ledger.
        const auto targets = chartTargets();
        QHash<QString, QString> groups;
        const auto chart = chartGroups();
        for (auto it = chart.cbegin(); it != chart.cend(); ++it)
            groups.insert(it.key().toLower(), it.value());
        BusyImportPlan p;
        for (const BusyGroup& g : data.groups) {
            const auto it = groups.constFind(g.name.toLower());
            // A group the chart does not have, such as "Hill Parties", goes into the plan without
            // a target.
            p.groups.push_back({g, it == groups.constEnd() ? std::nullopt : std::optional<QString>(*it)});
        }
        for (const BusyAccount& a : data.accounts) {
            const auto it = targets.constFind(a.name);
            p.accounts.push_back(
                {a, it == targets.constEnd() ? std::nullopt : std::optional<QString>(*it), true, true});
        }
        for (const BusyItem& i : data.items) p.items.push_back({i, false, true, true});
        // Moved last, because the loops above still read from it.
        p.data = std::move(data);
        return p;
    }

    // `vouchers` includes the one big entry, which is made even for 0. `parties` must be at least
    // 2, as odd numbers become debtors and even ones creditors, and any() cannot draw from an
    // empty list.
    static BusyGeneratedExport make(unsigned seed, int vouchers, int parties = 250) {
        BusyGeneratedExport g;
        g.build(seed, vouchers, parties);
        return g;
    }

  private:
    // The engine gives the same numbers everywhere for one seed, but the standard leaves the
    // method of uniform_real_distribution open, so amounts may differ between standard libraries.
    std::mt19937_64 rng_;
    std::vector<QString> debtors_, creditors_, banks_, expenses_;
    struct OpenBill {
        QString party, no, date;
        double amount;
    };
    // Sales and purchases that were not cancelled. Settling one does not remove it, so the same
    // bill can be drawn again.
    std::vector<OpenBill> sales_, purchases_;
    // One series for all kinds of voucher, so a number identifies a single voucher and a bill
    // reference cannot hit two.
    int serial_ = 0;

    // Gives 0 to n - 1. `n` must be above zero, since it is the divisor.
    int pick(int n) { return int(rng_() % unsigned(n)); }
    // Whole paise up to `max` rupees, small amounts more often than big ones.
    double amount(double max) {
        // First draws a power of ten, then a value from 1 up to it. For a `max` of 1e5 the scale
        // is 10, 100, 1000, 10000 or 100000 with equal chance, so half-full ranges near the top
        // are rare. `max` must be at least 10, or pick() would get 0.
        const double scale = std::pow(10.0, 1 + pick(int(std::log10(max))));
        // The cast cuts off parts of a paisa: 123.456 becomes 12345 and then 123.45.
        return double(qint64(std::uniform_real_distribution<double>(1, scale)(rng_) * 100)) / 100.0;
    }
    static double paise(double v) { return std::round(v * 100) / 100; }
    QString date() {
        // Adds 0 to 364 days, so the dates run from 2024-04-01 to 2025-03-31, exactly the
        // financial year set in build().
        return QDate(2024, 4, 1).addDays(pick(365)).toString(QStringLiteral("yyyy-MM-dd"));
    }
    const QString& any(const std::vector<QString>& v) { return v[size_t(pick(int(v.size())))]; }
    static BusyEntry entry(const QString& account, bool debit, double amount,
                           std::vector<BusyBillRef> refs = {}) {
        return BusyEntry{account, debit, amount, {}, {}, std::move(refs)};
    }
    static BusyAccount account(const QString& name, const QString& group, double opening = 0) {
        BusyAccount a;
        a.name = name;
        a.group = group;
        a.opening = opening;
        return a;
    }

    void build(unsigned seed, int count, int parties) {
        rng_.seed(seed);
        BusyData masters, first, second;
        masters.finYear = first.finYear = second.finYear = QStringLiteral("2024-04-01");
        // QHash gives its keys in an order that can change from run to run. That does not disturb
        // the random series, because nothing is drawn in this loop or in the one over the chart's
        // ledgers.
        for (const QString& name : chartGroups().keys()) masters.groups.push_back({name, std::nullopt});
        // Child listed before its parent; a group whose parent is nowhere, needed by no ledger.
        masters.groups.push_back({QStringLiteral("Hill Parties"), QStringLiteral("North Parties")});
        masters.groups.push_back({QStringLiteral("North Parties"), QStringLiteral("Sundry Debtors")});
        masters.groups.push_back({QStringLiteral("Orphan Group"), QStringLiteral("Missing Parent")});
        // Hill Parties and North Parties, which lead up to Sundry Debtors. Orphan Group is left
        // out of the count.
        newGroups = 2;
        for (const QString& name : chartTargets().keys())
            masters.accounts.push_back(account(name, QStringLiteral("Cash-in-hand")));
        for (int i = 1; i <= parties; ++i) {
            // The number alone decides the kind of party. Party 35 is odd, so a debtor, divisible
            // by 7, so with a Hindi name, and by 5, so under Hill Parties; 14 is a creditor with a
            // Hindi name.
            const bool debtor = i % 2 == 1;
            const QString name = (i % 7 == 0 ? QStringLiteral("राम ट्रेडर्स %1") : QStringLiteral("Party %1")).arg(i);
            const QString group = debtor ? (i % 5 == 0 ? QStringLiteral("Hill Parties") : QStringLiteral("Sundry Debtors"))
                                         : QStringLiteral("Sundry Creditors");
            // About one party in three has an opening balance, positive (debit) for a debtor and
            // negative (credit) for a creditor.
            BusyAccount a = account(name, group, pick(3) == 0 ? (debtor ? 1 : -1) * amount(1e5) : 0);
            // Half of those openings are explained by a single bill reference for the full amount.
            // The second draw is made only when there is an opening.
            if (a.opening != 0 && pick(2) == 0)
                a.billRefs = {BusyBillRef{1, QStringLiteral("OB-%1").arg(i), QString(), a.opening}};
            masters.accounts.push_back(a);
            (debtor ? debtors_ : creditors_).push_back(name);
        }
        for (int i = 1; i <= 5; ++i) {
            banks_.push_back(QStringLiteral("Bank %1").arg(i));
            masters.accounts.push_back(account(banks_.back(), QStringLiteral("Bank Accounts"), amount(1e6)));
        }
        for (int i = 1; i <= 10; ++i) {
            expenses_.push_back(QStringLiteral("Expense %1").arg(i));
            masters.accounts.push_back(account(expenses_.back(), QStringLiteral("Indirect Expenses")));
        }
        masters.accounts.push_back(account(QStringLiteral("TDS Payable"), QStringLiteral("Duties & Taxes")));
        masters.accounts.push_back(account(QStringLiteral("Big Ledger"), QStringLiteral("Capital Account")));
        masters.accounts.push_back(account(QStringLiteral("Big Capital"), QStringLiteral("Capital Account")));
        // Must come after the last account is added to the masters. With 250 parties that is 250 +
        // 5 banks + 10 expenses + 3 others = 268.
        newLedgers = int(masters.accounts.size()) - int(chartTargets().size());
        masters.units = {{QStringLiteral("Kg."), QStringLiteral("KGS-KILOGRAMS")},
                         {QStringLiteral("Pcs."), QStringLiteral("PCS-PIECES")}};
        for (int i = 1; i <= 30; ++i)
            masters.items.push_back({QStringLiteral("Item %1").arg(i), i % 2 ? QStringLiteral("Kg.") : QStringLiteral("Pcs."),
                                     QStringLiteral("0902"), 18, double(i * 10)});
        // Masters repeated in the voucher files in another case: the masters file's win.
        first.accounts.push_back(account(QStringLiteral("CASH"), QStringLiteral("Cash-in-hand"), 99));
        // Only the letter case differs from the masters, as with the CASH account above, whose
        // opening of 99 would show in the balances if it were taken.
        second.groups.push_back({QStringLiteral("SUNDRY DEBTORS"), std::nullopt});

        std::vector<BusyVoucher> all;
        all.push_back(bigEntry());
        for (int n = 1; n < count; ++n) all.push_back(next());
        // Even places go to the first file and odd ones to the second, so a bill and the receipt
        // that settles it often lie in different files.
        for (size_t i = 0; i < all.size(); ++i) (i % 2 ? second : first).vouchers.push_back(std::move(all[i]));
        files.push_back(std::move(masters));
        files.push_back(std::move(first));
        files.push_back(std::move(second));
    }

    // The entries are drawn before the call and the date inside it. The number is set here too, so
    // while a caller is still preparing a voucher its number will be serial_ + 1.
    BusyVoucher voucher(BusyVoucherKind kind, std::vector<BusyEntry> entries, const QString& party = {}) {
        BusyVoucher v;
        v.kind = kind;
        v.date = date();
        v.voucherNo = QString::number(++serial_);
        v.party = party;
        v.narration = QStringLiteral("Generated %1").arg(serial_);
        v.entries = std::move(entries);
        return v;
    }

    // These two ledgers appear in no other voucher and have no opening, so the huge amount stays
    // out of the other balances.
    BusyVoucher bigEntry() {
        ++journals;
        return voucher(BusyVoucherKind::journal, {entry(QStringLiteral("Big Ledger"), true, 1e12),
                                                  entry(QStringLiteral("Big Capital"), false, 1e12)});
    }

    // A bill of the kind: taxable, GST within or across the state, sometimes a charge.
    BusyVoucher bill(BusyVoucherKind kind) {
        const bool sale = kind == BusyVoucherKind::sale || kind == BusyVoucherKind::saleReturn;
        const bool ret = kind == BusyVoucherKind::saleReturn || kind == BusyVoucherKind::purchaseReturn;
        // The party is debited for a sale or a purchase return and credited for the other two
        // kinds. The remaining entries take the opposite side, so a return uses the same accounts
        // as its bill, reversed.
        const bool partyDebit = kind == BusyVoucherKind::sale || kind == BusyVoucherKind::purchaseReturn;
        const QString party = sale ? any(debtors_) : any(creditors_);
        const double taxable = amount(1e9);
        const bool inter = pick(4) == 0;
        // Half of the 18% tax, rounded once. IGST is twice this value and not 18% rounded anew, so
        // both branches give the same total: for 100.05 the half is 9.00 and the total 118.05.
        const double tax = paise(taxable * 0.09);
        std::vector<BusyEntry> e;
        double total = taxable;
        e.push_back(entry(sale ? QStringLiteral("Sales") : QStringLiteral("Purchase"), !partyDebit, taxable));
        const QString suffix = sale ? QString() : QStringLiteral(" Input");
        if (inter) {
            e.push_back(entry(QStringLiteral("IGST") + suffix, !partyDebit, 2 * tax));
        } else {
            e.push_back(entry(QStringLiteral("CGST") + suffix, !partyDebit, tax));
            e.push_back(entry(QStringLiteral("SGST") + suffix, !partyDebit, tax));
        }
        total += 2 * tax;
        if (!ret && pick(5) == 0) {
            const double charge = amount(1e3);
            e.push_back(entry(any(expenses_), !partyDebit, charge));
            total += charge;
        }
        // Goes in front, but can be made only now that the total is known. Rounding removes the
        // small errors of adding doubles, so both sides agree to the paisa.
        e.insert(e.begin(), entry(party, partyDebit, paise(total)));
        BusyVoucher v = voucher(kind, std::move(e), party);
        BusyItemLine line;
        line.itemName = QStringLiteral("Item %1").arg(1 + pick(30));
        line.unit = QStringLiteral("Kg.");
        line.taxCategory = QStringLiteral("GST 18%");
        line.quantity = 1;
        // With a quantity of 1, the single item line is worth exactly the taxable amount.
        line.price = line.netAmount = taxable;
        v.itemLines = {line};
        ++invoices;
        // Has to follow voucher(), which gives the number and date. next() relies on a new bill
        // being the last in its list when it cancels one; returns are not listed.
        if (kind == BusyVoucherKind::sale) sales_.push_back({party, v.voucherNo, v.date, paise(total)});
        if (kind == BusyVoucherKind::purchase) purchases_.push_back({party, v.voucherNo, v.date, paise(total)});
        return v;
    }

    // A receipt from a debtor or a payment to a creditor: against a bill, an advance, or a
    // reference to no bill; sometimes across two parties.
    BusyVoucher settlement(bool payment) {
        const auto& bills = payment ? purchases_ : sales_;
        const QString bank = pick(3) == 0 ? QStringLiteral("Cash") : any(banks_);
        QString party = payment ? any(creditors_) : any(debtors_);
        double value = amount(1e5);
        std::vector<BusyBillRef> refs;
        const int how = pick(4);
        // Reference values follow the side of the party's entry: positive for the debit of a
        // payment, negative for the credit of a receipt. A receipt against a bill of 1180 carries
        // -1180.
        const double sign = payment ? 1 : -1;
        // The bill replaces the party and amount drawn above, so it is settled in full. With no
        // bill yet, this case ends up without a reference, like a draw of 3.
        if (how == 0 && !bills.empty()) {
            const OpenBill& b = bills[size_t(pick(int(bills.size())))];
            party = b.party;
            value = b.amount;
            refs = {BusyBillRef{2, b.no, QString(), sign * value}};
        } else if (how == 1) {
            refs = {BusyBillRef{1, QStringLiteral("ADV-%1").arg(serial_ + 1), QString(), sign * value}};
        } else if (how == 2) {
            // Bill numbers are plain digits, so a number starting with NONE- cannot match one.
            refs = {BusyBillRef{2, QStringLiteral("NONE-%1").arg(serial_ + 1), QString(), sign * value}};
            ++unmatched;
        }
        std::vector<BusyEntry> e{entry(party, payment, value, refs), entry(bank, !payment, value)};
        if (pick(6) == 0) {
            const double more = amount(1e4);
            // The second party goes between the two entries, so back() is still the cash or bank
            // side and can be raised to the sum: 500 and 20 make 520.
            e.insert(e.begin() + 1, entry(payment ? any(creditors_) : any(debtors_), payment, more));
            e.back().amount = paise(value + more);
        }
        // Only the bank entry gets a clearing date; cash has none. It is drawn separately and may
        // be earlier than the voucher's date.
        if (!e.empty() && bank != QLatin1String("Cash")) e.back().clearDate = date();
        ++payments;
        return voucher(payment ? BusyVoucherKind::payment : BusyVoucherKind::receipt, std::move(e));
    }

    // Needs at least one open purchase, which next() checks before it calls.
    BusyVoucher tds() {
        // Two earlier purchases of one creditor, each taxed at source.
        const OpenBill& a = purchases_[size_t(pick(int(purchases_.size())))];
        // One percent of the bill's full total, tax included, to the paisa: 118000.00 gives
        // 1180.00.
        std::vector<BusyBillRef> refs{BusyBillRef{2, a.no, QString(), paise(a.amount / 100)}};
        double sum = refs[0].value;
        QString latest = a.date;
        for (const OpenBill& b : purchases_) {
            // Takes the first other bill of the same creditor. If there is none, the journal
            // refers to one purchase only.
            if (b.party == a.party && b.no != a.no) {
                refs.push_back(BusyBillRef{2, b.no, QString(), paise(b.amount / 100)});
                sum += refs.back().value;
                // The dates are yyyy-MM-dd text, so comparing them as strings gives the later day.
                latest = std::max(latest, b.date);
                break;
            }
        }
        sum = paise(sum);
        bool usable = sum > 0.005;
        for (const BusyBillRef& r : refs) usable = usable && r.value > 0.005;
        // Returns before anything is counted, because plainJournal() counts its own voucher.
        if (!usable) return plainJournal();
        ++journals;
        tdsLinked += int(refs.size());
        // Dated after the bills, so that they are stored before it.
        BusyVoucher v = voucher(BusyVoucherKind::journal,
                                {entry(a.party, true, sum, refs), entry(QStringLiteral("TDS Payable"), false, sum)});
        v.date = QDate::fromString(latest, QStringLiteral("yyyy-MM-dd")).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
        return v;
    }

    BusyVoucher plainJournal() {
        const double v = amount(1e6);
        ++journals;
        BusyVoucher j = voucher(BusyVoucherKind::journal,
                                {entry(any(expenses_), true, v), entry(any(creditors_), false, v)});
        // About one in three has no voucher number. Its serial is used up all the same, so later
        // numbers do not shift.
        if (pick(3) == 0) j.voucherNo.clear();
        return j;
    }

    BusyVoucher misfit() {
        // Counted as journals although the vouchers name other kinds, because their entries do not
        // fit the kind they claim.
        ++journals;
        ++asJournal;
        const double v = amount(1e4);
        switch (pick(3)) {
            case 0: {  // a purchase posted to sales
                const QString party = any(creditors_);
                return voucher(BusyVoucherKind::purchase,
                               {entry(party, false, v), entry(QStringLiteral("Sales"), true, v)}, party);
            }
            case 1:  // a contra of three entries
                // The third entry is what remains after the rounded half, so the credits add up to
                // `v` even for an odd number of paise such as 10.01.
                return voucher(BusyVoucherKind::contra,
                               {entry(any(banks_), true, v), entry(QStringLiteral("Cash"), false, paise(v / 2)),
                                entry(any(banks_), false, paise(v - paise(v / 2)))});
            default:  // a receipt into system ledgers only
                return voucher(BusyVoucherKind::receipt,
                               {entry(any(debtors_), false, v), entry(QStringLiteral("Round Off"), true, v)});
        }
    }

    BusyVoucher next() {
        BusyVoucher v;
        // One draw decides the kind: 30 in a hundred are sales, 20 purchases, 13 receipts, 10
        // payments and so on. When 80 to 83 comes up before there is an open purchase, the voucher
        // becomes a plain journal.
        const int k = pick(100);
        if (k < 30) v = bill(BusyVoucherKind::sale);
        else if (k < 50) v = bill(BusyVoucherKind::purchase);
        else if (k < 54) v = bill(BusyVoucherKind::saleReturn);
        else if (k < 57) v = bill(BusyVoucherKind::purchaseReturn);
        else if (k < 70) v = settlement(false);
        else if (k < 80) v = settlement(true);
        else if (k < 84 && !purchases_.empty()) v = tds();
        else if (k < 92) v = plainJournal();
        else if (k < 96) {
            const double amt = amount(1e6);
            ++contras;
            v = voucher(BusyVoucherKind::contra, {entry(any(banks_), true, amt), entry(QStringLiteral("Cash"), false, amt)});
        } else {
            v = misfit();
        }
        // One in a hundred cancelled; a cancelled bill is settled by nothing later.
        if (pick(100) == 0 && v.kind != BusyVoucherKind::journal) {
            v.cancelled = true;
            ++cancelled;
            // Comparing the number is needed because misfit() also makes vouchers of kind purchase
            // without listing them; cancelling one of those must not drop another bill from the
            // list.
            if (v.kind == BusyVoucherKind::sale && !sales_.empty() && sales_.back().no == v.voucherNo)
                sales_.pop_back();
            if (v.kind == BusyVoucherKind::purchase && !purchases_.empty() &&
                purchases_.back().no == v.voucherNo)
                purchases_.pop_back();
        }
        return v;
    }
};

}  // namespace orvanta::test
