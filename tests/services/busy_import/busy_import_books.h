/*
 * Keeps an in-memory export, two maps from its names to chart codes and a company database
 * together, so that a test can add accounts and vouchers, import them and look at the result. The
 * constructor fixes the clock, seeds the chart and fills in the usual groups and accounts. Tests
 * then add to the data or change the maps, and run() turns their present state into a plan and
 * imports it. The plan bypasses the importer's own matching, so only these maps decide where an
 * account goes.
 */
#pragma once
// An export built in code and its plan built by hand, imported into a seeded company: the
// chart's system ledgers stand for the export's Sales, tax and cash accounts, every other
// account becomes a new ledger under a group of the chart.
#include <QtCore/QDateTime>

#include <memory>

#include "fakes/company_db.h"
#include "services/accounts/default_accounts_data.h"
#include "services/busy_import/busy_importer.h"
#include "services/db/db_test_env.h"
#include "utils/clock.h"

namespace orvanta::test {

using K = BusyVoucherKind;
inline const QString kAlpha = QStringLiteral("Alpha Traders");
inline const QString kBeta = QStringLiteral("Beta Supplies");

inline BusyBillRef billRef(int method, const QString& no, double value, const QString& date = {}) {
    return BusyBillRef{method, no, date, value};
}
// dr and cr differ only in the debit flag. Amounts are given as positive numbers on either side,
// and the cheque number and clearing date stay empty.
inline BusyEntry dr(const QString& account, double amount, std::vector<BusyBillRef> refs = {}) {
    return BusyEntry{account, true, amount, {}, {}, std::move(refs)};
}
inline BusyEntry cr(const QString& account, double amount, std::vector<BusyBillRef> refs = {}) {
    return BusyEntry{account, false, amount, {}, {}, std::move(refs)};
}

class BusyBooks {
  public:
    static inline const QString kCompany = QStringLiteral("OVCOMP001");
    static inline const QString kGstin = QStringLiteral("03ABCDE1234F1Z5");
    // In UTC this is midnight at the start of 2 May 2024, the same day that voucher() uses by
    // default.
    static constexpr qint64 kNow = 1714608000000;  // the fixed clock, t

    // Members are built in this order and destroyed in reverse, so the environment is there before
    // the database opens and outlasts this object's hold on it.
    DbTestEnv env;
    std::shared_ptr<SqliteDatabase> db = newCompanyDatabase();
    BusyData data;
    // export account name -> the chart's ledger it stands for
    QHash<QString, QString> targets{
        {QStringLiteral("Sales"), QStringLiteral("ACC_SALES_LOCAL")},
        {QStringLiteral("Purchase"), QStringLiteral("ACC_PURCHASE_LOCAL")},
        {QStringLiteral("CGST"), QStringLiteral("ACC_CGST_OUTPUT")},
        {QStringLiteral("SGST"), QStringLiteral("ACC_SGST_OUTPUT")},
        {QStringLiteral("IGST"), QStringLiteral("ACC_IGST_OUTPUT")},
        {QStringLiteral("CGST Input"), QStringLiteral("ACC_CGST_INPUT")},
        {QStringLiteral("SGST Input"), QStringLiteral("ACC_SGST_INPUT")},
        {QStringLiteral("IGST Input"), QStringLiteral("ACC_IGST_INPUT")},
        {QStringLiteral("Round Off"), QStringLiteral("ACC_ROUND_OFF")},
        {QStringLiteral("Cash"), QStringLiteral("ACC_CASH")}};
    QHash<QString, QString> groupTargets{
        {QStringLiteral("Sundry Debtors"), QStringLiteral("GRP_SUNDRY_DEBTORS")},
        {QStringLiteral("Sundry Creditors"), QStringLiteral("GRP_SUNDRY_CREDITORS")},
        {QStringLiteral("Bank Accounts"), QStringLiteral("GRP_BANK_ACCOUNTS")},
        {QStringLiteral("Duties & Taxes"), QStringLiteral("GRP_DUTIES_TAXES")},
        {QStringLiteral("Indirect Expenses"), QStringLiteral("GRP_INDIRECT_EXPENSE")},
        {QStringLiteral("Cash-in-hand"), QStringLiteral("GRP_CASH_IN_HAND")}};

    // Both maps are already filled when this body runs, as member initialisers come first. Their
    // keys come out of a hash in no fixed order, so a test should find these groups and accounts
    // by name and not by position.
    BusyBooks() {
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(kNow));
        DefaultAccountsData::seedCompany(*db, kCompany);
        data.finYear = QStringLiteral("2024-04-01");
        for (const QString& g : groupTargets.keys()) data.groups.push_back({g, std::nullopt});
        for (const QString& name : targets.keys()) account(name, QStringLiteral("Cash-in-hand"));
        account(QStringLiteral("Alpha Traders"), QStringLiteral("Sundry Debtors"));
        account(QStringLiteral("Beta Supplies"), QStringLiteral("Sundry Creditors"));
        account(QStringLiteral("HDFC Bank"), QStringLiteral("Bank Accounts"));
        account(QStringLiteral("Freight"), QStringLiteral("Indirect Expenses"));
        account(QStringLiteral("Trade Discount"), QStringLiteral("Indirect Expenses"));
        account(QStringLiteral("TDS Payable"), QStringLiteral("Duties & Taxes"));
    }
    // The fixed clock is global. Without the reset it would stay fixed for later tests in the same
    // process.
    ~BusyBooks() { Clock::reset(); }

    // The reference points into a vector that the next call may reallocate. Use it up before
    // adding another account.
    BusyAccount& account(const QString& name, const QString& group, double opening = 0) {
        BusyAccount a;
        a.name = name;
        a.group = group;
        a.opening = opening;
        data.accounts.push_back(a);
        return data.accounts.back();
    }
    // As with account(), the reference is good only until the next voucher is added. The party may
    // stay empty, and date serves as both the parsed date and its text.
    BusyVoucher& voucher(BusyVoucherKind kind, const QString& no, std::vector<BusyEntry> entries,
                         const QString& party = {}, const QString& date = QStringLiteral("2024-05-02")) {
        BusyVoucher v;
        v.kind = kind;
        v.voucherNo = no;
        v.date = date;
        v.dateText = date;
        v.party = party;
        v.entries = std::move(entries);
        data.vouchers.push_back(std::move(v));
        return data.vouchers.back();
    }

    // Works on copies of the data, so one object can give several plans with changes in between.
    BusyImportPlan plan() const {
        BusyImportPlan p;
        p.data = data;
        for (const BusyGroup& g : data.groups) {
            const auto it = groupTargets.constFind(g.name);
            // A group without an entry in the map goes in with no target.
            p.groups.push_back({g, it == groupTargets.constEnd() ? std::nullopt
                                                                 : std::optional<QString>(*it)});
        }
        for (const BusyAccount& a : data.accounts) {
            const auto it = targets.constFind(a.name);
            // Without a target the account becomes a new ledger. Both flags are true for every
            // account, so none is left out.
            p.accounts.push_back({a, it == targets.constEnd() ? std::nullopt : std::optional<QString>(*it),
                                  true, true});
        }
        for (const BusyItem& i : data.items) p.items.push_back({i, false, true, true});
        return p;
    }

    BusyImportResult run() { return BusyImporter::run(*db, kCompany, plan(), kGstin); }

    // Gives an empty string when the company has no ledger of that name, so a test can also check
    // that none was made.
    QString codeOf(const QString& name) const {
        return db->scalar(QStringLiteral("SELECT account_code FROM ledgers WHERE company_id = ? AND "
                                         "name_en = ?"),
                          {kCompany, name})
            .value_or(QVariant())
            .toString();
    }
    std::vector<QVariantMap> rows(const QString& sql, const QVariantList& args = {}) const {
        return db->query(sql, args);
    }
};

}  // namespace orvanta::test
