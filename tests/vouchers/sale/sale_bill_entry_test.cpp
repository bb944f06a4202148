// The sale bill's state beyond its figures and save: the start-up loads on a company file, the
// party field, the charge rows, a saved bill loaded for viewing and printed again, copy and
// paste, and the masters opened in place (answered by a fake).
#include <gtest/gtest.h>

#include <chrono>

#include <qcoro/qcorotimer.h>

#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "vouchers/sale/sale_bill_state.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace std::chrono_literals;

namespace {

// Drives SaleBillScreenState without any widget, on a temporary company file seeded with three
// parties, a freight ledger and one item. A test starts a state, waits for its loads, then calls
// the methods the screen would call and reads the party, the figures and the charge rows. Saved
// bills are put straight into the tables by the store helpers and opened in view mode, so loading,
// reprint and copy are tested apart from the save. Dialogs, masters and the printer are replaced
// by recorders, and what the fixture sets globally is put back in TearDown.
const QString kSaleEntryCo = s("OVCOMP001");

// The name is made from the HSN, so "1001" gives "Item 1001", the same name the stored bills below
// use. Fields not set here keep their defaults.
DesktopItemLine entryLine(double qty, double rate, double gst, const char* hsn) {
    DesktopItemLine l;
    l.name = s("Item ") + s(hsn);
    l.hsn = s(hsn);
    l.unit = s("PCS");
    l.gstRate = gst;
    l.quantity = qty;
    l.rate = rate;
    return l;
}

// Masters that answer as scripted and record what they were opened with.
class FakeMasters : public SaleBillMasters {
  public:
    // The first part tells whether the master saved, the second the saved name, which may be
    // missing even after a save.
    Outcome answer;
    std::function<void()> beforeAnswer;  // e.g. the row the master "saved"
    QStringList opened;                  // "account:<initial>:<code>", "item:<initial>:<name>"

    // Records the call, runs the hook and then answers without suspending. The hook's database
    // change is therefore in place before the state goes on and reloads.
    QCoro::Task<Outcome> openAccount(QString, QString initialName,
                                     std::optional<QString> accountCode) override {
        // A missing code is written as empty text, so a new account with no initial name reads
        // "account::".
        opened << s("account:") + initialName + QLatin1Char(':') + accountCode.value_or(QString());
        if (beforeAnswer) beforeAnswer();
        co_return answer;
    }
    QCoro::Task<Outcome> openItem(QString, QString initialName,
                                  std::optional<QString> itemName) override {
        opened << s("item:") + initialName + QLatin1Char(':') + itemName.value_or(QString());
        if (beforeAnswer) beforeAnswer();
        co_return answer;
    }
};

class SaleBillEntry : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAppNotifiersForTests();
        Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        DatabaseHelper::instance().selectCompany(kSaleEntryCo);
        db_ = DatabaseHelper::instance().database();
        // Bills sent to print land in printed_ instead. The callback holds this fixture, so
        // TearDown must replace it before the fixture is gone.
        InvoicePdfGenerator::setSink(
            [this](const InvoicePrintRecord& r) { printed_.push_back(r); });
        prefs().setString(kSaleEntryCo + s("_name"), s("Orvanta Traders"));
        prefs().setString(kSaleEntryCo + s("_gstin"), s("03AAACO1234A1Z5"));
        prefs().setString(kSaleEntryCo + s("_pan"), s("AAACO1234A"));
        // A group of the user's own below the creditors. Gamma Carriers sits in it and is a party
        // only if the load follows the parent group.
        db_->execute(s("INSERT OR REPLACE INTO account_groups (company_id, group_code, name_en, "
                       "name_hi, nature, under_group_code) VALUES (?, 'GRP_USR_TRANSPORT', "
                       "'Transporters', 'Transporters', 'LIABILITY', 'GRP_SUNDRY_CREDITORS')"),
                     {kSaleEntryCo});
        // The company is in state 03. Alpha has a GSTIN of 03 and so is intra-state, Beta one of
        // 07 and so is inter-state, and Gamma has none. X_FREIGHT is an expense ledger and must
        // not be taken for a party.
        ledger("P_ALPHA", "Alpha Traders", "GRP_SUNDRY_DEBTORS", "03AAAPA1111A1Z1");
        ledger("P_GAMMA", "Gamma Carriers", "GRP_USR_TRANSPORT", "");
        ledger("P_BETA", "Beta Supplies", "GRP_SUNDRY_CREDITORS", "07BBBPB2222B1Z2");
        ledger("X_FREIGHT", "Cartage Inward", "GRP_INDIRECT_EXPENSE", "");
        db_->execute(
            s("UPDATE ledgers SET address = '12 Mall Rd', city = 'Ludhiana', state = "
              "'Punjab', pincode = '141001', payment_terms_days = 30 WHERE "
              "account_code = 'P_ALPHA'"));
        db_->execute(
            s("UPDATE ledgers SET state = 'Delhi', pincode = '110001' WHERE "
              "account_code = 'P_BETA'"));
        db_->execute(s("INSERT INTO items (company_id, item_name, hsn_code, gst_rate, unit, "
                       "selling_price) VALUES (?, 'Bolt', '7318', 18, 'PCS', 5)"),
                     {kSaleEntryCo});
    }
    void TearDown() override {
        InvoicePdfGenerator::setSink({});
        Clock::reset();
        resetAppNotifiersForTests();
    }

    static PreferenceStore& prefs() { return PreferenceStore::instance(); }

    // Replaces a ledger that has the same key. A replaced row loses the address, state and terms
    // set by a separate UPDATE, because these columns are not in the list.
    void ledger(const char* code, const char* name, const char* group, const char* gstin) {
        db_->execute(s("INSERT OR REPLACE INTO ledgers (company_id, account_code, name_en, "
                       "name_hi, group_code, gstin) VALUES (?, ?, ?, ?, ?, ?)"),
                     {kSaleEntryCo, s(code), s(name), s(name), s(group), s(gstin)});
    }

    // Start-up as the screen runs it, then every load awaited to its end (the state must
    // outlive them). `beforeWaiting` runs once they are started.
    void startUp(SaleBillScreenState& state, const std::function<void()>& beforeWaiting = {}) {
        // Keeps the tasks the state hands out, because dropping them would leave nothing to wait
        // for.
        std::vector<QCoro::Task<void>> tasks;
        state.start([&tasks](QCoro::Task<void> task) { tasks.push_back(std::move(task)); });
        // Runs between the start of the loads and the wait for them, which is how a test closes
        // the screen while they are under way.
        if (beforeWaiting) beforeWaiting();
        for (QCoro::Task<void>& task : tasks) QCoro::waitFor(std::move(task));
    }

    std::vector<QString> names(const std::vector<QVariantMap>& rows) {
        std::vector<QString> out;
        for (const QVariantMap& r : rows) out.push_back(r.value(s("name_en")).toString());
        return out;
    }
    // The reference points into the state's own list and holds until that list is loaded again. An
    // unknown code fails the test and gives the first party, so the list must not be empty.
    const QVariantMap& party(SaleBillScreenState& state, const char* code) {
        for (const QVariantMap& p : state._parties)
            if (p.value(s("account_code")).toString() == s(code)) return p;
        ADD_FAILURE() << "no party " << code;
        return state._parties.front();
    }

    // A saved bill as the save writes it; returns its id.
    qint64 storeBill(const QVariantMap& columns) {
        // The model supplies a value for its columns, and the caller names just those that matter
        // to the test.
        InvoiceModel model;
        model.companyId = kSaleEntryCo;
        model.invoiceNo = s("OV/Sales/1001");
        model.invoiceDate = s("2025-04-05");
        model.accountCode = s("P_ALPHA");
        model.companyStateCode = s("03");
        model.customerStateCode = s("03");
        RowMap row = model.toMap();
        // Without an id in the row, SQLite assigns one, which is returned at the end.
        row.remove(s("id"));
        // insert() replaces a value already under that key, so the caller's columns win over the
        // defaults above.
        for (auto it = columns.begin(); it != columns.end(); ++it) row.insert(it.key(), it.value());
        const QStringList names = row.keys();
        // keys() and values() of one map come in the same order, so each value meets its own
        // placeholder.
        const QVariantList values = row.values();
        db_->execute(s("INSERT INTO invoice_master (") + names.join(s(", ")) + s(") VALUES (") +
                         QStringList(names.size(), s("?")).join(s(", ")) + s(")"),
                     values);
        return db_->lastInsertRowId();
    }
    // The tax amounts are stored as given and not worked out from the rate, so the caller has to
    // keep them in step with it.
    void storeLine(qint64 id, const char* name, const char* hsn, double qty, double rate,
                   double gst, double cgst, double sgst, double igst) {
        db_->execute(s("INSERT INTO invoice_item_entries (invoice_id, item_name, hsn_cd, "
                       "uqc_code, quantity, rate, discount_amount, gst_rate, cgst_amount, "
                       "sgst_amount, igst_amount) VALUES (?, ?, ?, 'PCS', ?, ?, 0, ?, ?, ?, ?)"),
                     {id, s(name), s(hsn), qty, rate, gst, cgst, sgst, igst});
    }
    // The amount is stored with its sign, a discount as a negative one. The description is just
    // the code, so a readable name seen later must come from the ledger.
    void storeCharge(qint64 id, const char* code, double amount) {
        db_->execute(s("INSERT INTO invoice_extra_charges (invoice_id, account_code, "
                       "description, amount) VALUES (?, ?, ?, ?)"),
                     {id, s(code), s(code), amount});
    }
    // A charge row as a user keys it: the ledger picked from those offered, the amount typed.
    void keyCharge(SaleBillScreenState& state, int row, const char* code, const char* amount) {
        // A code that is not among the offered ledgers leaves the row's account as it was; the
        // amount is typed all the same.
        for (const QVariantMap& ledger : state._chargeAccounts)
            if (ledger.value(s("account_code")).toString() == s(code))
                state.chooseChargeAccount(row, ledger);
        state.setChargeAmount(row, s(amount));
    }

    // The loads have ended when this returns, so callers can check the state at once.
    std::unique_ptr<SaleBillScreenState> viewed(qint64 id) {
        auto state = std::make_unique<SaleBillScreenState>(test::processSources(), kSaleEntryCo,
                                                           dialogs_, s("view"), id);
        startUp(*state);
        return state;
    }

    // Declared first and so destroyed last, after the members that use the database.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    RecordingVoucherDialogs dialogs_;
    std::vector<InvoicePrintRecord> printed_;
};

}  // namespace

TEST_F(SaleBillEntry, StartUpReadsPartiesByNameAndEveryOtherLedgerButTdsPayablesAsCharges) {
    SaleBillScreenState state(test::processSources(), kSaleEntryCo, dialogs_);
    startUp(state);
    EXPECT_FALSE(state._isLoadingProfile);
    // Debtors, creditors and the user's group under the creditors, by name.
    EXPECT_EQ(names(state._parties),
              (std::vector<QString>{s("Alpha Traders"), s("Beta Supplies"), s("Gamma Carriers")}));
    // The one item is the Bolt that SetUp inserted.
    ASSERT_EQ(state._dbItems.size(), 1u);
    bool freight = false;
    // The list is checked by exclusion: no party, and no TDS ledger except the receivable one. The
    // freight ledger must be in it, so an empty list fails as well.
    for (const QVariantMap& c : state._chargeAccounts) {
        const QString code = c.value(s("account_code")).toString();
        EXPECT_FALSE(code.startsWith(s("P_"))) << code.toStdString();
        EXPECT_FALSE(code.startsWith(s("ACC_TDS_")) && code != s("ACC_TDS_RECEIVABLE"))
            << code.toStdString();
        freight = freight || code == s("X_FREIGHT");
    }
    EXPECT_TRUE(freight);
    EXPECT_FALSE(state._showItemDescription);
    EXPECT_TRUE(state.letterhead()._seriesList.empty());
    // The number offered in a company file that holds no bills yet.
    EXPECT_EQ(state._invoiceNoController, s("OV/Sales/1001"));

    // Closed before the loads arrive: nothing changes.
    SaleBillScreenState closed(test::processSources(), kSaleEntryCo, dialogs_);
    // The recorder's flag stands for a screen that is no longer shown. It is cleared after the
    // loads have started, so they finish but must not write into the state.
    startUp(closed, [this] { dialogs_.shown = false; });
    EXPECT_TRUE(closed._parties.empty());
    EXPECT_TRUE(closed._chargeAccounts.empty());
}

TEST_F(SaleBillEntry, PartyFieldListsMatchesAndChoosingFillsTheParty) {
    SaleBillScreenState state(test::processSources(), kSaleEntryCo, dialogs_);
    startUp(state);
    struct Case {
        const char* typed;
        std::vector<int> matches;
        bool list;
        bool missing;
    };
    // The matches are positions in the list by name: 0 Alpha, 1 Beta, 2 Gamma. "a" occurs in all
    // three names, and "ALP" shows that the case of letters does not matter. Only the exact name
    // closes the list: "alpha traders" in small letters still offers Alpha.
    const Case cases[] = {
        {"", {}, false, false},
        {"ALP", {0}, true, false},
        {"a", {0, 1, 2}, true, false},
        {"Alpha Traders", {}, false, false},  // typed in full: nothing, and no party chosen
        {"alpha traders", {0}, true, false},
        {"zzz", {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        state.setPartyName(s(c.typed));
        const auto search = state.partySearch();
        EXPECT_EQ(search.matches, c.matches);
        EXPECT_EQ(search.showList, c.list);
        EXPECT_EQ(search.showNotAvailable, c.missing);
        // Typing alone never chooses a party, not even with its full name; that takes
        // _selectParty().
        EXPECT_TRUE(state.party()._partyAccountCode.isEmpty());
    }

    state._selectParty(party(state, "P_ALPHA"));
    // Address, city and state are joined by commas, and the pincode follows after a hyphen.
    EXPECT_EQ(state.party()._partyAddressController, s("12 Mall Rd, Ludhiana, Punjab-141001"));
    EXPECT_EQ(state.party()._paymentTermsController, s("30"));
    EXPECT_EQ(state.party()._partyCity, s("Ludhiana"));
    // The pincode is trimmed, and its hyphen stays even when nothing stands before it.
    EXPECT_EQ(SaleBillScreenState::partyAddressLine({{s("pincode"), s(" 141001 ")}}), s("-141001"));
    // A party without terms after one with 30 empties them; without GSTIN its ledger state
    // gives the place of supply.
    state._selectParty(party(state, "P_GAMMA"));
    EXPECT_EQ(state.party()._paymentTermsController, QString());

    state._selectParty(party(state, "P_ALPHA"));
    // Changing the name of a chosen party keeps its account, so a bill can carry another spelling.
    // The snapshot takes the name as typed, not the ledger's.
    state.setPartyName(s("Alpha Traders (Ludhiana)"));
    EXPECT_EQ(state.party()._partyAccountCode, s("P_ALPHA"));
    EXPECT_TRUE(state.partySnapshotJson({}).contains(s("\"name\":\"Alpha Traders (Ludhiana)\"")));
}

TEST_F(SaleBillEntry, AnotherStatesPartyTurnsEveryLineToIgstAndItsLedgerStateGivesThePlace) {
    SaleBillScreenState state(test::processSources(), kSaleEntryCo, dialogs_);
    startUp(state);
    state._selectParty(party(state, "P_ALPHA"));
    // Entered while the party is still intra-state, so these two lines have to be taxed anew when
    // Beta is chosen.
    state._onGridChanged({entryLine(6, 100, 18, "1001"), entryLine(4, 100, 5, "2002")});
    ASSERT_FALSE(state.party()._isInterState);
    state._selectParty(party(state, "P_BETA"));
    EXPECT_TRUE(state.party()._isInterState);
    // Both lines must change, whatever their rate: a line left with CGST would mix the two kinds
    // of tax in one bill.
    for (const InvoiceItemModel& l : state.figures()._items) {
        EXPECT_GT(l.igstAmount, 0);
        EXPECT_EQ(l.cgstAmount, 0);
    }
    EXPECT_EQ(state.placeOfSupply(), s("Delhi (07)"));
    // A party without GSTIN: the state its ledger names (filled on choosing it).
    db_->execute(s("UPDATE ledgers SET state = 'Delhi' WHERE account_code = 'P_GAMMA'"));
    // The parties are held in memory, so the changed ledger is seen only after another load.
    QCoro::waitFor(state._loadDbMasterData());
    state._selectParty(party(state, "P_GAMMA"));
    EXPECT_EQ(state.party()._partyLedgerState, s("Delhi"));
    EXPECT_EQ(state.customerStateCode(), s("07"));
    EXPECT_EQ(state.placeOfSupply(), s("Delhi (07)"));
}

TEST_F(SaleBillEntry, ChargeRowsComeInPairsCountWhenSettledAndKeepTheirTextsOnRemoval) {
    SaleBillScreenState state(test::processSources(), kSaleEntryCo, dialogs_);
    startUp(state);
    state._addExtraChargeRows();
    ASSERT_EQ(state.figures()._extraChargeRows.size(), 2u);
    // Two empty rows count nothing.
    EXPECT_EQ(state.figures()._subtotal, 0);

    const QVariantMap freight{{s("account_code"), s("X_FREIGHT")},
                              {s("name_en"), s("Cartage Inward")}};
    // Matches inside the ledger names without regard to case; of the ledgers offered, one has
    // "cart" in its name.
    state.setChargeSearchText(0, s("cart"));
    EXPECT_EQ(state.chargeSuggestions(0).size(), 1u);
    state.chooseChargeAccount(0, freight);
    EXPECT_TRUE(state.chargeSuggestions(0).empty());
    struct Amount {
        const char* text;
        double subtotal;
    };
    // A charge counts in whole rupees: 12.5 becomes 13 and 12.4 becomes 12. Empty text and text
    // that is no number count as 0.
    for (const Amount& a : {Amount{"12.5", 13}, Amount{"12.4", 12}, Amount{"0", 0}, Amount{"", 0},
                            Amount{"abc", 0}}) {
        state.setChargeAmount(0, s(a.text));
        EXPECT_EQ(state.figures()._subtotal, a.subtotal) << a.text;
    }
    state.setChargeAmount(0, s("500"));
    state.chooseChargeAccount(
        1, {{s("account_code"), s("ACC_DISCOUNT_ALLOWED")}, {s("name_en"), s("Discount")}});
    state.setChargeAmount(1, s("100"));
    // The discount is typed as a positive 100 and its account makes it a deduction: 500 - 100 =
    // 400.
    EXPECT_EQ(state.figures()._subtotal, 400);
    EXPECT_TRUE(
        SaleBillScreenState::_isDiscountAccount(state.figures()._extraChargeRows[1].account));

    // Typing in a settled row: no account (no longer counted), the suggestions open again.
    state.setChargeSearchText(0, s("Cartage"));
    EXPECT_FALSE(state.figures()._extraChargeRows[0].account.has_value());
    // The 500 drops out with its account while the discount still counts, so the subtotal may go
    // below zero: 0 - 100 = -100.
    EXPECT_EQ(state.figures()._subtotal, -100);
    EXPECT_EQ(state.chargeSuggestions(0).size(), 1u);
    // Row 1 still has its account, so its list stays closed; each row keeps its own suggestions.
    EXPECT_TRUE(state.chargeSuggestions(1).empty());
    // This also takes the account off the discount row, so its 100 no longer counts in the last
    // sum of this test.
    state.setChargeSearchText(1, s("zzz"));
    EXPECT_TRUE(state.chargeSuggestions(1).empty());

    state._addExtraChargeRows();
    keyCharge(state, 2, "X_FREIGHT", "7");
    // Of four rows the second goes, and the one keyed as row 2 moves up to row 1 with its text. It
    // is the only one left with an account, so the subtotal is its 7.
    state._removeExtraChargeRow(1);
    ASSERT_EQ(state.figures()._extraChargeRows.size(), 3u);
    EXPECT_EQ(state.figures()._extraChargeRows[0].searchText, s("Cartage"));
    EXPECT_EQ(state.figures()._extraChargeRows[1].amountText, s("7"));
    EXPECT_EQ(state.figures()._subtotal, 7);
}

TEST_F(SaleBillEntry, ViewLoadShowsTheBillAsSavedAndItsFiguresAgain) {
    // Bill 3 of the worked bills: 600 @18 and 400 @5 with freight 100, intra-state.
    const qint64 id = storeBill(
        {{s("party_snapshot_json"),
          s(R"({"name":"Alpha Old Name","gstin":"03AAAPA1111A1Z1","address":"Old Road"})")},
         {s("company_snapshot_json"),
          s(R"({"name":"Series Letterhead","gstin":"03AAACO1234A1Z5",)"
            R"("bankDetails":{"bank_name":"PB"},"termsAndConditions":["T1"]})")},
         {s("eway_bill_no"), s("123456789012")},
         {s("eway_bill_date"), s("2025-04-06")}});
    // 600 at 18 % is 108 of tax, 54 on each side; the next line's 400 at 5 % is 20, 10 on each
    // side.
    storeLine(id, "Item 1001", "1001", 6, 100, 18, 54, 54, 0);
    storeLine(id, "Item 2002", "2002", 4, 100, 5, 10, 10, 0);
    storeCharge(id, "X_FREIGHT", 100);
    // Renamed after the bill was stored. The bill must go on showing the name in its snapshot,
    // "Alpha Old Name".
    db_->execute(s("UPDATE ledgers SET name_en = 'Alpha Renamed' WHERE account_code = 'P_ALPHA'"));

    auto state = viewed(id);
    EXPECT_FALSE(state->_isLoadingVoucher);
    EXPECT_EQ(state->party()._partyNameController, s("Alpha Old Name"));
    EXPECT_EQ(state->party()._partyAddressController, s("Old Road"));
    EXPECT_EQ(state->letterhead()._companyName, s("Series Letterhead"));
    EXPECT_EQ(state->letterhead()._brandOf, QString());      // the snapshot names no brand
    EXPECT_EQ(state->letterhead()._myPan, s("AAACO1234A"));  // today's, never the snapshot's
    EXPECT_EQ(state->letterhead()._companyTermsAndConditions, QStringList{s("T1")});
    EXPECT_EQ(state->_invoiceNoController, s("OV/Sales/1001"));
    EXPECT_EQ(state->_invoiceDate.date(), QDate(2025, 4, 5));
    // The date is also kept as the text that was stored, beside the parsed one.
    EXPECT_EQ(state->_savedInvoiceDate, s("2025-04-05"));
    EXPECT_EQ(state->eway()._ewayBillNoController, s("123456789012"));
    EXPECT_EQ(state->eway()._ewayBillDate, QDate(2025, 4, 6));
    ASSERT_EQ(state->figures()._extraChargeRows.size(), 1u);
    // The charge row gets its text from the ledger, since the stored description holds only the
    // code.
    EXPECT_EQ(state->figures()._extraChargeRows[0].searchText, s("Cartage Inward"));
    EXPECT_EQ(state->figures()._extraChargeRows[0].amountText, s("100.00"));
    EXPECT_EQ(state->_gridLinesFromItems().size(), 2u);
    EXPECT_EQ(state->figures()._subtotal, 1100);
    // The stored lines hold 54 + 10 = 64 on each side. The 71 shows that the tax is worked out
    // again with the freight included, not added up from the lines.
    EXPECT_EQ(state->figures()._totalCgst, 71);
    EXPECT_EQ(state->figures()._totalSgst, 71);
    EXPECT_EQ(state->figures()._totalIgst, 0);
    // 1100 + 71 + 71 = 1242.
    EXPECT_EQ(state->figures()._grandTotal, 1242);
}

TEST_F(SaleBillEntry, ViewLoadFallsBackToTheLedgerAndKeepsWhatCannotBeRead) {
    // No snapshot (or one that is no object): the ledger as it is now.
    const qint64 plain =
        storeBill({{s("party_snapshot_json"), s("[1]")}, {s("invoice_date"), s("05/04/2025")}});
    storeLine(plain, "Item 1001", "1001", 1, 1000, 18, 90, 90, 0);
    // A discount is stored as a negative charge. On loading it becomes a positive text on a
    // discount account, which is deducted again: 1000 - 250 = 750.
    storeCharge(plain, "ACC_DISCOUNT_ALLOWED", -250);
    auto state = viewed(plain);
    EXPECT_EQ(state->party()._partyNameController, s("Alpha Traders"));
    EXPECT_EQ(state->partyGstin(), s("03AAAPA1111A1Z1"));
    EXPECT_EQ(state->party()._partyPincodeController, s("141001"));
    // With no usable snapshot the address is put together from the ledger's columns, as it is when
    // the party is chosen by hand.
    EXPECT_EQ(state->party()._partyAddressController, s("12 Mall Rd, Ludhiana, Punjab-141001"));
    EXPECT_EQ(state->_invoiceDate.date(), QDate(2025, 4, 20));  // unreadable: today stays
    ASSERT_EQ(state->figures()._extraChargeRows.size(), 1u);
    EXPECT_EQ(state->figures()._extraChargeRows[0].amountText, s("250.00"));
    EXPECT_TRUE(
        SaleBillScreenState::_isDiscountAccount(state->figures()._extraChargeRows[0].account));
    EXPECT_EQ(state->figures()._subtotal, 750);

    // An IGST bill to an unregistered party of another state shows IGST only.
    const qint64 igst = storeBill({{s("account_code"), s("P_GAMMA")},
                                   {s("customer_state_code"), s("07")},
                                   {s("invoice_no"), s("OV/Sales/1002")}});
    // Gamma has neither a GSTIN nor a state in its ledger here. The bill's own state code 07
    // against the company's 03 is what makes it inter-state.
    storeLine(igst, "Item 1001", "1001", 1, 1000, 18, 0, 0, 180);
    auto inter = viewed(igst);
    EXPECT_TRUE(inter->party()._isInterState);
    EXPECT_EQ(inter->figures()._totalIgst, 180);
    EXPECT_EQ(inter->figures()._totalCgst, 0);
    EXPECT_EQ(inter->placeOfSupply(), s("Delhi (07)"));

    // An unknown id: the empty read-only form.
    auto none = viewed(9999);
    // The loading flag must fall even when no bill is found, or the form would seem to load for
    // ever. The number stays empty too: a view never takes a new one.
    EXPECT_FALSE(none->_isLoadingVoucher);
    EXPECT_TRUE(none->_invoiceNoController.isEmpty());
    EXPECT_TRUE(none->figures()._items.empty());
}

TEST_F(SaleBillEntry, ReprintGivesOneRecordPerPressWithTodaysPanAndThePlaceOfSupply) {
    const qint64 id =
        storeBill({{s("account_code"), s("P_BETA")}, {s("customer_state_code"), s("07")}});
    storeLine(id, "Item 1001", "1001", 1, 1000, 18, 0, 0, 180);
    storeCharge(id, "X_FREIGHT", 50);
    auto state = viewed(id);
    // Two presses, one after the other, must give two records, so the first may leave nothing
    // behind that blocks the second. The flag checked at the end must be down again.
    QCoro::waitFor(state->_reprintSaleInvoice());
    QCoro::waitFor(state->_reprintSaleInvoice());
    ASSERT_EQ(printed_.size(), 2u);
    for (const InvoicePrintRecord& r : printed_) {
        EXPECT_EQ(r.voucherType, s("SALE"));
        EXPECT_EQ(r.companyPan, s("AAACO1234A"));
        EXPECT_EQ(r.placeOfSupply, s("Delhi (07)"));
        // Stored as 2025-04-05 and printed day first, without leading zeros.
        EXPECT_EQ(r.invoiceDate, s("5/4/2025"));
        EXPECT_TRUE(r.shippingSameAsBilling);
        // The stored bill has no separate shipping address, challan or credit days, so these stay
        // empty and nothing is put in their place.
        EXPECT_TRUE(r.shippingName.isEmpty());
        EXPECT_TRUE(r.challanNo.isEmpty());
        EXPECT_TRUE(r.creditDays.isEmpty());
        ASSERT_EQ(r.extraCharges.size(), 1u);
        EXPECT_EQ(r.extraCharges[0].accountCode, s("X_FREIGHT"));
        // The printed text is the ledger's name, though the row was stored with the code as its
        // description.
        EXPECT_EQ(r.extraCharges[0].description, s("Cartage Inward"));
        EXPECT_EQ(r.extraCharges[0].amount, 50);
    }
    EXPECT_FALSE(state->_isReprinting);
}

TEST_F(SaleBillEntry, CopyOfAViewedBillPastesPartyLinesAndChargesIntoANewOne) {
    const qint64 id =
        storeBill({{s("account_code"), s("P_BETA")}, {s("customer_state_code"), s("07")}});
    // HSN, rate and GST differ on purpose from the Bolt master (7318, 5 and 18 %), so the line
    // carries values of its own into the copy.
    storeLine(id, "Bolt", "9999", 3, 7, 12, 0, 0, 3);
    storeCharge(id, "X_FREIGHT", 50);
    auto viewedBill = viewed(id);
    // Row 0 is the charge loaded with the bill, so the new pair takes places 1 and 2.
    viewedBill->_addExtraChargeRows();
    // An amount of blanks counts as empty and keeps the row out of the copy, although its account
    // is chosen.
    keyCharge(*viewedBill, 1, "X_FREIGHT", "  ");
    keyCharge(*viewedBill, 2, "X_FREIGHT", "abc");
    const VoucherCopy copy = viewedBill->_copyVoucher();
    EXPECT_EQ(copy.voucherType, s("SALE"));
    EXPECT_FALSE(copy.isEmpty());
    // The empty amount stays behind, the non-number goes along.
    EXPECT_EQ(copy.extraCharges, (std::vector<std::pair<QString, QString>>{
                                     {s("X_FREIGHT"), s("50.00")}, {s("X_FREIGHT"), s("abc")}}));

    SaleBillScreenState target(test::processSources(), kSaleEntryCo, dialogs_);
    startUp(target);
    // Two empty rows are there before the paste. Finding two afterwards, with the copied texts,
    // shows that the paste replaces the rows and does not add to them.
    target._addExtraChargeRows();
    const QString number = target._invoiceNoController;
    const QDateTime date = target._invoiceDate;
    // The paste must raise this by exactly one, which tells the grid to build itself again from
    // the pending lines.
    const int version = target.scan()._gridVersion;
    target._pasteVoucher(copy);
    EXPECT_EQ(target.party()._partyAccountCode, s("P_BETA"));
    EXPECT_EQ(target.party()._partyNameController, s("Beta Supplies"));
    EXPECT_TRUE(target.party()._isInterState);
    ASSERT_EQ(target.figures()._extraChargeRows.size(), 2u);
    EXPECT_EQ(target.figures()._extraChargeRows[0].searchText, s("Cartage Inward"));
    EXPECT_EQ(target.figures()._subtotal, 50);  // "abc" does not count
    EXPECT_EQ(target.scan()._gridVersion, version + 1);
    ASSERT_EQ(target.scan()._pendingGridLines.size(), 1u);
    EXPECT_FALSE(
        target.scan()._pendingGridLines[0].valuesFixed);  // the grid relinks it to the master
    EXPECT_EQ(target.scan()._pendingGridLines[0].quantity, 3);
    // The new bill keeps its own number and date; taking over the copied number would give two
    // bills the same one.
    EXPECT_EQ(target._invoiceNoController, number);
    EXPECT_EQ(target._invoiceDate, date);

    // A party no longer among the parties stays as it was; no charges clears every row.
    VoucherCopy other = copy;
    // A ledger that exists but is not a party, so looking the code up among the parties finds
    // nothing.
    other.partyCode = s("X_FREIGHT");
    other.extraCharges.clear();
    target._pasteVoucher(other);
    EXPECT_EQ(target.party()._partyAccountCode, s("P_BETA"));
    EXPECT_TRUE(target.figures()._extraChargeRows.empty());

    // Charges without a line make no copy.
    SaleBillScreenState chargesOnly(test::processSources(), kSaleEntryCo, dialogs_);
    startUp(chargesOnly);
    chargesOnly._addExtraChargeRows();
    keyCharge(chargesOnly, 0, "X_FREIGHT", "10");
    // The items decide whether a copy is empty: a settled charge of 10 is not enough.
    EXPECT_TRUE(chargesOnly._copyVoucher().isEmpty());
}

TEST_F(SaleBillEntry, MastersInPlaceOpenWithTheRightNameAndPickWhatWasSaved) {
    SaleBillScreenState state(test::processSources(), kSaleEntryCo, dialogs_);
    FakeMasters masters;
    // Set before the start-up, so the state has the fake from the beginning.
    state.masters = &masters;
    startUp(state);

    // The typed name exists in other letters: an empty form; the party saved under another
    // name is the one chosen.
    state.setPartyName(s("alpha traders"));
    masters.answer = {true, s("delta stores")};
    // The ledger appears only while the master is open, so the state has to reload its parties
    // before it can choose the new one. The answer's "delta stores" finds "Delta Stores", so that
    // search ignores case.
    masters.beforeAnswer = [this] { ledger("P_DELTA", "Delta Stores", "GRP_SUNDRY_DEBTORS", ""); };
    QCoro::waitFor(state._promptAddNewParty());
    state.setPartyName(s("Zed"));
    masters.beforeAnswer = nullptr;
    // Closed without saving. "Zed" matches no party, so this time the form does open with the
    // typed name.
    masters.answer = {false, std::nullopt};
    QCoro::waitFor(state._promptAddNewParty());
    EXPECT_EQ(masters.opened, (QStringList{s("account::"), s("account:Zed:")}));
    // Delta from the first call stays chosen: neither typing "Zed" nor the closed master takes the
    // account away.
    EXPECT_EQ(state.party()._partyAccountCode, s("P_DELTA"));
    EXPECT_EQ(state.party()._partyNameController, s("Zed"));  // the closed master changed nothing

    // Modify without a chosen party does nothing; with one it reloads and refills it.
    SaleBillScreenState fresh(test::processSources(), kSaleEntryCo, dialogs_);
    fresh.masters = &masters;
    QCoro::waitFor(fresh._modifyParty());
    // Still the two calls from above: no master was opened.
    EXPECT_EQ(masters.opened.size(), 2);
    // Saved, but with no name told. The party then has to be found again by the code it already
    // had.
    masters.answer = {true, std::nullopt};
    masters.beforeAnswer = [this] {
        db_->execute(
            s("UPDATE ledgers SET gstin = '07DDDPD4444D1Z4' WHERE account_code = "
              "'P_DELTA'"));
    };
    QCoro::waitFor(state._modifyParty());
    // To modify, the code is passed and the initial name stays empty; adding does the reverse.
    EXPECT_EQ(masters.opened.last(), s("account::P_DELTA"));
    EXPECT_EQ(state.partyGstin(), s("07DDDPD4444D1Z4"));

    // Items: the saved name comes back (the modified one keeps its own when none is told);
    // closing without saving gives none.
    masters.beforeAnswer = [this] {
        // Changes the master row while it is open, so the new HSN below can come only from a
        // reload of the items.
        db_->execute(
            s("UPDATE items SET hsn_code = '7319', gst_rate = 12 WHERE item_name = "
              "'Bolt'"));
    };
    EXPECT_EQ(QCoro::waitFor(state._modifyItem(s("Bolt"))), s("Bolt"));
    EXPECT_EQ(masters.opened.last(), s("item::Bolt"));
    EXPECT_EQ(state._dbItems.front().value(s("hsn_code")).toString(), s("7319"));
    masters.answer = {true, s("Nut")};
    // The typed beginning goes to the form as its initial name. "Nut" is never put in the items
    // table here: the name returned is the one the master told.
    EXPECT_EQ(QCoro::waitFor(state._promptAddNewItem(s("nu"))), s("Nut"));
    EXPECT_EQ(masters.opened.last(), s("item:nu:"));
    // A name is given here, but the flag says nothing was saved, so the name must be ignored.
    masters.answer = {false, s("Nut")};
    EXPECT_EQ(QCoro::waitFor(state._promptAddNewItem()), std::nullopt);
}

TEST(SaleBillTexts, AmountsAndPickerRange) {
    EXPECT_EQ(SaleBillScreenState::amountText(100.5), QStringLiteral("₹100.50"));
    // Two decimals always, and no separators between the thousands.
    EXPECT_EQ(SaleBillScreenState::amountText(123456.0), QStringLiteral("₹123456.00"));
    // The grand total is shown in whole rupees, with a half rounded up: 100.50 gives 101 and
    // 100.49 gives 100.
    EXPECT_EQ(SaleBillScreenState::grandTotalText(100.5), QStringLiteral("₹101"));
    EXPECT_EQ(SaleBillScreenState::grandTotalText(100.49), QStringLiteral("₹100"));
    const QDate today(2027, 6, 1);
    // The range ends five years after today, but not before 1 January 2030: from 1 January 2024
    // five years would give 2029, and the end is still 2030.
    EXPECT_EQ(SaleBillScreenState::datePickerRange(today).second, QDate(2032, 6, 1));
    EXPECT_EQ(SaleBillScreenState::datePickerRange(QDate(2024, 1, 1)).second, QDate(2030, 1, 1));
    // The start date is held inside the range: 2019 moves up to its first day, 1 January 2020,
    // 2040 moves down to its last, 1 June 2032, and a date within it is left alone.
    EXPECT_EQ(SaleBillScreenState::datePickerStart(QDate(2019, 5, 5), today), QDate(2020, 1, 1));
    EXPECT_EQ(SaleBillScreenState::datePickerStart(QDate(2040, 5, 5), today), QDate(2032, 6, 1));
    EXPECT_EQ(SaleBillScreenState::datePickerStart(QDate(2026, 5, 5), today), QDate(2026, 5, 5));
}
