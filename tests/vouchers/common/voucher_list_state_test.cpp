/*
 * Stores vouchers in a test company's database and checks what VoucherListState makes of them for
 * a voucher list. The fixture writes rows through Books, or with direct SQL where a test needs a
 * special column value, and load() then reads one voucher type into a fresh state. Tests look at
 * the result on two levels: entries(), the flat list as loaded, and groups(), which holds indices
 * into that list under month headings and follows the chosen series filter. Rows must be written
 * before load(), because the state shows what the database held at that moment.
 */
#include <gtest/gtest.h>

#include "fakes/books_fixture.h"
#include "fakes/debug_capture.h"
#include "fakes/sample_company.h"
#include "fakes/utf8_text.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/prefs/preference_store.h"
#include "services/vouchers/bills/bill_series_store.h"
#include "vouchers/common/list/voucher_list_state.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Sets just the id and the name; the remaining fields keep the defaults of BillSeries.
BillSeries series(const char* id, const char* name) {
    BillSeries b;
    b.id = QString::fromUtf8(id);
    b.name = QString::fromUtf8(name);
    return b;
}

using orvanta::test::kCo;

class VoucherList : public ::testing::Test {
  protected:
    // CUST, CASH and BANK get ledgers here. Tests use codes such as GONE and RENT without adding
    // them, to see how a voucher is listed when its account has no ledger.
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kCo, false);
        books_->ledger(s("CUST"), s("Customer One"), s("GRP_SUNDRY_DEBTORS"));
        books_->ledger(s("CASH"), s("Cash"), s("GRP_CASH_IN_HAND"));
        books_->ledger(s("BANK"), s("Bank"), s("GRP_BANK_ACCOUNTS"));
    }
    // loading() is already false when load() returns, so callers can read the entries at once
    // without running an event loop.
    VoucherListState load(const char* type) {
        VoucherListState state;
        state.load(*db_, kCo, s(type));
        EXPECT_FALSE(state.loading());
        return state;
    }
    // Stores a bill for CUST and returns its row id. The type comes last, so a purchase without a
    // series has to pass nullptr for the series first.
    qint64 sale(const char* no, const char* date, double grand, const char* series = nullptr,
                const char* type = "SALE") {
        const qint64 id = books_->bill(
            {.type = s(type), .no = s(no), .date = s(date), .party = s("CUST"), .grand = grand});
        // The series of a bill lives inside a JSON column: "S2" is stored as {"seriesId":"S2"}.
        // The id is joined in without escaping, so it must contain no quote or backslash. Without
        // a series the column stays as Books wrote it.
        if (series)
            db_->execute(s("UPDATE invoice_master SET company_snapshot_json = ? WHERE id = ?"),
                         QVariantList{QString(s("{\"seriesId\":\"") + s(series) + s("\"}")), id});
        return id;
    }
    // A group holds positions in st.entries(), not the entries themselves, so the group must come
    // from the same state it is read against.
    static QStringList numbers(const VoucherListState& st, const VoucherListState::Group& g) {
        QStringList out;
        for (int i : g.entries) out << st.entries()[static_cast<size_t>(i)].voucherNo;
        return out;
    }

    // Members are destroyed in reverse order, so env_ comes first to outlast the database and the
    // books.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

}  // namespace

// Months run from newest to oldest, and the bill without a date falls into a last group with an
// empty heading.
TEST_F(VoucherList, BillsNewestFirstUnderMonthsWithoutCancelledOnes) {
    sale("S1", "2024-05-02", 100);  // an earlier financial year still lists
    sale("S2", "2025-04-15", 1234.5);
    sale("S3", "2025-04-15", 10);
    sale("S4", "2025-06-01", 10);
    books_->bill({.no = s("SX"), .date = s("2025-06-02"), .party = s("CUST"), .cancelled = true});
    books_->bill({.no = s("OTHER"), .date = s("2025-06-02"), .party = s("GONE")});
    sale("", "", 0);
    sale("P1", "2025-06-03", 5, nullptr, "PURCHASE");

    const VoucherListState st = load("SALE");
    // Eight bills are stored; the cancelled SX and the purchase P1 drop out, which leaves six.
    ASSERT_EQ(st.entries().size(), 6u);
    EXPECT_FALSE(st.hasChips());
    const auto groups = st.groups(AppLanguage::english);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].heading, s("June 2025"));
    EXPECT_EQ(numbers(st, groups[0]), QStringList({s("OTHER"), s("S4")}));
    EXPECT_EQ(groups[1].heading, s("April 2025"));
    EXPECT_EQ(numbers(st, groups[1]), QStringList({s("S3"), s("S2")}));  // one date: newest first
    EXPECT_EQ(groups[2].heading, s("May 2024"));
    EXPECT_EQ(groups[3].heading, QString());  // the empty date
    // S2 is the second entry of April, because S3 has the same date and was stored later.
    const VoucherListEntry& s2 = st.entries()[static_cast<size_t>(groups[1].entries[1])];
    EXPECT_EQ(s2.partyName, s("Customer One"));
    // The half is rounded up: 1234.5 becomes 1235, where rounding to the even number would give
    // 1234.
    EXPECT_EQ(VoucherListState::amountText(s2.amount), s("₹1235"));
    EXPECT_EQ(st.entries()[0].partyName, QString());  // its account is gone

    EXPECT_TRUE(load("FIXED_ASSET").entries().empty());
}

// A heading needs a numeric year and a month from 1 to 12; the day may be absent, as in 2025-12.
// Text that does not fit, such as month 13 or a year alone, comes back unchanged.
TEST_F(VoucherList, MonthHeadings) {
    struct Case {
        const char* date;
        AppLanguage language;
        const char* heading;
    };
    for (const Case& c :
         {Case{"2025-04-15", AppLanguage::english, "April 2025"},
          Case{"2025-04-15", AppLanguage::hindi, "अप्रैल 2025"},
          Case{"2025-04-15", AppLanguage::punjabi, "ਅਪ੍ਰੈਲ 2025"},
          Case{"2025-12", AppLanguage::english, "December 2025"},
          Case{"2025-13-01", AppLanguage::english, "2025-13-01"},
          Case{"2025", AppLanguage::english, "2025"},
          Case{"x-04-01", AppLanguage::english, "x-04-01"}, Case{"", AppLanguage::english, ""}}) {
        EXPECT_EQ(VoucherListState::monthHeaderFor(s(c.date), c.language), s(c.heading)) << c.date;
    }
    EXPECT_EQ(VoucherListState::amountText(0), s("₹0"));
    // -0.4 rounds to zero and must not appear as a negative zero.
    EXPECT_EQ(VoucherListState::amountText(-0.4), s("₹0"));
    EXPECT_EQ(VoucherListState::amountText(99.5), s("₹100"));
}

TEST_F(VoucherList, SeriesChipsFilterSaleBillsAndCreditNotes) {
    BillSeriesStore::save(kCo, series("S2", "Shop Two"));
    BillSeriesStore::save(kCo, series("S3", "Shop Three"));
    // The label of the main company's chip is read from the preference named after the company id
    // plus "_name".
    PreferenceStore::instance().setString(kCo + s("_name"), s("Main Co"));
    sale("A", "2025-05-01", 1);
    sale("B", "2025-05-02", 1, "S2");
    sale("C", "2025-05-03", 1, "S9");  // a series that was deleted
    sale("CN", "2025-05-04", 1, "S2", "CREDIT_NOTE");
    sale("PB", "2025-05-04", 1, "S2", "PURCHASE");

    VoucherListState st = load("SALE");
    ASSERT_TRUE(st.hasChips());
    const auto chips = st.chips();
    // All, the main company and the two saved series make four. S9 is named by a bill but was
    // never saved, so it gets no chip.
    ASSERT_EQ(chips.size(), 4u);
    EXPECT_EQ(chips[0].label, s("All"));
    // No value means no filter, while an empty string is a real filter that selects bills without
    // a series.
    EXPECT_FALSE(chips[0].filter.has_value());
    EXPECT_EQ(chips[1].label, s("Main Co"));
    EXPECT_EQ(chips[1].filter, QString());
    EXPECT_EQ(chips[2].label, s("Shop Two"));
    EXPECT_EQ(chips[3].filter, s("S3"));

    // Holds st by reference and groups it again on each call, so it follows the filter set just
    // before.
    auto shown = [&st] {
        QStringList out;
        for (const auto& g : st.groups(AppLanguage::english)) out << numbers(st, g);
        return out;
    };
    EXPECT_EQ(shown(), QStringList({s("C"), s("B"), s("A")}));
    // setFilter() tells whether the filter changed; a new state already has none.
    EXPECT_FALSE(st.setFilter(std::nullopt));
    EXPECT_TRUE(st.setFilter(QString()));
    // C is missing here: its deleted series does not turn it into a bill of the main company, so
    // it shows under All alone.
    EXPECT_EQ(shown(), QStringList{s("A")});
    EXPECT_TRUE(st.setFilter(s("S2")));
    EXPECT_EQ(shown(), QStringList{s("B")});
    EXPECT_TRUE(st.setFilter(s("S3")));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(st.entries().empty());  // the chips and an empty list, not "No vouchers"

    const VoucherListState notes = load("CREDIT_NOTE");
    EXPECT_TRUE(notes.hasChips());
    EXPECT_EQ(notes.entries()[0].seriesId, s("S2"));
    // PB does carry S2 in its JSON, yet purchases offer no chips.
    EXPECT_FALSE(load("PURCHASE").hasChips());
}

TEST_F(VoucherList, PaymentsContrasAndJournals) {
    books_->payment({.type = s("RECEIPT"),
                     .no = s("R1"),
                     .date = s("2025-05-01"),
                     .party = s("CUST"),
                     .total = 500});
    books_->payment({.no = s("PY1"), .date = s("2025-05-01"), .party = s("CUST"), .total = 9});
    books_->contra(s("C1"), s("2025-05-02"), s("BANK"), s("GONE"), 300);
    // The last argument stores C2 as cancelled, so the contra list below holds C1 alone.
    books_->contra(s("C2"), s("2025-05-03"), s("BANK"), s("CASH"), 300, true);
    books_->journal({.no = s("J1"),
                     .date = s("2025-05-03"),
                     .narration = s("Rent"),
                     .lines = {{s("RENT"), s("DEBIT"), 600},
                               {s("TDS"), s("DEBIT"), 0.5},
                               {s("CASH"), s("CREDIT"), 600.5}}});
    books_->journal(
        {.no = s("J2"), .date = s("2025-05-04"), .lines = {{s("CASH"), s("CREDIT"), 10}}});

    const VoucherListState receipts = load("RECEIPT");
    ASSERT_EQ(receipts.entries().size(), 1u);
    EXPECT_EQ(receipts.entries()[0].partyName, s("Customer One"));
    EXPECT_EQ(receipts.entries()[0].amount, 500.0);

    const VoucherListState contras = load("CONTRA");
    ASSERT_EQ(contras.entries().size(), 1u);
    // GONE has no ledger, so nothing follows the arrow.
    EXPECT_EQ(contras.entries()[0].partyName, s("Bank → "));

    const VoucherListState journals = load("JOURNAL");
    ASSERT_EQ(journals.entries().size(), 2u);
    EXPECT_EQ(journals.entries()[0].voucherNo, s("J2"));
    EXPECT_EQ(journals.entries()[0].partyName, QString());  // no narration
    // The amount of a journal is the sum of its debits: J2 has one credit of 10 and gives 0, while
    // J1 gives 600 + 0.5 = 600.5.
    EXPECT_EQ(VoucherListState::amountText(journals.entries()[0].amount), s("₹0"));
    EXPECT_EQ(journals.entries()[1].partyName, s("Rent"));
    EXPECT_EQ(journals.entries()[1].amount, 600.5);
}

TEST_F(VoucherList, AFailingQueryLeavesNoEntriesAndWritesTheDebugLine) {
    sale("A", "2025-05-01", 1);
    db_->execute(s("DROP TABLE invoice_master"));
    // Must exist before load(), or the debug line would be written before anything captures it.
    DebugCapture debug;
    const VoucherListState st = load("SALE");
    EXPECT_TRUE(st.entries().empty());
    EXPECT_TRUE(debug.has(s("Error loading voucher list (SALE): ")));
}

// The text is cut-off JSON that cannot be parsed; the bill must still be listed, with an empty
// series id.
TEST_F(VoucherList, ABadSnapshotGivesNoSeriesWithoutFailingTheLoad) {
    BillSeriesStore::save(kCo, series("S2", "Shop Two"));
    const qint64 id = sale("A", "2025-05-01", 1);
    db_->execute(s("UPDATE invoice_master SET company_snapshot_json = '{not json' WHERE id = ?"),
                 QVariantList{id});
    const VoucherListState st = load("SALE");
    ASSERT_EQ(st.entries().size(), 1u);
    EXPECT_EQ(st.entries()[0].seriesId, QString());
}
