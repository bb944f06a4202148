// The highest number of a series in the books: the prefix followed by one to eighteen digits
// of the kind of voucher and company asked about, whatever other series, suffixes or kinds the
// books hold beside it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "fakes/books_fixture.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/vouchers/voucher_series_number.h"

using namespace orvanta;
using namespace orvanta::test;

TEST(VoucherSeriesNumbers, HighestOfTheSeriesAlone) {
    DbTestEnv env;
    DatabaseHelper::instance().selectCompany(kCo);
    const std::shared_ptr<SqliteDatabase> db = DatabaseHelper::instance().database();
    Books books(*db, kCo, /*seed=*/false);
    const QString other = s("OVCOMP002");
    const auto bill = [&](const char* type, const char* no, const QString& company = kCo) {
        Books(*db, company, false)
            .bill({.type = s(type), .no = s(no), .date = s("2025-05-01"), .party = s("P")});
    };
    for (const char* no :
         {"OV/Sales/007", "OV/Sales/0099", "OV/Sales/12A", "OV/Sales/X/5000", "OV/Sales/",
          "OV/Sales/1234567890123456789", "OV/Sales/:9", "OV/Sales/9 ", "42"})
        bill("SALE", no);
    bill("SALE", "OV/Sales/5000", other);
    bill("CREDIT_NOTE", "OV/CrNote/999999999999999999");
    bill("CREDIT_NOTE", "OV/CrNote/5");
    bill("DEBIT_NOTE", "क्र/12");
    bill("DEBIT_NOTE", "क्र/9");
    for (const char* no : {"JV-1042", "JV-0999", "JV-10A", "JVX-5000"})
        books.journal({.no = s(no), .date = s("2025-05-01")});
    books.contra(s("CV/3"), s("2025-05-01"), s("BANK"), s("CASH"), 10);
    books.contra(s("CV/10"), s("2025-05-01"), s("BANK"), s("CASH"), 10);

    using B = VoucherSeriesNumber::Books;
    struct Case {
        B books;
        QString company;
        const char* prefix;
        std::optional<qint64> highest;
    };
    const Case cases[] = {
        // Leading zeros count by value; a suffix, another series' longer prefix, no digits,
        // nineteen digits and a character past "9" do not count.
        {B::sales, kCo, "OV/Sales/", 99},
        {B::sales, kCo, "OV/Sales/X/", 5000},
        {B::sales, other, "OV/Sales/", 5000},
        {B::sales, kCo, "", 42},
        {B::creditNotes, kCo, "OV/CrNote/", 999999999999999999},
        {B::sales, kCo, "OV/CrNote/", std::nullopt},
        {B::debitNotes, kCo, "क्र/", 12},
        {B::journals, kCo, "JV-", 1042},
        {B::journals, other, "JV-", std::nullopt},
        {B::contras, kCo, "CV/", 10},
        {B::contras, kCo, "NONE/", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + " of " + c.company.toStdString());
        EXPECT_EQ(VoucherSeriesNumber::highestInBooks(*db, c.books, c.company, s(c.prefix)),
                  c.highest);
    }
}

// A save reads its series' highest number again before its commit: on a series of thousands of
// bills that read takes the top of each length, not every number of the series.
TEST(VoucherSeriesNumbers, TheHighestIsReadFromTheTopOfTheSeries) {
    DbTestEnv env;
    DatabaseHelper::instance().selectCompany(kCo);
    const std::shared_ptr<SqliteDatabase> db = DatabaseHelper::instance().database();
    Books books(*db, kCo, /*seed=*/false);
    const auto bill = [&](const QString& no) {
        books.bill({.type = s("CREDIT_NOTE"), .no = no, .date = s("2025-05-01"), .party = s("P")});
    };
    for (int n = 1; n <= 300; ++n) bill(s("CR/") + QString::number(n));
    // Leading zeros and a suffix above the highest, by text and by length.
    for (const char* no : {"CR/0000000007", "CR/0999", "CR/99A", "CR/9"}) bill(s(no));
    int rows = 0;
    sqlite3_trace_v2(
        db->handle(), SQLITE_TRACE_ROW,
        [](unsigned, void* ctx, void*, void*) {
            ++*static_cast<int*>(ctx);
            return 0;
        },
        &rows);
    const std::optional<qint64> highest = VoucherSeriesNumber::highestInBooks(
        *db, VoucherSeriesNumber::Books::creditNotes, kCo, s("CR/"));
    sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);
    EXPECT_EQ(highest, 999);
    EXPECT_LT(rows, 10);  // a few seeks, not the 304 numbers of the series
}
