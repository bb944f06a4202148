/*
 * Checks how DatabaseHelper moves the default flag between a company's bank ledgers and how it
 * reads a company row. Each test makes a company folder, selects it and then works on the helper's
 * open database. The switch is judged by the flags left in ledgers and by the rows added to
 * sync_log. Failure hooks make chosen statements fail to show what is undone or reported.
 */
#include <gtest/gtest.h>

#include "company_test_env.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;
using test::CompanyTestEnv;

namespace {
const QString kId = u"OVCOMP001"_s;

// Plain SQL that writes no sync_log row, so the log holds only what the helper itself writes.
void addLedger(SqliteDatabase& db, const QString& company, const char* code, const char* name,
               const char* group, int isDefault) {
    db.execute(
        u"INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, "
        "is_default_bank) VALUES (?, ?, ?, ?, ?, ?)"_s,
        {company, QString::fromLatin1(code), QString::fromLatin1(name), QString::fromLatin1(name),
         QString::fromLatin1(group), isDefault});
}

// Covers all companies, with the company in front of the code, so a flag changed in the wrong
// company would show.
QStringList defaults(SqliteDatabase& db) {
    QStringList codes;
    for (const auto& r : db.query(u"SELECT company_id || ':' || account_code AS c FROM ledgers "
                                  "WHERE is_default_bank = 1 ORDER BY c"_s))
        codes << r.value(u"c"_s).toString();
    return codes;
}

// The logged keys of each batch, in log order.
QStringList logRows(SqliteDatabase& db) {
    // Each text opens with the first 8 characters of the batch id, which the test cuts off with
    // left(8) to compare batches.
    QStringList rows;
    for (const auto& r : db.query(u"SELECT batch_id, operation, table_name, record_key, company_id "
                                  "FROM sync_log ORDER BY id"_s))
        rows << r.value(u"batch_id"_s).toString().left(8) + u" "_s +
                    r.value(u"operation"_s).toString() + u" "_s +
                    r.value(u"table_name"_s).toString() + u" "_s +
                    r.value(u"record_key"_s).toString() + u" "_s +
                    r.value(u"company_id"_s).toString();
    return rows;
}
}  // namespace

TEST(DefaultBankAccount, SwitchLogsEachChangedFormerDefaultAndTheChosenOne) {
    CompanyTestEnv env;
    env.makeCompany(kId, kId);
    DatabaseHelper& helper = DatabaseHelper::instance();
    helper.selectCompany(kId);
    auto db = helper.database();
    // Two banks start as default, entered Z before A, so the expected log order A, Z cannot come
    // from the order of entry. CASH is in another group and BANK_X in another company: both must
    // keep their flag.
    addLedger(*db, kId, "BANK_Z", "Zeta Bank", "GRP_BANK_ACCOUNTS", 1);
    addLedger(*db, kId, "BANK_A", "Axis Bank", "GRP_BANK_ACCOUNTS", 1);
    addLedger(*db, kId, "BANK_M", "Mid Bank", "GRP_BANK_ACCOUNTS", 0);
    addLedger(*db, kId, "CASH", "Cash", "GRP_CASH", 1);
    addLedger(*db, u"OVCOMP002"_s, "BANK_X", "Other's Bank", "GRP_BANK_ACCOUNTS", 1);

    helper.setDefaultBankAccount(kId, u"BANK_M"_s);
    EXPECT_EQ(defaults(*db),
              (QStringList{u"OVCOMP001:BANK_M"_s, u"OVCOMP001:CASH"_s, u"OVCOMP002:BANK_X"_s}));
    const QStringList first = logRows(*db);
    // Two former defaults switched off and one account switched on make three rows.
    ASSERT_EQ(first.size(), 3);
    const QString batch = first.front().left(8);
    EXPECT_EQ(first, (QStringList{batch + u" UPDATE ledgers BANK_A OVCOMP001"_s,
                                  batch + u" UPDATE ledgers BANK_Z OVCOMP001"_s,
                                  batch + u" UPDATE ledgers BANK_M OVCOMP001"_s}));

    // The default comes first and the rest follow alphabetically; CASH and the other company's
    // bank are not listed.
    QStringList order;
    for (const auto& row : helper.getBankAccounts(kId))
        order << row.value(u"account_code"_s).toString();
    EXPECT_EQ(order, (QStringList{u"BANK_M"_s, u"BANK_A"_s, u"BANK_Z"_s}));

    // The default again: one row, for it alone, in a batch of its own.
    helper.setDefaultBankAccount(kId, u"BANK_M"_s);
    const QStringList second = logRows(*db);
    ASSERT_EQ(second.size(), 4);
    EXPECT_TRUE(second.back().endsWith(u" UPDATE ledgers BANK_M OVCOMP001"_s));
    EXPECT_NE(second.back().left(8), batch);

    // A failing log write takes the flag changes back with it.
    db->setFailureHook([](const QString& sql) {
        return sql.contains(u"INSERT INTO sync_log"_s) ? u"log full"_s : QString();
    });
    EXPECT_THROW(helper.setDefaultBankAccount(kId, u"BANK_A"_s), DataError);
    db->setFailureHook({});
    // Checking the first entry is enough: BANK_A sorts before BANK_M and would stand here had its
    // flag survived.
    EXPECT_EQ(defaults(*db).first(), u"OVCOMP001:BANK_M"_s);
    EXPECT_EQ(logRows(*db).size(), 4);
}

TEST(DefaultBankAccount, GetCompanyAnswersTheRowOrNothing) {
    CompanyTestEnv env;
    env.makeCompany(kId, kId, u"Sharma Traders"_s);
    DatabaseHelper& helper = DatabaseHelper::instance();
    helper.selectCompany(kId);
    EXPECT_EQ(helper.getCompany(kId)->value(u"name"_s).toString(), u"Sharma Traders"_s);
    EXPECT_EQ(helper.getCompany(u"OVCOMP002"_s), std::nullopt);

    // getCompany() does not pass a read error on: it prints it and answers nothing, just as for a
    // missing company.
    helper.database()->setFailureHook([](const QString& sql) {
        return sql.contains(u"FROM companies"_s) ? u"unreadable"_s : QString();
    });
    test::DebugCapture debug;
    EXPECT_EQ(helper.getCompany(kId), std::nullopt);
    EXPECT_TRUE(debug.has(u"Error fetching company: unreadable"_s));
    // The helper is shared by the whole process, so the hook is not left on its database.
    helper.database()->setFailureHook({});
}
