// TDS as the purchase and journal saves take it: on the value without the GST shown apart,
// within the job-work limits of one bill and of the year, purchases and journals of a job worker
// sharing one total; each automatic TDS line naming its section, base and party, and the
// quarterly TDS report and its file reading them back.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtWidgets/QApplication>

#include <qcoro/qcorotask.h>

#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/fake_channels.h"
#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "reports/tds/tds_excel_exporter.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/master_data/tds_master_service.h"
#include "services/prefs/preference_store.h"
#include "services/tax/tds/tds_report_helper.h"
#include "services/vouchers/voucher_db_helper.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "vouchers/common/grids/desktop_item_grid_state.h"
#include "vouchers/journal/journal_voucher_screen.h"
#include "vouchers/purchase/purchase_state.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kTdsCo = s("OVCOMP001");

DcLine d(const char* code, double amount) {
    return DcLine{s("D"), s(code), QString(), amount, QString()};
}
DcLine c(const char* code, double amount) {
    return DcLine{s("C"), s(code), QString(), amount, QString()};
}

// One automatic TDS credit as stored.
struct TdsLine {
    double tds;
    QString section;
    double base;
    bool operator==(const TdsLine&) const = default;
};
void PrintTo(const TdsLine& l, std::ostream* os) {
    *os << l.tds << " " << l.section.toStdString() << " on " << l.base;
}

class TdsOnBills : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                                    s("/assets/data/final_sme_tds_master_2025.csv"),
                                env_.dataFile(s("final_sme_tds_master_2025.csv"))));
        TdsMasterService::resetForTests();
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        fakes_.fakeAll({"window_control"});
        DatabaseHelper::instance().selectCompany(kTdsCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kTdsCo);
        PreferenceStore::instance().setString(kTdsCo + s("_gstin"), s("03AAACO1234A1Z5"));
        PreferenceStore::instance().setString(kTdsCo + s("_tan"), s("LDHO01234A"));
        party("MEHTA", "Mehta Associates", "GRP_SUNDRY_CREDITORS", "ABCPS9876Q");
        isTdsApplicableNotifier().setValue(true);
        isTdsDynamicNotifier().setValue(true);
        nav_.push(new QWidget());
        nav_.resize(1100, 900);
        nav_.show();
        QApplication::setActiveWindow(&nav_);
    }
    void TearDown() override {
        nav_.popToFirst();
        settle();
        db_.reset();
        resetAppNotifiersForTests();
        TdsMasterService::resetForTests();
        DriveSyncService::resetForTests();
        Clock::reset();
    }
    static void settle() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    void party(const char* code, const char* name, const char* group, const char* pan) {
        books_->ledger(s(code), s(name), s(group));
        db_->execute(s("UPDATE ledgers SET pan_no = ?, gstin = ? WHERE company_id = ? AND "
                       "account_code = ?"),
                     {s(pan), QString(s("03") + s(pan) + s("1Z5")), kTdsCo, s(code)});
    }

    // A purchase from `supplier` of one line worth `taxable` with 18 % GST, saved as a user
    // saves it on the bill's own day (a bill's month locks after the 11th of the next one).
    void purchase(const char* supplier, const char* billNo, const QDate& date, double taxable) {
        Clock::setFixed(QDateTime(date, QTime(18, 0)));
        PurchaseScreenState st(test::processSources(), kTdsCo, *dialogs_);
        st._loadCompanyProfile();
        st._loadDbMasterData();
        st.setInvoiceDate(date);
        st._supplierBillNoController = s(billNo);
        for (const QVariantMap& p : st._parties)
            if (p.value(s("account_code")).toString() == s(supplier)) st._selectParty(p);
        ASSERT_EQ(st.supplier()._partyAccountCode, s(supplier));
        st._onGridChanged({DesktopItemLine{s("Stitching"), s("9988"), 18, s("PCS"), 1, taxable,
                                           QString(), true}});
        QCoro::waitFor(st._savePurchaseVoucher());
        ASSERT_EQ(count("SELECT COUNT(*) FROM invoice_master WHERE invoice_no = ?", {s(billNo)}), 1)
            << st.notices.join(s(" | ")).toStdString();
    }
    // A journal bill of `party` with the GST shown apart: Dr `expense` value, Dr CGST and SGST
    // 9 % each, Cr the party for the whole. The banner it showed before the save.
    QStringList journal(const char* partyCode, const char* billNo, const QDate& date, double value,
                        const char* expense = "ACC_JOB_WORK_CHARGES") {
        const double half = money::fromPaise(money::toPaise(value) * 9 / 100);
        return journalOf({d(expense, value), d("ACC_CGST_INPUT", half), d("ACC_SGST_INPUT", half),
                          c(partyCode, value + 2 * half)},
                         billNo, date);
    }
    QStringList journalOf(std::vector<DcLine> lines, const char* billNo, const QDate& date) {
        auto* screen = new JournalVoucherScreen(test::processSources(), kTdsCo, s("add"),
                                                std::nullopt, nullptr, dialogs_);
        closed_ = nav_.pushAndWait(screen);
        settle();
        screen->state().setVoucherDate(date);
        screen->state()._onGridChanged(lines);
        const auto banner = screen->state()._buildTdsBanner();
        screen->state()._partyBillNoController = s(billNo);
        const int before = count("SELECT COUNT(*) FROM journal_master");
        QCoro::waitFor(screen->state()._save());
        settle();
        EXPECT_GT(count("SELECT COUNT(*) FROM journal_master"), before)
            << dialogs_->messages.join(s(" | ")).toStdString();
        nav_.popToFirst();
        settle();
        return banner ? banner->lines : QStringList{};
    }
    // The automatic TDS credits taken for `partyCode`, oldest first.
    std::vector<TdsLine> tdsLines(const char* partyCode) {
        std::vector<TdsLine> out;
        for (const QVariantMap& r : db_->query(
                 s("SELECT e.amount, e.tds_section_code, e.tds_base_amount FROM journal_entries e "
                   "JOIN journal_master m ON m.id = e.journal_id WHERE e.entry_type = 'CREDIT' "
                   "AND e.tds_party_code = ? ORDER BY m.voucher_date, e.id"),
                 {s(partyCode)}))
            out.push_back({r.value(s("amount")).toDouble(),
                           r.value(s("tds_section_code")).toString(),
                           r.value(s("tds_base_amount")).toDouble()});
        return out;
    }
    int count(const char* sql, QVariantList args = {}) {
        return db_->scalar(s(sql), args)->toInt();
    }
    // The quarterly report's row of `partyName` under the TDS account `ledgerName`: per month
    // base and TDS, then the totals; and the same row of its file.
    std::vector<double> reportRow(const char* ledgerName, const char* partyName) {
        for (const TdsReportSection& section : TdsReportHelper::build(*db_, kTdsCo, {2025, 1})) {
            if (section.ledgerName != s(ledgerName)) continue;
            for (const TdsReportPartyRow& p : section.parties)
                if (p.partyName == s(partyName))
                    return {p.amounts[0], p.tds[0], p.amounts[1],    p.tds[1],
                            p.amounts[2], p.tds[2], p.totalAmount(), p.totalTds()};
        }
        return {};
    }
    QStringList fileRow(const char* partyName) {
        const auto rows = TdsExcelExporter::buildRows(
            s("Orvanta Traders"), {2025, 1}, TdsReportHelper::build(*db_, kTdsCo, {2025, 1}));
        for (const QStringList& row : rows)
            if (row.size() > 2 && row[1] == s(partyName).toUpper()) return row.mid(3);
        return {};
    }

    DbTestEnv env_;
    FakeChannels fakes_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<RecordingVoucherDialogs> dialogs_ = std::make_shared<RecordingVoucherDialogs>();
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    NavigatorStack nav_;
    QCoro::Task<QVariant> closed_;
};

}  // namespace

// The GST a bill shows apart is no part of the base: a professional's journal of 60,000 with
// 10,800 of GST is taxed on 60,000, a job worker's purchase of 40,000 with 7,200 on 40,000; so
// too a journal whose TDS was entered by hand, as the report counts it.
TEST_F(TdsOnBills, TheBaseLeavesOutTheGstShownApart) {
    const QStringList banner =
        journal("MEHTA", "MA/77", QDate(2025, 6, 20), 60000, "ACC_LEGAL_PROFESSIONAL");
    EXPECT_EQ(banner, QStringList{s("1027 194J(b) Fees for professional services @ 10% on "
                                    "₹60000.00 = ₹6000.00")});
    EXPECT_EQ(tdsLines("MEHTA"), (std::vector<TdsLine>{{6000, s("1027"), 60000}}));

    party("BHARAT", "Bharat Job Works", "GRP_JOB_WORKER", "AAFCB5678K");
    purchase("BHARAT", "BJW/12", QDate(2025, 5, 10), 40000);
    EXPECT_EQ(tdsLines("BHARAT"), (std::vector<TdsLine>{{800, s("1024"), 40000}}));
    const auto bill = db_->query(s("SELECT taxable_amount, grand_total FROM invoice_master"));
    ASSERT_EQ(bill.size(), 1u);
    EXPECT_EQ(bill[0].value(s("grand_total")).toDouble(), 47200);

    party("KAPOOR", "Kapoor & Co", "GRP_SUNDRY_CREDITORS", "ABCPK1234Q");
    journalOf({d("ACC_LEGAL_PROFESSIONAL", 60000), d("ACC_CGST_INPUT", 5400),
               d("ACC_SGST_INPUT", 5400), c("KAPOOR", 64800), c("ACC_TDS_PROF_TECH_FEES", 6000)},
              "K/1", QDate(2025, 4, 15));

    EXPECT_EQ(reportRow("TDS on Professional & Technical Fees", "Mehta Associates"),
              (std::vector<double>{0, 0, 0, 0, 60000, 6000, 60000, 6000}));
    EXPECT_EQ(reportRow("TDS on Professional & Technical Fees", "Kapoor & Co"),
              (std::vector<double>{60000, 6000, 0, 0, 0, 0, 60000, 6000}));
    EXPECT_EQ(reportRow("TDS on Job Work", "Bharat Job Works"),
              (std::vector<double>{0, 0, 40000, 800, 0, 0, 40000, 800}));
    EXPECT_EQ(fileRow("Mehta Associates"), QStringList({s("0"), s("0"), s("0"), s("0"), s("60000"),
                                                        s("6000"), s("60000"), s("6000")}));
    EXPECT_EQ(fileRow("Bharat Job Works"), QStringList({s("0"), s("0"), s("40000"), s("800"),
                                                        s("0"), s("0"), s("40000"), s("800")}));
}

// A job worker (PAN of a company: 2 %) with nothing earlier in the year: 20,000, 25,000 and
// exactly 30,000 are not taxed; 31,000 takes the year to 1,06,000, past 1,00,000, and is taxed
// on all of it (not on itself alone, though it is above the single-bill limit too); the next
// bill is taxed on itself. The same as purchases, as journals and as a mix of the two.
TEST_F(TdsOnBills, AJobWorkersBillsWithinTheLimitsOfOneBillAndOfTheYear) {
    const struct Bill {
        QDate date;
        double value;
    } bills[] = {{QDate(2025, 4, 5), 20000},
                 {QDate(2025, 4, 15), 25000},
                 {QDate(2025, 5, 5), 30000},
                 {QDate(2025, 5, 20), 31000},
                 {QDate(2025, 6, 10), 5000}};
    const std::vector<TdsLine> taxed{{2120, s("1024"), 106000}, {100, s("1024"), 5000}};
    const struct Case {
        const char* code;
        const char* name;
        const char* kinds;  // P purchase, J journal, one per bill
    } cases[] = {{"JWP", "Purchases Only", "PPPPP"},
                 {"JWJ", "Journals Only", "JJJJJ"},
                 {"JWM", "Mixed Works", "PJPJP"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        party(k.code, k.name, "GRP_JOB_WORKER", "AAFCB5678K");
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const QByteArray no = QByteArray(k.code) + '/' + QByteArray::number(i + 1);
            if (k.kinds[i] == 'P')
                purchase(k.code, no.constData(), bills[i].date, bills[i].value);
            else
                journal(k.code, no.constData(), bills[i].date, bills[i].value);
            const size_t expected = i < 3 ? 0 : size_t(i - 2);
            EXPECT_EQ(tdsLines(k.code),
                      std::vector<TdsLine>(taxed.begin(), taxed.begin() + long(expected)));
        }
        EXPECT_EQ(reportRow("TDS on Job Work", k.name),
                  (std::vector<double>{0, 0, 106000, 2120, 5000, 100, 111000, 2220}));
        EXPECT_EQ(fileRow(k.name), QStringList({s("0"), s("0"), s("106000"), s("2120"), s("5000"),
                                                s("100"), s("111000"), s("2220")}));
    }
}

// A job worker without a PAN (20 %): three bills of 30,000 stay untaxed, and the small bill that
// takes the year past 1,00,000 carries TDS above its own value. It is left with nothing due, the
// rest stands on account, and the three earlier bills keep their whole due.
TEST_F(TdsOnBills, ACatchUpAboveTheCrossingBillLeavesItAtNothingDue) {
    party("NOPAN", "Nopan Weavers", "GRP_JOB_WORKER", "");
    for (int i = 0; i < 3; ++i) {
        const QByteArray no = "NW/" + QByteArray::number(i + 1);
        purchase("NOPAN", no.constData(), QDate(2025, 4, 5 + i), 30000);
    }
    purchase("NOPAN", "NW/4", QDate(2025, 4, 20), 10100);
    EXPECT_EQ(tdsLines("NOPAN"), (std::vector<TdsLine>{{20020, s("1024"), 100100}}));
    QHash<QString, double> due;
    for (const QVariantMap& item :
         VoucherDbHelper::getBillWiseItems(s("NOPAN"), kTdsCo, s("PAYMENT"), s("2025-06-30")))
        due.insert(item.value(s("ref_no")).toString(), item.value(s("balance_due")).toDouble());
    EXPECT_EQ(due.value(s("NW/4"), -1), 0);
    for (const char* no : {"NW/1", "NW/2", "NW/3"}) EXPECT_EQ(due.value(s(no), -1), 35400) << no;
    // The party's books: four bills of 1,18,118 less the TDS of 20,020.
    const double balance =
        db_->scalar(s("SELECT (SELECT SUM(grand_total) FROM invoice_master WHERE account_code = "
                      "'NOPAN') - "
                      "(SELECT SUM(amount) FROM journal_entries WHERE account_code = 'NOPAN' AND "
                      "entry_type = 'DEBIT')"))
            ->toDouble();
    EXPECT_EQ(balance, 118118 - 20020);
}
