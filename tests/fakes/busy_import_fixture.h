#pragma once
// A small export of the other program and a seeded company to bring it into: the chart, a
// ledger "Cash in Hand" and a Hindi-named one, an item "WASHER". The export holds four groups,
// six accounts (a bill-wise party, an empty one, half a paisa, one named only by a cancelled
// journal, a Hindi name), three items and three vouchers.
#include <QtCore/QString>

#include "services/accounts/default_accounts_data.h"
#include "services/busy_import/busy_data.h"
#include "services/db/sqlite_database.h"

namespace orvanta::test {

struct BusyImportFixture {
    static inline const QString kCash = QStringLiteral("Cash-in-Hand");
    static inline const QString kAlpha = QStringLiteral("Alpha Traders");
    static inline const QString kDormant = QStringLiteral("Dormant Co");
    static inline const QString kHalf = QStringLiteral("Half Paisa");
    static inline const QString kCancelOnly = QStringLiteral("Cancel Only");
    static inline const QString kRam = QString::fromUtf8("राम ट्रेडर्स");
    static inline const QString kShyam = QString::fromUtf8("श्याम ट्रेडर्स");

    // The chart, "Cash in Hand" (LCASH1), the Hindi-named party (LSHYAM) and the item "WASHER".
    static void seedCompany(SqliteDatabase& db, const QString& companyId) {
        DefaultAccountsData::seedCompany(db, companyId);
        addMasters(db, companyId);
    }
    // The two ledgers and the item alone, for a company whose chart is seeded.
    static void addMasters(SqliteDatabase& db, const QString& companyId) {
        const auto ledger = [&](const char* code, const QString& name, const char* group) {
            db.execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, name_en, "
                                      "name_hi, group_code, opening_balance) "
                                      "VALUES (?, ?, ?, ?, ?, 0)"),
                       {companyId, QString::fromLatin1(code), name, name,
                        QString::fromLatin1(group)});
        };
        ledger("LCASH1", QStringLiteral("Cash in Hand"), "GRP_CASH_IN_HAND");
        ledger("LSHYAM", kShyam, "GRP_SUNDRY_DEBTORS");
        db.execute(QStringLiteral("INSERT INTO items (company_id, item_name, unit, gst_rate) "
                                  "VALUES (?, 'WASHER', 'PCS', 0)"),
                   {companyId});
    }

    static BusyEntry entry(const QString& account, bool debit, double amount) {
        BusyEntry e;
        e.account = account;
        e.debit = debit;
        e.amount = amount;
        return e;
    }

    static BusyData data() {
        BusyData d;
        d.finYear = QStringLiteral("2024-04-01");
        const QString debtors = QStringLiteral("Sundry Debtors");
        d.groups = {{debtors, std::nullopt},
                    {QStringLiteral("Job Work"), std::nullopt},
                    {QStringLiteral("Depreciation A/c"), std::nullopt},
                    {QStringLiteral("Local Debtors"), debtors}};
        const auto account = [&](const QString& name, const QString& group, double opening) {
            BusyAccount a;
            a.name = name;
            a.group = group;
            a.opening = opening;
            d.accounts.push_back(a);
            return d.accounts.size() - 1;
        };
        account(kCash, debtors, 5000);
        const size_t alpha = account(kAlpha, QStringLiteral("Local Debtors"), 0);
        d.accounts[alpha].billRefs.push_back({1, QStringLiteral("OB/1"), QStringLiteral("2024-03-31"), 0});
        account(kDormant, debtors, 0.004);
        account(kHalf, debtors, 0.005);
        account(kCancelOnly, debtors, 0);
        account(kRam, debtors, -1500);
        d.items = {{QStringLiteral("Bolt 10mm"), QStringLiteral("PCS"), QStringLiteral("7318"), 18, 250},
                   {QStringLiteral("Nut 8mm"), QStringLiteral("PCS"), QStringLiteral("7318"), 12.5, 0},
                   {QStringLiteral("Washer"), QStringLiteral("PCS"), QString(), 0.25, 0}};
        const auto voucher = [&](BusyVoucherKind kind, const QString& no, bool cancelled,
                                 std::vector<BusyEntry> entries) -> BusyVoucher& {
            BusyVoucher v;
            v.kind = kind;
            v.voucherNo = no;
            v.date = QStringLiteral("2024-05-02");
            v.dateText = QStringLiteral("02-05-2024");  // as the export writes it
            v.cancelled = cancelled;
            v.entries = std::move(entries);
            d.vouchers.push_back(std::move(v));
            return d.vouchers.back();
        };
        voucher(BusyVoucherKind::journal, QStringLiteral("J/1"), true,
                {entry(kCancelOnly, true, 100), entry(kCash, false, 100)});
        voucher(BusyVoucherKind::receipt, QStringLiteral("R/1"), false,
                {entry(kCash, true, 200), entry(kAlpha, false, 200)});
        BusyVoucher& bill = voucher(BusyVoucherKind::journal, QStringLiteral("J/2"), false,
                                    {entry(kAlpha, true, 250), entry(kCash, false, 250)});
        BusyItemLine line;
        line.itemName = QStringLiteral("Bolt 10mm");
        line.quantity = 1;
        line.price = 250;
        line.netAmount = 250;
        bill.itemLines.push_back(line);
        return d;
    }
};

}  // namespace orvanta::test
