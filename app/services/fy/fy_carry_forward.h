#pragma once
// What is still open at the cut-over of an oldest-year delete becomes an opening entry of the
// years that stay: the unsettled part of each bill, journal bill and on-account advance of a
// party an opening bill (opening_balance_bills), each bank payment or receipt not cleared by the
// cut-over an opening bank item (opening_balance_bank_items), and existing opening bills lose
// what the deleted year settled. Clearances of the kept years that settle a carried item are
// re-pointed to its opening bill, so every open balance reads as before.
//
// Runs inside the delete's transaction, on its connection, before the deleted year's vouchers
// go; it commits nothing. The bill-wise items and the bank rows are read through the voucher and
// ledger engines, which must read the same connection. Every method RAISES DataError.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>
#include <vector>

namespace orvanta {

class SqliteDatabase;

class FyCarryForward {
public:
    enum class Step { OpeningBills, EarlySettlements, PartyBills, Advances, BankItems };

    // Test seam: leaves `step` out of every carry-forward until called again with nothing, so
    // that a test can make the books really differ after a delete.
    static void skipStepForTests(std::optional<Step> step);

    // `cutOver` is the first day kept ("2024-04-01").
    FyCarryForward(SqliteDatabase& db, QString companyId, QString cutOver);

    // A settlement dated before the cut-over of an item dated on or after it: a receipt that
    // clears part of a later bill (the receipt screen offers every bill of the party), a TDS
    // journal before its bill, an early clearance of a later advance. Its voucher goes with
    // the deleted year while the item stays; what it settled (`paise`) is carried as an opening
    // bill of the party that settles the item (settles_kind, settles_id), on the side opposite
    // to the item's, with the voucher's number and date. The item keeps its balance to the
    // paisa; the bill-wise views count the carried settlement as a clearance, or as TDS.
    struct EarlySettlement {
        QString party;
        QString source;  // the item settled: "invoice", "journal" or "clearance"
        qint64 itemId = 0;
        bool tds = false;  // a TDS journal's deduction
        QString itemRef;   // the item's number, for the list shown to the user
        QString voucherNo;
        QString voucherDate;
        QString side;  // of the opening bill carried
        qint64 paise = 0;
    };
    // The early settlements, read before anything changes. Non-cancelled vouchers and items
    // only.
    std::vector<EarlySettlement> earlySettlements() const;

    // The existing opening bills, then the early settlements, then each party's bills and
    // advances in the order given, then each bank's uncleared entries.
    void run(const QStringList& parties, const QStringList& banks,
             const std::vector<EarlySettlement>& early = {});

    // Existing opening bills: reduced by what was cleared before the cut-over, or removed when
    // nothing is left and nothing later points at them. Those that settle an item stay as
    // they are.
    void openingBills();
    // The party's bills and journal bills dated before the cut-over that are still open or
    // settled later, on both sides.
    void partyBills(const QString& party);
    // The party's on-account advances before the cut-over not used up before it (by its
    // vouchers or by a settlement carried from an earlier delete).
    void advances(const QString& party);
    // The bank's payments and receipts up to the day before the cut-over not cleared before it;
    // those cleared on or after it come across with their clearing date.
    void bankItems(const QString& bank);

    // The clearances made on or after the cut-over against item `id` of link column `column`:
    // whether there is any, and the total of those of vouchers not cancelled.
    struct Later {
        bool any = false;
        double sum = 0.0;
    };
    Later later(const QString& column, qint64 id) const;
    // Writes one opening bill (empty reference and the day before the cut-over for missing
    // ones, the amount rounded to paise and never below 0) and re-points the later clearances
    // of item `id` from `column` to it.
    void toOpeningBill(const QString& party, const QVariant& reference, const QVariant& date,
                       double amount, const QString& side, const QString& column, qint64 id);

    // Rounded to paise, halves away from zero.
    static double _r2(double value);
    // The calendar day before a yyyy-mm-dd date. RAISES DataError for another text.
    static QString _dayBefore(const QString& date);

private:
    bool skipped(Step step) const;

    SqliteDatabase& db_;
    QString companyId_;
    QString cutOver_;
};

}  // namespace orvanta
