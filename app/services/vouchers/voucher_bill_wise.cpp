// VoucherDbHelper: a party's bill-wise items, its open items and the first-in-first-out
// allocation of an amount over them.
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <optional>
#include <utility>

#include "services/db/sqlite_database.h"
#include "services/vouchers/bills/bill_wise_list.h"
#include "services/vouchers/bills/open_item_list.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/freed_memory.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// What non-cancelled vouchers of the company dated up to a date cleared against the item whose
// id is `ref`, through the clearances' index on `column`: only the item's own clearances are
// read. Bound: company, date.
QString clearedAgainst(const char* column, const char* ref) {
    return QStringLiteral(
               "COALESCE((SELECT SUM(pc.amount_cleared) FROM "
               "payment_clearance_entries pc CROSS JOIN payment_voucher_master pv ON "
               "pv.id = pc.payment_voucher_id WHERE pc.") +
           QString::fromUtf8(column) + QStringLiteral(" = ") + QString::fromUtf8(ref) +
           QStringLiteral(
               " AND pv.company_id = ? AND pv.is_cancelled = 0 AND "
               "pv.voucher_date <= ?), 0)");
}

// DEBIT lines to the party in non-cancelled TDS journals of the company dated up to a date
// that `column` links to the item `ref`, through the journals' index on it. Bound: company,
// date, and the party unless `party` names a column.
QString tdsAgainst(const char* column, const char* ref, const char* party = "?") {
    return QStringLiteral(
               "COALESCE((SELECT SUM(je.amount) FROM journal_master jm CROSS JOIN "
               "journal_entries je ON je.journal_id = jm.id WHERE jm.") +
           QString::fromUtf8(column) + QStringLiteral(" = ") + QString::fromUtf8(ref) +
           QStringLiteral(
               " AND jm.company_id = ? AND jm.is_cancelled = 0 AND "
               "jm.voucher_date <= ? AND je.entry_type = 'DEBIT' AND "
               "je.account_code = ") +
           QString::fromUtf8(party) + QStringLiteral("), 0)");
}

// Whole paise as read: the sums of many clearances (a thousand of 0.10) come out of SQL a hair
// off the paisa, and the balance is what is left of the rounded amounts. Nothing cleared or
// deducted is the common case: no need to read 0 as a decimal.
qint64 paiseRead(double raw) {
    return raw == 0.0 ? qint64(0) : money::toPaise(raw);
}

// Sums by item id, given as (id, sum) pairs. Row ids are mostly dense, so the sums sit in a
// table by id; ids spread too thinly for that are found by halving.
class SumsById {
  public:
    explicit SumsById(std::vector<std::pair<qint64, double>> rows) {
        if (!std::is_sorted(rows.begin(), rows.end())) std::sort(rows.begin(), rows.end());
        if (!rows.empty()) {
            const qint64 span = rows.back().first - rows.front().first + 1;
            if (span <= 4 * static_cast<qint64>(rows.size()) + 1024) {
                first_ = rows.front().first;
                table_.assign(static_cast<size_t>(span), 0.0);
                for (const auto& [id, sum] : rows) table_[static_cast<size_t>(id - first_)] = sum;
                return;
            }
        }
        rows_ = std::move(rows);
    }
    // The (id, sum) rows of a statement.
    static SumsById of(SqlStatement& st) {
        std::vector<std::pair<qint64, double>> rows;
        while (st.step()) rows.emplace_back(st.int64(0), st.real(1));
        return SumsById(std::move(rows));
    }
    double of(qint64 id) const {
        if (!table_.empty()) {
            const qint64 at = id - first_;
            return at >= 0 && at < static_cast<qint64>(table_.size())
                       ? table_[static_cast<size_t>(at)]
                       : 0.0;
        }
        const auto at = std::lower_bound(rows_.begin(), rows_.end(), id,
                                         [](const auto& row, qint64 v) { return row.first < v; });
        return at != rows_.end() && at->first == id ? at->second : 0.0;
    }

  private:
    qint64 first_ = 0;
    std::vector<double> table_;
    std::vector<std::pair<qint64, double>> rows_;
};

// A set of row ids: a bit per id when they are dense, else sorted and found by halving.
class IdSet {
  public:
    explicit IdSet(std::vector<qint64> ids) {
        const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
        if (!ids.empty() && *low >= 0 && *high <= 8 * static_cast<qint64>(ids.size()) + 65536) {
            bits_.assign(static_cast<size_t>(*high) + 1, false);
            for (qint64 id : ids) bits_[static_cast<size_t>(id)] = true;
            dense_ = true;
            return;
        }
        std::sort(ids.begin(), ids.end());
        ids_ = std::move(ids);
    }
    bool contains(qint64 id) const {
        if (dense_)
            return id >= 0 && id < static_cast<qint64>(bits_.size()) &&
                   bits_[static_cast<size_t>(id)];
        return std::binary_search(ids_.begin(), ids_.end(), id);
    }

  private:
    bool dense_ = false;
    std::vector<bool> bits_;
    std::vector<qint64> ids_;
};

// What the company's vouchers that count on the date (not cancelled, dated up to it) cleared
// against each bill: the vouchers are found in a set of their ids rather than looked up one by
// one. A bill's clearances are added in the order its own SQL sum takes them (by clearance id),
// one after another from 0 as SQLite's SUM adds doubles, so each bill gets the same amount.
SumsById clearancesByBill(SqliteDatabase& db, const QString& companyId, const QString& asOnDate) {
    SqlStatement vouchers(db, QStringLiteral("SELECT pv.id FROM payment_voucher_master pv WHERE "
                                             "pv.company_id = ? AND pv.is_cancelled = 0 AND "
                                             "pv.voucher_date <= ?"));
    vouchers.bindAll({companyId, asOnDate});
    std::vector<qint64> ids;
    while (vouchers.step()) ids.push_back(vouchers.int64(0));
    const IdSet counting(std::move(ids));
    SqlStatement clearances(
        db, QStringLiteral("SELECT pc.against_invoice_id, pc.payment_voucher_id, "
                           "pc.amount_cleared FROM payment_clearance_entries pc WHERE "
                           "pc.against_invoice_id IS NOT NULL ORDER BY pc.against_invoice_id, "
                           "pc.id"));
    std::vector<std::pair<qint64, double>> sums;
    while (clearances.step()) {
        if (!counting.contains(clearances.int64(1))) continue;
        const qint64 bill = clearances.int64(0);
        if (sums.empty() || sums.back().first != bill) sums.emplace_back(bill, 0.0);
        sums.back().second += clearances.real(2);
    }
    return SumsById(std::move(sums));
}

// What the company's carried settlements dated up to a date took off each item: opening bills
// that settle a kept item of the books for a voucher of a deleted year (see
// opening_balance_bills), in whole paise by kind and item; a journal bill's TDS also by party,
// as its TDS journals count. Read once per call through their own index (the company's other
// opening bills are not read: `+` keeps the party index out): most books have none.
class CarriedSettlements {
  public:
    enum Kind { invoice, invoiceTds, journal, journalTds, clearance, kinds };

    CarriedSettlements(SqliteDatabase& db, const QString& companyId, const QString& asOnDate) {
        SqlStatement st(db,
                        QStringLiteral(
                            "SELECT so.settles_kind, so.settles_id, CASE WHEN so.settles_kind "
                            "= 'journal_tds' THEN so.account_code END, SUM(so.amount) FROM "
                            "opening_balance_bills so WHERE so.settles_id IS NOT NULL AND "
                            "+so.company_id = ? AND so.bill_date <= ? GROUP BY 1, 2, 3"),
                        SqlStatement::KeepPrepared{});
        st.bindAll({companyId, asOnDate});
        static const char* const names[kinds] = {"invoice", "invoice_tds", "journal",
                                                 "journal_tds", "clearance"};
        while (st.step()) {
            const QByteArrayView kind = st.utf8(0);
            for (int k = 0; k < kinds; ++k)
                if (kind == QByteArrayView(names[k])) {
                    const QByteArrayView party = st.utf8(2);
                    sums_[k][{st.int64(1), QByteArray(party.data(), party.size())}] +=
                        paiseRead(st.real(3));
                    any_ = true;
                }
        }
    }
    bool any() const { return any_; }
    // In paise; `party` only for journalTds.
    qint64 of(Kind kind, qint64 id, QByteArrayView party = {}) const {
        if (!any_) return 0;
        const auto& sums = sums_[kind];
        const auto found = sums.find({id, QByteArray(party.data(), party.size())});
        return found == sums.end() ? 0 : found->second;
    }

  private:
    bool any_ = false;
    std::map<std::pair<qint64, QByteArray>, qint64> sums_[kinds];
};

// Whether a voucher counts on a date for the clearances it makes: of the company, not
// cancelled, dated up to the date, tested as the bills' own SQL sums test it. Each voucher is
// read once: the party's own vouchers (which make most clearances of its bills) in one
// statement, any other by its id.
class CountingVouchers {
  public:
    CountingVouchers(SqliteDatabase& db, const QString& companyId, const QString& asOnDate,
                     const QString& party)
        : db_(db), companyId_(companyId), asOnDate_(asOnDate) {
        SqlStatement st(db,
                        QStringLiteral("SELECT pv.id, ") + countsTest() +
                            QStringLiteral("FROM payment_voucher_master pv WHERE pv.company_id = "
                                           "? AND pv.account_code = ?"),
                        SqlStatement::KeepPrepared{});
        st.bindAll({companyId, asOnDate, companyId, party});
        while (st.step()) own_.emplace_back(st.int64(0), isTrue(st, 1));
        std::sort(own_.begin(), own_.end());
    }
    bool counts(qint64 voucherId) {
        const auto at = std::lower_bound(own_.begin(), own_.end(), voucherId,
                                         [](const auto& v, qint64 id) { return v.first < id; });
        if (at != own_.end() && at->first == voucherId) return at->second;
        const auto found = others_.constFind(voucherId);
        if (found != others_.constEnd()) return *found;
        SqlStatement st(db_, QStringLiteral("SELECT ") + countsTest() +
                                 QStringLiteral("FROM payment_voucher_master pv WHERE pv.id = ?"),
                        SqlStatement::KeepPrepared{});
        st.bindAll({companyId_, asOnDate_, voucherId});
        const bool yes = st.step() && isTrue(st, 0);
        others_.insert(voucherId, yes);
        return yes;
    }

  private:
    // The test, 1 when the voucher counts (0 or NULL when not). Bound: company, date.
    static QString countsTest() {
        return QStringLiteral("pv.company_id = ? AND pv.is_cancelled = 0 AND pv.voucher_date <= ? ");
    }
    static bool isTrue(const SqlStatement& st, int i) { return !st.isNull(i) && st.int64(i) != 0; }

    SqliteDatabase& db_;
    QString companyId_;
    QString asOnDate_;
    std::vector<std::pair<qint64, bool>> own_;  // by id
    QHash<qint64, bool> others_;
};

// A row's text kept past the next step: its bytes, and whether it was NULL.
class HeldText {
  public:
    void hold(QByteArrayView utf8) {
        null_ = utf8.data() == nullptr;
        bytes_.resize(utf8.size());
        if (!utf8.isEmpty()) std::memcpy(bytes_.data(), utf8.data(), size_t(utf8.size()));
    }
    // An empty text stays empty, not NULL: constData() is never null.
    QByteArrayView view() const {
        return null_ ? QByteArrayView() : QByteArrayView(bytes_.constData(), bytes_.size());
    }

  private:
    QByteArray bytes_;
    bool null_ = true;
};

// A statement of one party's items, kept prepared for the next party's (a payment's open items
// are read party after party); a group's run once per report.
SqlStatement itemsStatement(SqliteDatabase& db, const QString& sql, bool keep) {
    if (keep) return SqlStatement(db, sql, SqlStatement::KeepPrepared{});
    return SqlStatement(db, sql);
}

QString storedSide(const SqlStatement& st, int i) {
    const QString side = st.isNull(i) ? QString() : st.text(i);
    return side.isEmpty() ? QStringLiteral("DR") : side;
}

QString opposite(const QString& side) {
    return side == QLatin1String("CR") ? QStringLiteral("DR") : QStringLiteral("CR");
}

// The party codes as one bound JSON array, read back by json_each: one statement serves one
// party or a whole group, whatever its size.
QString partyArray(const QStringList& codes) {
    QJsonArray array;
    for (const QString& c : codes) array.append(c);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

const char* const kPartyIn = " IN (SELECT value FROM json_each(?))";

}  // namespace

QString BillWiseItem::sourceText() const {
    switch (source) {
        case Source::openingBalance:
            return QStringLiteral("opening_balance");
        case Source::journal:
            return QStringLiteral("journal");
        case Source::invoice:
            break;
    }
    return QStringLiteral("invoice");
}

QString BillWiseItem::vType() const {
    switch (source) {
        case Source::openingBalance:
            return QStringLiteral("OPENING");
        case Source::journal:
            return QStringLiteral("JOURNAL");
        case Source::invoice:
            break;
    }
    if (payable) return isNote ? QStringLiteral("DEBIT_NOTE") : QStringLiteral("PURCHASE");
    return isNote ? QStringLiteral("CREDIT_NOTE") : QStringLiteral("SALE");
}

QString BillWiseRow::refNoText() const {
    if (source == BillWiseItem::Source::openingBalance && refNo.isEmpty())
        return QStringLiteral("Opening Balance");
    return refNo.data() == nullptr ? QString() : QString::fromUtf8(refNo);
}

void VoucherDbHelper::eachBillWiseRow(SqliteDatabase& db, const QStringList& partyCodes,
                                      const QString& companyId, const QString& voucherType,
                                      const QString& asOnDate,
                                      const std::function<void(const BillWiseRow&)>& take) {
    if (partyCodes.isEmpty()) return;
    const bool payment = voucherType == QLatin1String("PAYMENT");
    const QString mainType = payment ? QStringLiteral("PURCHASE") : QStringLiteral("SALE");
    const QString returnType =
        payment ? QStringLiteral("DEBIT_NOTE") : QStringLiteral("CREDIT_NOTE");
    const QByteArray returnUtf8 = returnType.toUtf8();
    const QString parties = partyArray(partyCodes);
    // Each row's party by its code's bytes, the first of equal codes answering; the row before
    // answers most rows without hashing.
    QHash<QByteArray, int> partyAt;
    for (int i = 0; i < partyCodes.size(); ++i) {
        const QByteArray code = partyCodes[i].toUtf8();
        if (!partyAt.contains(code)) partyAt.insert(code, i);
    }
    QByteArray lastParty;
    int lastAt = -1;
    const auto partyOf = [&](QByteArrayView utf8) {
        if (!lastParty.isNull() && utf8 == QByteArrayView(lastParty)) return lastAt;
        lastParty = QByteArray(utf8.data(), utf8.size());
        if (lastParty.isNull()) lastParty = QByteArray("");
        lastAt = partyAt.value(lastParty, -1);
        return lastAt;
    };

    // One party's bills find their clearances and TDS journals bill by bill, through the
    // indexes on the bill they name. A group's bills are most of the books: their sums are
    // read in one pass over every clearance and every TDS journal of a bill, in the order of
    // rows of a bill's own sum, and found by the bill's id.
    const bool grouped = partyCodes.size() > 1;
    const CarriedSettlements carried(db, companyId, asOnDate);
    std::optional<SumsById> clearedByBill;
    std::optional<SumsById> tdsByBill;
    if (grouped) {
        clearedByBill.emplace(clearancesByBill(db, companyId, asOnDate));
        SqlStatement tds(
            db, QStringLiteral(
                    "SELECT jm.tds_against_invoice_id, SUM(je.amount) FROM journal_master jm CROSS "
                    "JOIN invoice_master im ON im.id = jm.tds_against_invoice_id CROSS JOIN "
                    "journal_entries je ON je.journal_id = jm.id WHERE jm.tds_against_invoice_id "
                    "IS NOT NULL AND jm.company_id = ? AND jm.is_cancelled = 0 AND "
                    "jm.voucher_date <= ? AND je.entry_type = 'DEBIT' AND je.account_code = "
                    "im.account_code GROUP BY jm.tds_against_invoice_id"));
        tds.bindAll({companyId, asOnDate});
        tdsByBill.emplace(SumsById::of(tds));
    }
    // Books with no TDS journal against a bill at all need no look-up of one per bill.
    bool anyBillTds = false;
    if (!grouped) {
        SqlStatement any(db,
                         QStringLiteral("SELECT EXISTS (SELECT 1 FROM journal_master WHERE "
                                        "tds_against_invoice_id IS NOT NULL)"),
                         SqlStatement::KeepPrepared{});
        anyBillTds = any.step() && any.int64(0) != 0;
    }
    // One party's bills come each with its clearances (a row each, in the order of the
    // bill's own sum: by clearance id), whose vouchers are tested once each.
    const QString sums =
        grouped ? QStringLiteral("NULL, NULL, NULL")
                : QStringLiteral("CASE WHEN typeof(pc.payment_voucher_id) = 'integer' THEN "
                                 "pc.payment_voucher_id END, pc.amount_cleared, ") +
                      (anyBillTds ? tdsAgainst("tds_against_invoice_id", "im.id", "im.account_code")
                                  : QStringLiteral("0"));
    SqlStatement bills = itemsStatement(
        db,
        QStringLiteral("SELECT im.id, im.voucher_type, im.invoice_no, im.invoice_date, "
                       "im.grand_total, ") +
            sums + QStringLiteral(", im.account_code FROM invoice_master im ") +
            (grouped ? QString()
                     : QStringLiteral("LEFT JOIN payment_clearance_entries pc ON "
                                      "pc.against_invoice_id = im.id ")) +
            QStringLiteral("WHERE im.company_id = ? AND im.account_code") +
            QString::fromUtf8(kPartyIn) +
            QStringLiteral(" AND im.voucher_type IN (?, ?) AND im.is_cancelled = 0 AND "
                           "im.invoice_date <= ?"),
        !grouped);
    if (grouped)
        bills.bindAll({companyId, parties, mainType, returnType, asOnDate});
    else if (anyBillTds)
        bills.bindAll({companyId, asOnDate, companyId, parties, mainType, returnType, asOnDate});
    else
        bills.bindAll({companyId, parties, mainType, returnType, asOnDate});
    BillWiseRow row;
    const auto bill = [&](double cleared, double tds) {
        row.party = partyOf(row.partyCode);
        row.source = BillWiseItem::Source::invoice;
        row.side = QByteArrayView();
        row.sign = row.isNote ? -1 : 1;
        row.adjusted = paiseRead(cleared) + carried.of(CarriedSettlements::invoice, row.refId);
        row.tds = paiseRead(tds) + carried.of(CarriedSettlements::invoiceTds, row.refId);
        take(row);
    };
    if (grouped) {
        while (bills.step()) {
            row.partyCode = bills.utf8(8);
            row.isNote = bills.utf8(1) == QByteArrayView(returnUtf8);
            row.refId = bills.int64(0);
            row.refNo = bills.utf8(2);
            row.refDate = bills.utf8(3);
            row.original = paiseRead(bills.real(4));
            bill(clearedByBill->of(row.refId), tdsByBill->of(row.refId));
        }
    } else {
        CountingVouchers counting(db, companyId, asOnDate, partyCodes.front());
        HeldText partyCode, refNo, refDate;
        bool held = false;
        double cleared = 0.0;
        double tds = 0.0;
        while (bills.step()) {
            const qint64 id = bills.int64(0);
            if (!held || id != row.refId) {
                if (held) bill(cleared, tds);
                partyCode.hold(bills.utf8(8));
                refNo.hold(bills.utf8(2));
                refDate.hold(bills.utf8(3));
                row.partyCode = partyCode.view();
                row.refNo = refNo.view();
                row.refDate = refDate.view();
                row.isNote = bills.utf8(1) == QByteArrayView(returnUtf8);
                row.refId = id;
                row.original = paiseRead(bills.real(4));
                tds = bills.real(7);
                cleared = 0.0;
                held = true;
            }
            // SQLite's SUM adds from 0 in the rows' order, as here.
            if (!bills.isNull(5) && counting.counts(bills.int64(5))) cleared += bills.real(6);
        }
        if (held) bill(cleared, tds);
    }

    SqlStatement openings = itemsStatement(
        db, QStringLiteral("SELECT ob.id, ob.bill_ref, ob.bill_date, ob.amount, ob.dr_cr, ") +
                clearedAgainst("against_opening_bill_id", "ob.id") +
                // One that settles a kept item counts as that item's clearance instead.
                QStringLiteral(", ob.account_code FROM opening_balance_bills ob WHERE "
                               "ob.company_id = ? AND ob.settles_id IS NULL AND ob.account_code") +
                QString::fromUtf8(kPartyIn),
        !grouped);
    openings.bindAll({companyId, asOnDate, companyId, parties});
    while (openings.step()) {
        row.side = openings.utf8(4);
        const QByteArrayView side = row.side.isEmpty() ? QByteArrayView("DR") : row.side;
        const bool plus = side == QByteArrayView(payment ? "CR" : "DR");
        row.partyCode = openings.utf8(6);
        row.party = partyOf(row.partyCode);
        row.source = BillWiseItem::Source::openingBalance;
        row.isNote = false;
        row.refId = openings.int64(0);
        row.refNo = openings.utf8(1);
        row.refDate = openings.utf8(2);
        row.sign = plus ? 1 : -1;
        row.original = paiseRead(openings.real(3));
        row.adjusted = paiseRead(openings.real(5));
        row.tds = 0;
        take(row);
    }

    if (payment) {
        SqlStatement journals = itemsStatement(
            db, QStringLiteral("SELECT j.id, j.party_bill_no, j.voucher_date, j.original, ") +
                    clearedAgainst("against_journal_id", "j.id") + QStringLiteral(", ") +
                    tdsAgainst("tds_against_journal_id", "j.id", "j.party") +
                    QStringLiteral(", j.party FROM (SELECT jm.id AS id, jm.party_bill_no AS "
                                   "party_bill_no, jm.voucher_date AS voucher_date, "
                                   "je.account_code AS party, SUM(je.amount) AS original FROM ") +
                    // One party's credit lines lead to its journals; a group's are most of the
                    // credits, and the journals that carry a bill number lead instead.
                    (grouped ? QStringLiteral("journal_master jm CROSS JOIN journal_entries je ON "
                                              "je.journal_id = jm.id")
                             : QStringLiteral("journal_entries je CROSS JOIN journal_master jm ON "
                                              "jm.id = je.journal_id")) +
                    QStringLiteral(" WHERE je.account_code") + QString::fromUtf8(kPartyIn) +
                    QStringLiteral(" AND je.entry_type = 'CREDIT' AND jm.company_id = ? AND "
                                   "jm.is_cancelled = 0 AND jm.party_bill_no IS NOT NULL AND "
                                   "jm.party_bill_no <> '' AND jm.voucher_date <= ? GROUP BY "
                                   "jm.id, je.account_code) j"),
            !grouped);
        journals.bindAll({companyId, asOnDate, companyId, asOnDate, parties, companyId, asOnDate});
        while (journals.step()) {
            row.partyCode = journals.utf8(6);
            row.party = partyOf(row.partyCode);
            row.source = BillWiseItem::Source::journal;
            row.isNote = false;
            row.refId = journals.int64(0);
            row.refNo = journals.utf8(1);
            row.refDate = journals.utf8(2);
            row.side = QByteArrayView();
            row.sign = 1;
            row.original = paiseRead(journals.real(3));
            row.adjusted = paiseRead(journals.real(4)) +
                           carried.of(CarriedSettlements::journal, row.refId);
            row.tds = paiseRead(journals.real(5)) +
                      carried.of(CarriedSettlements::journalTds, row.refId, row.partyCode);
            take(row);
        }
    }
}

namespace {

// The bill-wise items with more than `dueAbove` paise due (-1: every item) into `list`.
void itemsDueAbove(BillWiseList& list, SqliteDatabase& db, const QStringList& partyCodes,
                   const QString& companyId, const QString& voucherType, const QString& asOnDate,
                   bool inOrder, qint64 dueAbove) {
    list.start(partyCodes, voucherType == QLatin1String("PAYMENT"));
    if (partyCodes.isEmpty()) return;
    if (partyCodes.size() > 1) {
        // Room for every bill and note of the company (their span of ids bounds them), so the
        // list is not copied as it grows, up to the largest block the heap keeps once freed: a
        // list made again then takes the pages the last one left instead of faulting in fresh
        // ones page by page. A group's items are fewer than the company's bills (the debtors'
        // of a million vouchers fit in it; the room of the span did not).
        const qint64 span = db.scalar(QStringLiteral("SELECT (SELECT MAX(id) FROM invoice_master) "
                                                     "- (SELECT MIN(id) FROM invoice_master) + 1"))
                                .value_or(QVariant())
                                .toLongLong();
        constexpr size_t kKept = kLargestKeptBlock / sizeof(BillWiseList::Item) - 64;
        if (span > 0) list.reserve(std::min(static_cast<size_t>(span) + 1024, kKept));
    }
    VoucherDbHelper::eachBillWiseRow(db, partyCodes, companyId, voucherType, asOnDate,
                                     [&](const BillWiseRow& r) {
                                         if (r.balanceDue() > dueAbove) list.add(r);
                                     });
    if (inOrder) list.sortByPartyAndDate();
}

// An open item's map, its keys inserted in their order at its end: no search down the map.
QVariantMap openItemMap(const QString& source, qint64 refId, const QString& refNo,
                        const QString& refDate, const QString& drCr, qint64 due) {
    QVariantMap m;
    m.insert(m.cend(), QStringLiteral("balance_due"), money::fromPaise(due));
    m.insert(m.cend(), QStringLiteral("dr_cr"), drCr);
    m.insert(m.cend(), QStringLiteral("ref_date"), refDate);
    m.insert(m.cend(), QStringLiteral("ref_id"), refId);
    m.insert(m.cend(), QStringLiteral("ref_no"), refNo);
    m.insert(m.cend(), QStringLiteral("source"), source);
    return m;
}

}  // namespace

void BillWiseList::read(SqliteDatabase& db, const QStringList& partyCodes, const QString& companyId,
                        const QString& voucherType, const QString& asOnDate, bool inOrder) {
    itemsDueAbove(*this, db, partyCodes, companyId, voucherType, asOnDate, inOrder, -1);
}

std::vector<BillWiseItem> VoucherDbHelper::billWiseItemsOf(SqliteDatabase& db,
                                                           const QStringList& partyCodes,
                                                           const QString& companyId,
                                                           const QString& voucherType,
                                                           const QString& asOnDate, bool inOrder) {
    BillWiseList list;
    list.read(db, partyCodes, companyId, voucherType, asOnDate, inOrder);
    std::vector<BillWiseItem> items;
    items.reserve(list.size());
    for (const BillWiseList::Item& it : list) items.push_back(list.item(it));
    return items;
}

std::vector<QVariantMap> VoucherDbHelper::getBillWiseItems(const QString& partyCode,
                                                           const QString& companyId,
                                                           const QString& voucherType,
                                                           const QString& asOnDate) {
    auto db = sharedDatabase();
    BillWiseList list;
    list.read(*db, QStringList{partyCode}, companyId, voucherType, asOnDate);
    std::vector<QVariantMap> rows;
    rows.reserve(list.size());
    for (const BillWiseList::Item& it : list) {
        rows.push_back({{QStringLiteral("source"), list.sourceText(it)},
                        {QStringLiteral("v_type"), list.vType(it)},
                        {QStringLiteral("ref_id"), it.refId},
                        {QStringLiteral("ref_no"), list.refNo(it)},
                        {QStringLiteral("ref_date"), list.refDate(it)},
                        {QStringLiteral("dr_cr"), list.drCr(it)},
                        {QStringLiteral("sign"), it.sign},
                        {QStringLiteral("original"), money::fromPaise(it.original)},
                        {QStringLiteral("adjusted"), money::fromPaise(it.adjusted)},
                        {QStringLiteral("tds"), money::fromPaise(it.tds)},
                        {QStringLiteral("balance_due"), money::fromPaise(it.balanceDue())}});
    }
    return rows;
}

double VoucherDbHelper::pendingSaleBalance(SqliteDatabase& db, const QString& companyId) {
    // Each bill's balance as item() makes it: the three amounts rounded to whole paise first,
    // then what is left, never below 0. SQLite's ROUND also rounds half away from zero.
    const QString everything = QStringLiteral("9999-12-31");
    const QString rest = QStringLiteral("ROUND(im.grand_total * 100) - ROUND(") +
                         clearedAgainst("against_invoice_id", "im.id") +
                         QStringLiteral(" * 100) - ROUND(") +
                         tdsAgainst("tds_against_invoice_id", "im.id", "im.account_code") +
                         QStringLiteral(" * 100)");
    const QString bills = QStringLiteral(
        " FROM invoice_master im WHERE im.company_id = ? AND im.voucher_type = 'SALE' AND "
        "im.is_cancelled = 0");
    const QVariantList args{companyId, everything, companyId, everything, companyId};
    const CarriedSettlements carried(db, companyId, everything);
    if (!carried.any()) {
        SqlStatement st(db, QStringLiteral("SELECT COALESCE(SUM(MAX(0, ") + rest +
                                QStringLiteral(")), 0)") + bills);
        st.bindAll(args);
        st.step();
        return money::fromPaise(st.int64(0));
    }
    // Settlements carried from a deleted year: bill by bill.
    SqlStatement st(db, QStringLiteral("SELECT im.id, ") + rest + bills);
    st.bindAll(args);
    qint64 pending = 0;
    while (st.step()) {
        const qint64 id = st.int64(0);
        pending += std::max<qint64>(0, st.int64(1) -
                                           carried.of(CarriedSettlements::invoice, id) -
                                           carried.of(CarriedSettlements::invoiceTds, id));
    }
    return money::fromPaise(pending);
}

std::vector<QVariantMap> VoucherDbHelper::getOpenItemsForParty(const QString& partyCode,
                                                               const QString& companyId,
                                                               const QString& voucherType) {
    return getOpenItemsForParty(*sharedDatabase(), partyCode, companyId, voucherType);
}

void OpenItemList::read(SqliteDatabase& db, const QString& partyCode, const QString& companyId,
                        const QString& voucherType) {
    // On a payment the stored sides of opening bills and on-account amounts read the other way
    // round: a supplier's opening bill (stored "CR") is what the payment settles, and an
    // earlier advance (stored "DR") only offsets it.
    flip_ = voucherType == QLatin1String("PAYMENT");
    amounts_.clear();
    order_.clear();
    // The typed items open by more than one paisa, in getBillWiseItems' order (by ref_date).
    itemsDueAbove(bills_, db, QStringList{partyCode}, companyId, voucherType,
                  QStringLiteral("9999-12-31"), true, 1);

    // The party's vouchers drive the look-up, and each advance's use is summed through the
    // clearances' index on against_clearance_id.
    SqlStatement onAccount(
        db,
        QStringLiteral("SELECT pc.id, pc.ref_no, pc.ref_date, pc.dr_cr, pc.amount_cleared, "
                       "COALESCE((SELECT SUM(c.amount_cleared) FROM "
                       "payment_clearance_entries c CROSS JOIN payment_voucher_master v ON "
                       "v.id = c.payment_voucher_id WHERE c.against_clearance_id = pc.id AND "
                       "v.company_id = ? AND v.is_cancelled = 0), 0) FROM "
                       "payment_voucher_master pv CROSS JOIN payment_clearance_entries pc ON "
                       "pc.payment_voucher_id = pv.id WHERE pc.clearance_type = 'ON_ACCOUNT' "
                       "AND pv.company_id = ? AND pv.account_code = ? AND "
                       "pv.voucher_type = ? AND pv.is_cancelled = 0 ORDER BY pc.id"),
        SqlStatement::KeepPrepared{});
    onAccount.bindAll({companyId, companyId, partyCode, voucherType});
    const CarriedSettlements carried(db, companyId, QStringLiteral("9999-12-31"));
    while (onAccount.step()) {
        // What is left after its uses, and after what a deleted year's vouchers used of it.
        const qint64 rest = money::toPaise(onAccount.real(4)) - money::toPaise(onAccount.real(5)) -
                            carried.of(CarriedSettlements::clearance, onAccount.int64(0));
        if (rest <= 1) continue;
        const QString side = storedSide(onAccount, 3);
        amounts_.push_back({QStringLiteral("clearance"), onAccount.int64(0), onAccount.text(1),
                            onAccount.text(2), flip_ ? opposite(side) : side, rest});
    }

    // The bills come by ref_date already: the on-account amounts, by date and then by row, are
    // placed among them, each after the bills of its date.
    const auto bills = static_cast<quint32>(bills_.size());
    order_.reserve(bills + amounts_.size());
    std::vector<quint32> byDate(amounts_.size());
    std::iota(byDate.begin(), byDate.end(), 0u);
    std::stable_sort(byDate.begin(), byDate.end(), [&](quint32 a, quint32 b) {
        return amounts_[a].refDate < amounts_[b].refDate;
    });
    quint32 next = 0;
    for (const quint32 a : byDate) {
        const QString& date = amounts_[a].refDate;
        const int day = BillWiseList::packedDay(date.toLatin1());
        const auto before = [&](const BillWiseList::Item& bill) {
            return day >= 0 && bill.day >= 0 ? day < bill.day : date < bills_.refDate(bill);
        };
        while (next < bills && !before(bills_[next])) order_.push_back(next++);
        order_.push_back(bills + a);
    }
    while (next < bills) order_.push_back(next++);
}

std::vector<QVariantMap> VoucherDbHelper::getOpenItemsForParty(SqliteDatabase& books,
                                                               const QString& partyCode,
                                                               const QString& companyId,
                                                               const QString& voucherType) {
    OpenItemList list;
    list.read(books, partyCode, companyId, voucherType);
    std::vector<QVariantMap> open;
    open.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const OpenItem item = list.item(i);
        open.push_back(openItemMap(item.source, item.refId, item.refNo, item.refDate, item.drCr,
                                   item.balanceDue));
    }
    return open;
}

std::vector<qint64> VoucherDbHelper::suggestFifoPaise(const std::vector<FifoItem>& items,
                                                      qint64 amount) {
    std::vector<qint64> allocation;
    qint64 remaining = amount;
    for (const FifoItem& open : items) {
        if (remaining <= 1) break;  // a paisa or less is left
        qint64 allocated = open.balanceDue;
        if (open.offsets) {
            remaining += open.balanceDue;
        } else {
            allocated = std::min(open.balanceDue, remaining);
            remaining -= allocated;
        }
        allocation.push_back(allocated);
    }
    return allocation;
}

std::vector<QVariantMap> VoucherDbHelper::suggestFifoAllocation(
    const std::vector<QVariantMap>& openItems, double amount) {
    std::vector<FifoItem> items;
    items.reserve(openItems.size());
    for (const QVariantMap& open : openItems) {
        items.push_back({open.value(QStringLiteral("dr_cr")).toString() == QLatin1String("CR"),
                         money::toPaise(open.value(QStringLiteral("balance_due")).toDouble())});
    }
    const std::vector<qint64> paise = suggestFifoPaise(items, money::toPaise(amount));
    std::vector<QVariantMap> allocation;
    allocation.reserve(paise.size());
    for (size_t i = 0; i < paise.size(); ++i) {
        QVariantMap copy = openItems[i];
        copy.insert(QStringLiteral("allocated"), money::fromPaise(paise[i]));
        copy.insert(QStringLiteral("selected"), true);
        allocation.push_back(std::move(copy));
    }
    return allocation;
}

}  // namespace orvanta
