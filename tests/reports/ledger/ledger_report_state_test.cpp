// The ledger report's state and its account picker: the dates by the clock, the refusals of
// "View Ledger", the name in the interface language, and the picker's search.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "fakes/books_fixture.h"
#include "fakes/report_books.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "reports/ledger/ledger_report_state.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "utils/clock.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kLrsCo = s("OVCOMP001");

// Builds a ledger by hand under the keys the state and the picker read. There are names in English
// and Hindi but none in Punjabi, which the fallback checks below rely on.
QVariantMap lrsLedger(const char* code, const char* en, const char* hi, const char* group) {
    return {{s("account_code"), s(code)}, {s("name_en"), s(en)}, {s("name_hi"), s(hi)},
            {s("group_code"), s(group)}};
}

class LedgerReportStateTest : public ::testing::Test {
  protected:
    // The fixed clock and the chosen language outlive a test, so both are put back here. Otherwise
    // the next test would start with this one's date or language.
    void TearDown() override {
        Clock::reset();
        AppLanguageNotifier::resetForTests();
    }
    DbTestEnv env_;
};

}  // namespace

TEST_F(LedgerReportStateTest, DatesStartAtTheFinancialYearOfToday) {
    struct Case {
        QDate today;
        const char* from;
        const char* to;
    };
    // The financial year begins on 1 April: 15 February 2026 still belongs to the year begun in
    // April 2025, while 1 April 2026 opens a new one, so From and To fall on the same day.
    for (const Case& c : {Case{{2026, 2, 15}, "01/04/2025", "15/02/2026"},
                          Case{{2026, 4, 1}, "01/04/2026", "01/04/2026"}}) {
        // The clock has to be fixed before the state is built, as the state takes its first dates
        // from it.
        Clock::setFixed(QDateTime(c.today, QTime(9, 0)));
        LedgerReportState state(processReportSources(), kLrsCo);
        EXPECT_EQ(state.fromDate().toString(s("dd/MM/yyyy")), s(c.from));
        EXPECT_EQ(state.toDate().toString(s("dd/MM/yyyy")), s(c.to));
        EXPECT_FALSE(state.skipOpening());
    }
}

TEST_F(LedgerReportStateTest, ViewLedgerRefusesUntilTheChoiceIsWhole) {
    Clock::setFixed(QDateTime(QDate(2026, 2, 15), QTime(9, 0)));
    LedgerReportState state(processReportSources(), kLrsCo);
    // No account, whatever the dates.
    EXPECT_EQ(state.viewChoice().refusalKey, s("ledger_select_account_first"));
    // From now lies past To, which is 15 February by the clock, yet the missing account is still
    // the refusal given: it is checked ahead of the dates.
    state.setFromDate(QDate(2026, 3, 1));
    EXPECT_EQ(state.viewChoice().refusalKey, s("ledger_select_account_first"));
    state.choose(lrsLedger("ACC_CASH", "Cash", "नकद", "GRP_CASH"));
    // From past To, until it moves back.
    EXPECT_EQ(state.viewChoice().refusalKey, s("ledger_from_before_to"));
    // From equal to To is accepted, giving a ledger of one day.
    state.setFromDate(QDate(2026, 2, 15));
    LedgerReportState::ViewChoice one = state.viewChoice();
    EXPECT_TRUE(one.refusalKey.isEmpty());
    EXPECT_EQ(one.fromIso, s("2026-02-15"));
    EXPECT_EQ(one.toIso, s("2026-02-15"));
    EXPECT_EQ(one.accountCode, s("ACC_CASH"));
    EXPECT_EQ(one.accountName, s("Cash"));
    // A dismissed picker keeps the choice.
    state.choose(std::nullopt);
    EXPECT_EQ(state.viewChoice().accountCode, s("ACC_CASH"));
    state.setSkipOpening(true);
    EXPECT_TRUE(state.viewChoice().skipOpening);
    // The account is not chosen again: its name is looked up on each viewChoice(), so it follows a
    // change of language.
    appLanguageNotifier().setValue(AppLanguage::hindi);
    EXPECT_EQ(state.viewChoice().accountName, s("नकद"));
    // The ledger has no Punjabi name, so the English one is shown.
    appLanguageNotifier().setValue(AppLanguage::punjabi);
    EXPECT_EQ(state.viewChoice().accountName, s("Cash"));
}

TEST_F(LedgerReportStateTest, ThePickerSearchesTheShownNamesInTheLoadedOrder) {
    const std::vector<QVariantMap> ledgers{
        lrsLedger("ACC_CASH", "Cash", "नकद", "GRP_CASH"),
        lrsLedger("P1", "Petty cash", "छोटी नकदी", "GRP_CASH"),
        lrsLedger("P2", "Ramesh", "रमेश", "GRP_SUNDRY_DEBTORS"),
        lrsLedger("P3", "cashew Stores", "काजू", "GRP_SUNDRY_CREDITORS")};
    AccountPickerState english(ledgers, AppLanguage::english);
    // shown() gives positions in the loaded list, not the ledgers themselves.
    EXPECT_EQ(english.shown(), (std::vector<size_t>{0, 1, 2, 3}));
    english.setSearch(s("CASH"));
    // Case is ignored and the text may stand anywhere in the name, so "Petty cash" and "cashew
    // Stores" match as well as "Cash".
    EXPECT_EQ(english.shown(), (std::vector<size_t>{0, 1, 3}));
    english.setSearch(s(" cash"));
    EXPECT_EQ(english.shown(), (std::vector<size_t>{1})) << "the leading blank is kept";
    // The position is that in the loaded list: the search shows one ledger, and it still goes by
    // 1, not 0.
    EXPECT_EQ(english.groupOf(1), s("GRP_CASH"));

    AccountPickerState hindi(ledgers, AppLanguage::hindi);
    EXPECT_EQ(hindi.nameOf(0), s("नकद"));
    hindi.setSearch(s("नकद"));
    // "छोटी नकदी" contains the searched word, so it matches too.
    EXPECT_EQ(hindi.shown(), (std::vector<size_t>{0, 1}));
    hindi.setSearch(s("cash"));
    // The English names are not searched while the Hindi ones are shown.
    EXPECT_TRUE(hindi.shown().empty());
    AccountPickerState punjabi(ledgers, AppLanguage::punjabi);
    EXPECT_EQ(punjabi.nameOf(2), s("Ramesh"));
}

TEST_F(LedgerReportStateTest, TheLedgersLoadInEnglishOrderAndAFailureOpensNothing) {
    DatabaseHelper::instance().selectCompany(kLrsCo);
    auto db = DatabaseHelper::instance().database();
    Books books(*db, kLrsCo);
    // Zed is added before Aaa, so rows returned in the order of adding would fail the check below.
    books.ledger(s("ZED"), s("Zed"), s("GRP_SUNDRY_DEBTORS"));
    books.ledger(s("AAA"), s("Aaa"), s("GRP_SUNDRY_DEBTORS"));
    LedgerReportState state(processReportSources(), kLrsCo);
    const auto rows = QCoro::waitFor(state.loadLedgers());
    ASSERT_TRUE(rows.has_value());
    // Two ledgers were added here, so a third must come with the company itself.
    ASSERT_GE(rows->size(), 3u);
    for (size_t i = 1; i < rows->size(); ++i)
        EXPECT_LE((*rows)[i - 1].value(s("name_en")).toString(),
                  (*rows)[i].value(s("name_en")).toString());
    EXPECT_TRUE(state.notice().isEmpty());

    // Makes statements that read from ledgers fail with this text, while others get no error.
    db->setFailureHook([](const QString& sql) {
        return sql.contains(s("FROM ledgers")) ? s("database disk image is malformed") : QString();
    });
    const auto failed = QCoro::waitFor(state.loadLedgers());
    // Taken off before the checks so that later statements on this database run normally again.
    db->setFailureHook({});
    // A failed load gives no value at all, which keeps it apart from an empty list, and the
    // database's own text reaches the notice.
    EXPECT_FALSE(failed.has_value());
    EXPECT_TRUE(state.notice().contains(s("malformed")));
}
