// A sale bill state handed its books, preferences and drive, with nothing of the process set
// up: no selected company, no process-wide preferences or drive. What a user keys is saved
// into the books it was handed, its number moves in its own preferences and its drive alone is
// asked for the backup.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>

#include "fakes/books_fixture.h"
#include "fakes/fake_channels.h"
#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sample_company.h"
#include "fakes/temp_dir.h"
#include "fakes/utf8_text.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "services/accounts/account_master_store.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/voucher_config_prefs.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "vouchers/purchase/purchase_state.h"
#include "vouchers/sale/sale_bill_state.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

DesktopItemLine line(double qty, double rate, double gst, const char* hsn) {
    DesktopItemLine l;
    l.name = s("Item ") + s(hsn);
    l.hsn = s(hsn);
    l.unit = s("PCS");
    l.gstRate = gst;
    l.quantity = qty;
    l.rate = rate;
    return l;
}

TEST(SaleBillHanded, SavesIntoTheBooksItIsHandedWithNothingOfTheProcessSetUp) {
    // The process's data root is an empty folder that must stay empty.
    const TempDataRoot processRoot;
    Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    const std::shared_ptr<SqliteDatabase> db =
        DatabaseHelper::instance().openDatabase(own.filePath(s("company.db")));
    OwnSources sources(db, own.filePath(s("preferences.db")));
    // The company as its set-up leaves it: a GSTIN of Punjab; a customer of Punjab.
    sources.prefs.setString(kCo + s("_name"), s("Orvanta Traders"));
    sources.prefs.setString(kCo + s("_state"), s("Punjab"));
    sources.prefs.setString(kCo + s("_gstin"), s("03AAACO1234A1Z5"));
    LedgerAccount party;
    party.companyId = kCo;
    party.name = s("Sharma Stores");
    party.groupCode = s("GRP_SUNDRY_DEBTORS");
    party.gstin = s("03BBBCP5678B1Z2");
    party.state = s("Punjab");
    AccountMasterStore::save(*db, party);
    std::vector<InvoicePrintRecord> printed;
    InvoicePdfGenerator::setSink([&](const InvoicePrintRecord& r) { printed.push_back(r); });

    RecordingVoucherDialogs dialogs;
    SaleBillScreenState state(sources.sources(), kCo, dialogs);
    state._loadCompanyProfile();
    QCoro::waitFor(state._loadDbMasterData());
    state._loadInvoiceNumber();
    const QString number = state._invoiceNoController;
    EXPECT_EQ(number, s("OV/Sales/1001"));
    state.setPartyName(s("Sharma"));
    const auto search = state.partySearch();
    ASSERT_EQ(search.matches.size(), 1u);
    state._selectParty(state._parties.at(std::size_t(search.matches.front())));
    // 6 x 100 at 18% and 4 x 100 at 5%, within the state: 600 + 108 and 400 + 20.
    state._onGridChanged({line(6, 100, 18, "1001"), line(4, 100, 5, "1002")});
    QCoro::waitFor(state._saveInvoiceToDatabase());
    InvoicePdfGenerator::setSink({});
    Clock::reset();

    ASSERT_FALSE(state.notices.empty());
    EXPECT_EQ(state.notices.back().text, AppStrings::of(s("sale_saved")));
    EXPECT_EQ(sources.books.units, 1);
    EXPECT_EQ(sources.books.lastCompany, kCo);
    const auto rows = db->query(s("SELECT id, invoice_no, account_code, taxable_amount, "
                                  "cgst_total, sgst_total, igst_total, grand_total "
                                  "FROM invoice_master WHERE company_id = ?"),
                                {kCo});
    ASSERT_EQ(rows.size(), 1u);
    const QVariantMap& bill = rows.front();
    EXPECT_EQ(bill.value(s("invoice_no")).toString(), number);
    const qint64 taxable = (6 * 100 + 4 * 100) * 100;
    const qint64 cgst = (54 + 10) * 100;
    const qint64 sgst = (54 + 10) * 100;
    EXPECT_EQ(money::toPaise(bill.value(s("taxable_amount")).toDouble()), taxable);
    EXPECT_EQ(money::toPaise(bill.value(s("cgst_total")).toDouble()), cgst);
    EXPECT_EQ(money::toPaise(bill.value(s("sgst_total")).toDouble()), sgst);
    EXPECT_EQ(money::toPaise(bill.value(s("igst_total")).toDouble()), 0);
    EXPECT_EQ(money::toPaise(bill.value(s("grand_total")).toDouble()), taxable + cgst + sgst);
    EXPECT_EQ(db->scalar(s("SELECT COUNT(*) FROM invoice_item_entries WHERE invoice_id = ?"),
                         {bill.value(s("id"))})
                  ->toLongLong(),
              2);
    // The backup is asked of the drive it was handed, once; the next number is in its own
    // preferences; the bill was printed.
    EXPECT_EQ(sources.syncs.requests, QStringList{kCo});
    EXPECT_EQ(sources.prefs.getInt(VoucherConfigPrefs::key(kCo, s("sales_starting_number"))),
              std::optional<qint64>(1002));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed.front().invoiceNo, number);
    // Nothing of the process was used: no company selected or open, no file under its root.
    EXPECT_TRUE(DatabaseHelper::instance().selectedCompany().isEmpty());
    EXPECT_FALSE(DatabaseHelper::instance().isCompanyOpen(kCo));
    QStringList written;
    for (QDirIterator it(processRoot.path(), QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        written << it.next();
    EXPECT_EQ(written, QStringList());
}

// Whether the challan scan is offered is decided from the preferences the state was handed: a
// key an earlier version left there counts and moves into the credential store.
TEST(SaleBillHanded, TheScanLooksForAnEarlierKeyInItsOwnPreferences) {
    const TempDataRoot processRoot;
    FakeChannels channels;
    std::map<std::string, std::string> kept;
    channels.fakeSecureStore(kept);
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    const std::shared_ptr<SqliteDatabase> db =
        DatabaseHelper::instance().openDatabase(own.filePath(s("company.db")));
    OwnSources sources(db, own.filePath(s("preferences.db")));
    sources.prefs.setString(s("ai_api_key_claude"), s("sk-older"));

    RecordingVoucherDialogs dialogs;
    SaleBillScreenState state(sources.sources(), kCo, dialogs);
    QCoro::waitFor(state._checkAiActive());
    EXPECT_TRUE(state.scan()._isAiActive);
    EXPECT_EQ(kept["ai_api_key_anthropic"], "sk-older");
    EXPECT_FALSE(sources.prefs.contains(s("ai_api_key_claude")));
}

// Whether a TDS payable ledger is offered as a charge account is decided by a TAN in the
// preferences the bill was handed, not by the open company's flag of the process.
TEST(SaleBillHanded, TdsChargeAccountsFollowTheTanOfItsOwnPreferences) {
    const TempDataRoot processRoot;
    struct Case {
        const char* tan;
        bool processFlag;
        bool offered;
    };
    for (const Case& c : {Case{"LDHO01234A", false, true}, Case{"", true, false},
                          Case{"   ", true, false}, Case{nullptr, false, false}}) {
        SCOPED_TRACE(c.tan ? c.tan : "no TAN");
        QTemporaryDir own;
        ASSERT_TRUE(own.isValid());
        const std::shared_ptr<SqliteDatabase> db =
            DatabaseHelper::instance().openDatabase(own.filePath(s("company.db")));
        OwnSources sources(db, own.filePath(s("preferences.db")));
        if (c.tan) sources.prefs.setString(kCo + s("_tan"), s(c.tan));
        Books books(*db, kCo, false);
        books.ledger(s("ACC_TDS_RENT"), s("TDS on Rent"), s("GRP_DUTIES_TAXES"));
        books.ledger(s("ACC_FREIGHT"), s("Freight"), s("GRP_INDIRECT_EXPENSES"));
        isTdsApplicableNotifier().setValue(c.processFlag);
        const auto codes = [](const std::vector<QVariantMap>& accounts) {
            QStringList out;
            for (const QVariantMap& a : accounts) out << a.value(s("account_code")).toString();
            return out;
        };
        const QStringList expected = c.offered ? QStringList{s("ACC_FREIGHT"), s("ACC_TDS_RENT")}
                                               : QStringList{s("ACC_FREIGHT")};

        RecordingVoucherDialogs dialogs;
        SaleBillScreenState sale(sources.sources(), kCo, dialogs);
        QCoro::waitFor(sale._loadDbMasterData());
        QStringList saleCodes = codes(sale._chargeAccounts);
        saleCodes.sort();
        EXPECT_EQ(saleCodes, expected);
        PurchaseScreenState purchase(sources.sources(), kCo, dialogs);
        purchase._loadDbMasterData();
        QStringList purchaseCodes = codes(purchase._chargeAccounts);
        purchaseCodes.sort();
        EXPECT_EQ(purchaseCodes, expected);
        resetAppNotifiersForTests();
    }
}

}  // namespace
