/*
 * Keys a random but repeatable run of vouchers into a company's books through the program's own
 * screen states, and records what was typed, what the screen answered and which row came of it.
 * For each day key() fixes the clock, then seeds the generator anew for every voucher and hands a
 * blank record to keyOne. That draws a kind, drives the matching screen and judges the outcome
 * from the database tables, not from the screen's words. Cancellations read the records kept so
 * far, so the order of keying matters. Setting up replaces process-wide services, and the
 * destructor puts them back.
 */
#include "books/random_books.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "documents/invoice_pdf_generator.h"
#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "services/cloud/drive_sync_service.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/master_data/app_data_store.h"
#include "services/master_data/tds_master_service.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/files/document_saver.h"
#include "vouchers/bank/payment_state.h"
#include "vouchers/bank/receipt_state.h"
#include "vouchers/journal/contra_voucher_state.h"
#include "vouchers/journal/journal_voucher_state.h"
#include "vouchers/notes/note_state.h"
#include "vouchers/purchase/purchase_state.h"
#include "vouchers/sale/sale_bill_state.h"

namespace orvanta::test {

namespace {

// The voucher tables whose rows a save adds.
const char* const kVoucherTables[] = {
    "invoice_master",          "invoice_item_entries",        "invoice_extra_charges",
    "payment_voucher_master",  "payment_voucher_extra_lines", "payment_clearance_entries",
    "journal_master",          "journal_entries",             "contra_voucher_master",
};

// An item as a bill line takes it. The rate is the whole GST in percent, 18 meaning 18 %, not one
// half of it.
struct Item {
    const char* name;
    const char* hsn;
    double gst;
    const char* unit;
};
// Goods at every rate, one of them nil-rated, some sold in fractions.
const Item kItems[] = {
    {"Rice", "1006", 0, "KGS"},    {"Tea", "0902", 5, "KGS"},     {"Soap", "3401", 18, "PCS"},
    {"Ghee", "0405", 12, "KGS"},   {"Cement", "2523", 28, "BAG"}, {"Bolt", "7318", 18, "PCS"},
    {"Wheat", "1001", 0, "KGS"},   {"Biscuit", "1905", 18, "PCS"}, {"Copper Wire", "7408", 18, "MTR"},
};

}  // namespace

// Everything one run holds. setUp must come before any drawing, as it fills the party and account
// lists the vouchers pick from, and tearDown must run while the members still live.
struct RandomBooks::Impl {
    RandomBooksCompany company;
    std::shared_ptr<SqliteDatabase> db;
    CountingDriveSync::Log sync;
    // Two recorders are needed because the journal and contra screens take a shared pointer while
    // the others take a reference. keyOne clears both before each voucher, so the last message in
    // either belongs to the voucher in hand.
    RecordingVoucherDialogs dialogs;
    std::shared_ptr<RecordingVoucherDialogs> sharedDialogs =
        std::make_shared<RecordingVoucherDialogs>();
    // The folder goes when Impl is destroyed, so tearDown takes it away from DocumentSaver first.
    QTemporaryDir downloads;
    // Grows only after keyOne has returned. cancel keeps pointers into this vector while it works,
    // and a push in the meantime could leave them dangling.
    std::vector<KeyedVoucher> keyed;
    // Reseeded by key() for each day and again for each voucher. Within a voucher the order of the
    // draws decides the outcome: a draw added in the middle changes what the later ones give for
    // the same seed.
    std::mt19937 random;
    // Counts on through the whole run and is not reseeded, so a dropped voucher shifts the numbers
    // of those keyed after it, though not their draws.
    int numbers = 0;  // the run's own numbers (supplier bills, cheques)

    // --- Drawing.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    // Takes one draw from 1 to 100, so chance(30) holds for 1 to 30 and chance(0) would never
    // hold.
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename List>
    const typename List::value_type& pick(const List& from) {
        // The list must not be empty: the range would then be 0 to -1, which the distribution does
        // not allow. note() tests the party's bills for this before it picks. The reference points
        // into the list passed in.
        return from[between(0, int(from.size()) - 1)];
    }
    // An amount in rupees with paise, between low and high.
    double amount(double low, double high) {
        // Drawn in whole paise and divided only at the end, so the value is a two-decimal amount
        // and not an arbitrary fraction: amount(0.5, 600) draws 50 to 60000 paise. Both ends can
        // come up, and low may be negative.
        const qint64 paise = std::uniform_int_distribution<qint64>(qint64(low * 100),
                                                                    qint64(high * 100))(random);
        return double(paise) / 100.0;
    }
    // Two decimals, with no grouping or currency sign: the form in which amounts are typed into
    // the screens and noted in the record.
    static QString text(double value) { return QString::number(value, 'f', 2); }

    // A year's closing journal is posted by the switch into the next year, not by the voucher
    // whose save asked for the switch: its rows are no voucher's.
    static QString notClosing(const char* table) {
        // The clause begins with a space and its own WHERE, as the callers append it straight to
        // the table name. A caller needing a further condition would have to join it with AND.
        if (qstrcmp(table, "journal_master") == 0)
            return s(" WHERE voucher_no NOT LIKE 'FYCLOSE-%'");
        // The entries are left out through their journal's number, so that both journal tables
        // skip the same closings.
        if (qstrcmp(table, "journal_entries") == 0)
            return s(
                " WHERE journal_id NOT IN (SELECT id FROM journal_master WHERE voucher_no "
                "LIKE 'FYCLOSE-%')");
        // The other tables are counted whole.
        return QString();
    }
    // The sum over all the voucher tables. keyOne compares it before and after a voucher; as a sum
    // of row counts it shows rows added, not rows changed, which is why a cancellation is judged
    // another way.
    qint64 rows() const {
        qint64 n = 0;
        for (const char* table : kVoucherTables)
            n +=
                db->scalar(s("SELECT COUNT(*) FROM ") + s(table) + notClosing(table))->toLongLong();
        return n;
    }
    // MAX over no rows is NULL, so COALESCE makes an empty table answer 0. Closing journals are
    // passed over, or a year switch during the save could be taken for the voucher itself.
    qint64 lastId(const char* table) const {
        return db->scalar(s("SELECT COALESCE(MAX(id), 0) FROM ") + s(table) + notClosing(table))
            ->toLongLong();
    }
    // The newest closing journal: its id and the year it closes (0, 0 when none).
    std::pair<qint64, int> lastClosing() const {
        // The prefix "FYCLOSE-" is eight characters long, so mid(8) leaves what follows it:
        // FYCLOSE-2025 gives 2025. Text that is no number would give 0.
        const auto rows =
            db->query(s("SELECT id, voucher_no FROM journal_master WHERE "
                        "voucher_no LIKE 'FYCLOSE-%' ORDER BY id DESC LIMIT 1"));
        if (rows.empty()) return {0, 0};
        return {rows.front().value(s("id")).toLongLong(),
                rows.front().value(s("voucher_no")).toString().mid(8).toInt()};
    }

    // Puts the process into a known state and builds the company. The drive sync is replaced
    // before the company is selected, and the database is fetched after, since it is the selected
    // company's.
    void setUp() {
        company.id = s("OVBOOKS01");
        company.gstin = s("03AAACR1234A1Z5");
        resetAppNotifiersForTests();
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync));
        DatabaseHelper::instance().selectCompany(company.id);
        db = DatabaseHelper::instance().database();
        // Takes the print records and drops them, so a saved bill is handed to this function in
        // place of whatever sink was set before.
        InvoicePdfGenerator::setSink([](const InvoicePrintRecord&) {});
        DocumentSaver::setDownloadsFolder(downloads.path());
        // Both recorders must answer alike, as the kind of voucher decides which one is asked. A
        // yes to the year switch lets a run pass 31 March and go on in the next year.
        dialogs.switchYear = true;
        dialogs.userConfirmed = true;
        sharedDialogs->switchYear = true;
        sharedDialogs->userConfirmed = true;

        // The profile is stored under the company's id plus a suffix, as in OVBOOKS01_name. The
        // GSTIN carries the state's code in its first two digits and the PAN in the ten characters
        // after them, so state, PAN and GSTIN are to be changed together, along with company.gstin
        // above.
        PreferenceStore& prefs = PreferenceStore::instance();
        const std::pair<const char*, const char*> profile[] = {
            {"_name", "Random Traders"}, {"_street", "12 Mall Road"},
            {"_area", "Model Town"},     {"_district", "Ludhiana"},
            {"_state", "Punjab"},        {"_pincode", "141001"},
            {"_gstin", "03AAACR1234A1Z5"}, {"_pan", "AAACR1234A"},
        };
        for (const auto& [suffix, value] : profile)
            prefs.setString(company.id + s(suffix), s(value));

        Books books(*db, company.id);
        // A ledger to open the books with. A positive opening is a debit and a negative one a
        // credit; the fields left empty are written as empty text.
        struct Party {
            const char *code, *name, *group, *gstin, *state;
            double opening;
            const char* pan = "";
        };
        // Debtors and creditors come from inside and outside the company's state, with and without
        // a GSTIN, so the draws reach each of these cases. The openings must add up to nil: 2500 -
        // 300 - 4000 + 150000 - 148200 = 0. Change one and the capital has to follow.
        const Party parties[] = {
            {"D_PB_REG", "Sharma Stores", "GRP_SUNDRY_DEBTORS", "03BBBCP5678B1Z2", "Punjab", 2500},
            {"D_PB_UNREG", "Walk-in Punjab", "GRP_SUNDRY_DEBTORS", "", "Punjab", 0},
            {"D_DL_REG", "Delhi Mart", "GRP_SUNDRY_DEBTORS", "07CCCCD1234C1Z9", "Delhi", 0},
            {"D_HR_UNREG", "Haryana Buyer", "GRP_SUNDRY_DEBTORS", "", "Haryana", -300},
            // A firm, an individual and a vendor without a PAN: TDS on job work at 2 %, 1 % and
            // 20 %.
            {"C_PB_REG", "Beta Mills", "GRP_SUNDRY_CREDITORS", "03DDDDB5678D1Z2", "Punjab", -4000,
             "DDDFB5678D"},
            {"C_MH_REG", "Mumbai Supplies", "GRP_SUNDRY_CREDITORS", "27EEEEM1234E1Z3", "Maharashtra",
             0, "EEEPM1234E"},
            {"C_PB_UNREG", "Local Vendor", "GRP_SUNDRY_CREDITORS", "", "Punjab", 0},
            {"BANK1", "Northbank Current", "GRP_BANK_ACCOUNTS", "", "", 150000},
            // The owner's capital balances the openings above.
            {"CAPITAL", "Owner's Capital", "GRP_CAPITAL", "", "", -148200},
        };
        // The ledger is made first and its tax details are set by an UPDATE, which needs the row
        // to be there.
        for (const Party& p : parties) {
            books.ledger(s(p.code), s(p.name), s(p.group), p.opening);
            db->execute(s("UPDATE ledgers SET gstin = ?, state = ?, pan_no = ? WHERE company_id = ? "
                          "AND account_code = ?"),
                        {s(p.gstin), s(p.state), s(p.pan), company.id, s(p.code)});
        }
        // The lists the vouchers pick from. The codes must match those of the ledgers above, since
        // byCode answers an unknown code with an empty map and the screen would then be given no
        // party.
        company.debtors = {s("D_PB_REG"), s("D_PB_UNREG"), s("D_DL_REG"), s("D_HR_UNREG")};
        company.creditors = {s("C_PB_REG"), s("C_MH_REG"), s("C_PB_UNREG")};
        // Cash stands among the banks, so receipts, payments and journals are settled through it
        // too. Its ledger, like the other ACC_ accounts here, is not made by the loop above.
        company.banks = {s("BANK1"), s("ACC_CASH")};
        company.expenses = {s("ACC_OFFICE_RENT"), s("ACC_SALARY"), s("ACC_CONVEYANCE"),
                            s("ACC_PRINTING_STATIONERY")};
        company.incomes = {s("ACC_INTEREST_RECEIVED"), s("ACC_SERVICE_CHARGES_RECEIPTS")};
        // The books begin in 2025-26; a voucher of a later year switches into it, and the
        // switch closes 2025-26 as the program closes a year.
        FinancialYearHelper::bootstrapIfNeeded(*db, company.id, 2025);
        // The company deducts TDS as it books, by the section master the program ships.
        const QString master = s("final_sme_tds_master_2025.csv");
        // Needs ORVANTA_SOURCE_DIR to name the source tree. QFile::copy does not overwrite, so a
        // master already in the assets folder stays as it is.
        QFile::copy(qEnvironmentVariable("ORVANTA_SOURCE_DIR") + s("/assets/data/") + master,
                    AppDataStore::assetsFolder() + s("/assets/data/") + master);
        TdsMasterService::resetForTests();
        isTdsApplicableNotifier().setValue(true);
        isTdsDynamicNotifier().setValue(true);
    }
    // Releases what setUp put in place for the whole process, and the clock that key() fixed, so
    // that code running later in the same process does not meet this run's settings.
    void tearDown() {
        TdsMasterService::resetForTests();
        InvoicePdfGenerator::setSink({});
        DocumentSaver::setDownloadsFolder(QString());
        DriveSyncService::resetForTests();
        Clock::reset();
        resetAppNotifiersForTests();
    }

    // Draws one to four lines, where the same item may come up twice. What is drawn is appended to
    // `typed`, so the caller sets its own opening text first.
    std::vector<DesktopItemLine> drawLines(QString& typed) {
        std::vector<DesktopItemLine> lines;
        const int count = between(1, 4);
        for (int i = 0; i < count; ++i) {
            const Item& item = kItems[between(0, int(std::size(kItems)) - 1)];
            DesktopItemLine line;
            line.name = s(item.name);
            line.hsn = s(item.hsn);
            line.gstRate = item.gst;
            line.unit = s(item.unit);
            // Whole units mostly; sometimes fractions that round to odd paise.
            const int shape = between(1, 10);
            // Bills stay below the e-way bill's limit mostly; a costly fraction now and then.
            line.quantity = shape <= 6 ? between(1, 20)
                            : shape <= 8 ? between(1, 20) + 0.5
                                         : double(between(100, 999)) / 1000.0;
            // Only shape 10 takes the high rate, and its quantity is below one, so the line stays
            // under 99999 rupees. Any other line comes to at most 20.5 x 600 = 12300 before tax. A
            // draw such as 0.333 x 50000.01 = 16650.00333 leaves a fraction of a paisa to be
            // rounded.
            line.rate = amount(0.5, shape == 10 ? 99999 : 600);
            typed += QStringLiteral("%1 %2 x %3 @%4%; ")
                         .arg(line.name, QString::number(line.quantity), text(line.rate),
                              QString::number(item.gst));
            lines.push_back(line);
        }
        return lines;
    }

    // The first row with the code, as a copy, or an empty map when there is none. The rows are the
    // screen's own, so its master data must have been loaded before.
    static QVariantMap byCode(const std::vector<QVariantMap>& rows, const QString& code) {
        for (const QVariantMap& row : rows)
            if (row.value(s("account_code")).toString() == code) return row;
        return {};
    }

    // Now and then a voucher keyed late: dated up to fifty days back, never before its year's
    // 1 April (a date of an earlier year would switch the books back a year).
    QDate backDated(const QDate& day) {
        // The greater of the two dates holds the voucher within its year: 15 April 2025 less 30
        // days would be 16 March and becomes 1 April 2025. January to March belong to the year
        // begun the April before, so 10 February 2026 may go back as far as 1 April 2025.
        if (!chance(15)) return day;
        const QDate yearStart(day.month() >= 4 ? day.year() : day.year() - 1, 4, 1);
        return std::max(yearStart, day.addDays(-between(1, 50)));
    }

    // The user sets the amount against bills of their own choosing: some ticked, some typed in
    // part, some typed beyond what is still due on them, some left as suggested.
    void chooseBills(BillWiseAllocation& allocation, KeyedVoucher& k) {
        k.typed += QStringLiteral("bills:");
        for (size_t i = 0; i < allocation.rows().size(); ++i) {
            const bool tick = chance(50);
            allocation.tick(i, tick);
            // Read after the tick, so that the due amount is the one the allocation holds by then.
            const AllocationRow& row = allocation.rows()[i];
            if (!tick) continue;
            const qint64 due = row.balanceDue;
            const int shape = between(1, 4);
            if (shape == 4) {
                k.typed += QStringLiteral(" %1 ticked;").arg(row.refNo);
                continue;
            }
            // In paise: the whole due, one to nine tenths of it, or up to 500 rupees beyond it.
            // With 12345 due and 3 drawn, 12345 * 3 / 10 is 3703 in whole numbers and "37.03" is
            // typed. The floor of 1 keeps a tiny due from being typed as nil.
            const qint64 typed = shape == 1   ? due
                                 : shape == 2 ? std::max<qint64>(1, due * between(1, 9) / 10)
                                              : due + between(1, 50000);
            const QString amountText = text(double(typed) / 100.0);
            allocation.typeAmount(i, amountText);
            k.typed += QStringLiteral(" %1 %2;").arg(row.refNo, amountText);
        }
        k.typed += QLatin1Char(' ');
    }

    // A draw that a known fault of the program would stop the run at, left out while the
    // environment's ORVANTA_BOOKS_AVOID names it ("beyond_discount,note_round_off").
    bool avoid(const KeyedVoucher&, const char* draw) const {
        // The names must match exactly, with no space after the comma. Unset, the variable gives
        // one empty name and nothing is left out. The callers draw their chance before they ask
        // here, so that draw is taken whether or not the name is listed.
        return qEnvironmentVariable("ORVANTA_BOOKS_AVOID")
            .split(QLatin1Char(','))
            .contains(QLatin1String(draw));
    }

    // --- The vouchers.
    void sale(KeyedVoucher& k) {
        // The profile, the masters and the number are loaded before anything is keyed: the party
        // and charge accounts are looked up in lists the screen holds, and these have to be filled
        // first.
        SaleBillScreenState st(test::processSources(), company.id, dialogs);
        st._loadCompanyProfile();
        QCoro::waitFor(st._loadDbMasterData());
        st._loadInvoiceNumber();
        st.setInvoiceDate(k.date);
        const QString party = pick(company.debtors);
        st._selectParty(byCode(st._parties, party));
        k.typed = party + QStringLiteral(": ");
        st._onGridChanged(drawLines(k.typed));
        const int charges = chance(40) ? between(1, 2) : 0;
        // One call serves both charges: the loop below fills rows 0 and 1 and adds none itself.
        if (charges) st._addExtraChargeRows();
        for (int i = 0; i < charges; ++i) {
            const bool discount = chance(50);
            const QVariantMap account = byCode(
                st._chargeAccounts, discount ? s("ACC_DISCOUNT_ALLOWED") : s("ACC_FREIGHT_OUTWARD"));
            st.chooseChargeAccount(i, account);
            // A discount now and then beyond what the lines are worth.
            const double value = chance(10) && !avoid(k, "beyond_discount")
                                     ? amount(5000, 200000)
                                     : amount(1, 500);
            st.setChargeAmount(i, text(value));
            k.typed += (discount ? QStringLiteral("discount ") : QStringLiteral("freight ")) +
                       text(value) + QStringLiteral("; ");
        }
        QCoro::waitFor(st._saveInvoiceToDatabase());
        if (!st.notices.empty()) {
            k.answer = st.notices.back().text;
            // A first reading from the notice's tone. keyOne replaces it with what the tables
            // show.
            k.saved = st.notices.back().tone == NoticeTone::Success;
        }
        // Names the table in which keyOne looks for the new row. A voucher function that leaves it
        // empty gets no row looked up.
        k.table = s("invoice_master");
    }

    // Keys a supplier's bill in the same order as a sale: load, date, party, lines, charge, save.
    // Its notices are plain texts without a tone, so only keyOne can tell whether it was saved.
    void purchase(KeyedVoucher& k) {
        PurchaseScreenState st(test::processSources(), company.id, dialogs);
        // Answers at once with no, so the save cannot be left waiting for a user.
        st.askDuplicate = [](QString) -> QCoro::Task<bool> { co_return false; };
        st._loadCompanyProfile();
        st._loadDbMasterData();
        st._loadInternalNumber();
        st.setInvoiceDate(k.date);
        // Counted up for each bill, so no two purchases of a run bear the same supplier number.
        st._supplierBillNoController = QStringLiteral("SB-%1").arg(++numbers);
        const QString party = pick(company.creditors);
        st._selectParty(byCode(st._parties, party));
        k.typed = party + QStringLiteral(": ");
        st._onGridChanged(drawLines(k.typed));
        if (chance(30)) {
            st._addExtraChargeRows();
            const bool discount = chance(40);
            st.setChargeAccount(0, byCode(st._chargeAccounts, discount ? s("ACC_DISCOUNT_ALLOWED")
                                                                        : s("ACC_FREIGHT_OUTWARD")));
            const double value = chance(10) && !avoid(k, "beyond_discount")
                                     ? amount(5000, 200000)
                                     : amount(1, 800);
            st.setChargeAmount(0, text(value));
            k.typed += (discount ? QStringLiteral("discount ") : QStringLiteral("freight ")) +
                       text(value) + QStringLiteral("; ");
        }
        // About one purchase in seven gets a typed round-off. Three in ten of these take 100 to
        // 100000 rupees off, which may be more than the bill is worth; the rest stay within 99
        // paise either way.
        if (chance(15)) {
            // A round-off typed over the proposal: small mostly, now and then far beyond.
            const double value = chance(30) ? -amount(100, 100000) : amount(-0.99, 0.99);
            st._roundOffController = text(value);
            k.typed += QStringLiteral("round-off ") + text(value) + QStringLiteral("; ");
        }
        // Blocks until the save's coroutine has ended, so the notices read next are complete.
        QCoro::waitFor(st._savePurchaseVoucher());
        if (!st.notices.isEmpty()) k.answer = st.notices.back();
        k.table = s("invoice_master");
    }

    // Returns goods against one of the party's earlier bills: a debit note to a creditor, a credit
    // note to a debtor. The lines come from the bill chosen and are then altered; none are drawn
    // afresh.
    void note(KeyedVoucher& k, NoteKind kind) {
        const bool debit = kind == NoteKind::debit;
        NoteScreenState st(test::processSources(), kind, company.id, dialogs);
        st.start();
        st.askReplaceItems = nullptr;
        st.setNoteDate(k.date);
        const QString party = pick(debit ? company.creditors : company.debtors);
        st._selectParty(byCode(st._parties, party));
        k.typed = party + QStringLiteral(": ");
        k.table = s("invoice_master");
        // The kind and table are changed here because keyOne reads them again afterwards: "none"
        // with no table counts as done, where a sale or note without a new row counts as not
        // saved.
        if (st._partyBills.empty()) {
            // Nothing to return against: the user keys nothing.
            k.kind = QStringLiteral("none");
            k.table.clear();
            return;
        }
        const QVariantMap bill = pick(st._partyBills);
        k.typed += QStringLiteral("against ") + bill.value(s("invoice_no")).toString() +
                   QStringLiteral(": ");
        // The bill's lines are in the grid only once this has finished, so gridLines() must be
        // read after it.
        QCoro::waitFor(st._selectOriginalBill(bill));
        std::vector<DesktopItemLine> lines = st.gridLines();
        // Part of each line, all of it, or more than the bill had.
        const int shape = between(1, 10);
        // The shape is drawn once for the whole note: 1 to 5 return a part, 6 to 9 all, and 10 one
        // unit too many on every line. A part is a number of tenths rounded to three decimals:
        // 12.5 with 3 drawn gives round(3750) / 1000 = 3.75. The floor of 0.001 keeps a line from
        // becoming nil.
        for (DesktopItemLine& line : lines) {
            if (shape <= 5)
                line.quantity = std::max(0.001, std::round(line.quantity * between(1, 9) * 100.0) /
                                                    1000.0);
            else if (shape == 10)
                line.quantity += 1;
            k.typed += QStringLiteral("%1 x %2; ").arg(line.name, QString::number(line.quantity));
        }
        // A one-line note keeps its line, so the grid is not emptied here.
        if (shape <= 5 && lines.size() > 1 && chance(50)) lines.pop_back();
        st._onGridChanged(lines);
        if (chance(10)) {
            const double value = chance(50) && !avoid(k, "note_round_off") ? amount(100, 5000)
                                                                           : amount(-0.99, 0.99);
            st.setFigureText(3, text(value));
            k.typed += QStringLiteral("round-off ") + text(value) + QStringLiteral("; ");
        }
        QCoro::waitFor(st._saveNote());
        if (!st.notices.empty()) k.answer = st.notices.back().text;
    }

    QString partyToSettle(bool receipt) { return pick(receipt ? company.debtors : company.creditors); }

    // Settles with a party through a bank or cash. A receipt credits the party and debits the
    // bank, a payment the reverse, and both sides carry the same amount. No bill is named here;
    // keyBankVoucher sees to that.
    void bankVoucher(KeyedVoucher& k, bool receipt) {
        const QString party = partyToSettle(receipt);
        const QString bank = pick(company.banks);
        const double value = chance(20) ? amount(1, 200) : amount(100, 60000);
        const QString partySide = receipt ? s("C") : s("D");
        const QString bankSide = receipt ? s("D") : s("C");
        std::vector<DcLine> lines = {{partySide, party, party, value, QString()},
                                     {bankSide, bank, bank, value, QString()}};
        if (receipt && chance(15)) {
            // An income beside the party's amount.
            const QString income = pick(company.incomes);
            const double extra = amount(10, 900);
            // Put in before the bank's line, which therefore stays last and is raised by the same
            // sum. With 1000 from the party and 50 of income the lines are C 1000, C 50 and D
            // 1050, still in balance.
            lines.insert(lines.begin() + 1, DcLine{s("C"), income, income, extra, QString()});
            lines.back().amount += extra;
            k.typed += income + QStringLiteral(" ") + text(extra) + QStringLiteral("; ");
        }
        // Put in front of what the income has already written, so the record begins with the
        // party. The figure shown is the party's amount, without the income.
        k.typed = party + QStringLiteral(" ") + text(value) + QStringLiteral(" via ") + bank +
                  QStringLiteral("; ") + k.typed;
        const QString number = QStringLiteral("CH%1").arg(++numbers);
        k.table = s("payment_voucher_master");
        if (receipt) {
            ReceiptScreenHooks hooks;
            // The hooks answer at once with fixed replies, as nobody is there to be asked. They
            // are moved into the screen, so they must be filled in before it is made.
            hooks.askReuseNumber = []() -> QCoro::Task<bool> { co_return false; };
            ReceiptScreenState st(test::processSources(), company.id, s("add"), std::nullopt,
                                  dialogs, std::move(hooks));
            keyBankVoucher(st, k, lines, number);
        } else {
            PaymentScreenHooks hooks;
            hooks.askNextStep = [](bool, bool) -> QCoro::Task<QString> { co_return s("done"); };
            hooks.askPayNow = [](PayNowOffer) -> QCoro::Task<bool> { co_return false; };
            hooks.printAdvice = [](const PaymentAdviceInput&) {};
            PaymentScreenState st(test::processSources(), company.id, s("add"), std::nullopt,
                                  dialogs, std::move(hooks));
            keyBankVoucher(st, k, lines, number);
        }
    }

    // The date, the grid's lines, the bills chosen now and then and the instrument number typed
    // into a payment or receipt, then its save.
    void keyBankVoucher(BankVoucherState& st, KeyedVoucher& k, const std::vector<DcLine>& lines,
                        const QString& number) {
        // The date and lines are set before the allocation is looked at, so that its rows are
        // those of the party keyed. Two in the afternoon lies before the evening hour at which
        // key() fixes the clock, so the voucher is not dated ahead of it.
        st.start();
        st.setVoucherDate(QDateTime(k.date, QTime(14, 0)));
        st._onGridChanged(lines);
        // The chance is drawn only when there are bills to choose from, so a party with none due
        // uses up one draw fewer.
        if (st.allocatesBills() && !st.allocation.rows().empty() && chance(50))
            chooseBills(st.allocation, k);
        st._instNoController = number;
        QCoro::waitFor(st._save());
        if (!st.notices.empty()) k.answer = st.notices.back().text;
    }

    // Books either a job worker's bill or a plain expense against a bank or a creditor. Debit and
    // credit carry the same drawn value, so the plain entry balances.
    void journal(KeyedVoucher& k) {
        auto st = std::make_shared<JournalVoucherScreenState>(
            test::processSources(), company.id, s("add"), std::nullopt, sharedDialogs);
        st->start();
        st->setVoucherDate(k.date);
        if (chance(40)) {
            jobWorkBill(*st, k);
        } else {
            const QString debit = pick(company.expenses);
            const QString credit = chance(50) ? pick(company.banks) : pick(company.creditors);
            const double value = amount(50, 40000);
            k.typed = QStringLiteral("Dr %1 %2, Cr %3").arg(debit, text(value), credit);
            st->_onGridChanged({{s("D"), debit, debit, value, QString()},
                                {s("C"), credit, credit, value, QString()}});
        }
        QCoro::waitFor(st->_save());
        // The journal screen tells its outcome through the shared recorder and not through
        // notices. No message leaves the answer empty.
        k.answer = sharedDialogs->messages.isEmpty() ? QString() : sharedDialogs->messages.back();
        k.table = s("journal_master");
    }

    // A job worker's bill booked by journal: the work debited, now and then with its GST shown
    // apart, the supplier credited with the whole, and the supplier's bill number (forgotten
    // now and then), from which the journal deducts TDS once a limit is crossed.
    void jobWorkBill(JournalVoucherScreenState& st, KeyedVoucher& k) {
        // Everything is added up in whole paise and credited as one sum, so the supplier's line
        // equals the debits exactly even where the tax was rounded.
        const QString party = pick(company.creditors);
        const double value = chance(30) ? amount(30000, 60000) : amount(500, 30000);
        std::vector<DcLine> lines = {{s("D"), s("ACC_JOB_WORK_CHARGES"), QString(), value, QString()}};
        qint64 total = std::llround(value * 100.0);
        k.typed = QStringLiteral("job work Dr %1").arg(text(value));
        if (chance(50)) {
            // Rupees times 100 paise times 9 % is value * 9. For 1234.56 that is 11111.04, rounded
            // to 11111 paise or 111.11 each; the supplier is then credited with 123456 + 22222 =
            // 145678 paise, 1456.78 rupees.
            const qint64 half = std::llround(value * 9.0);  // 9 % each, in paise
            for (const char* tax : {"ACC_CGST_INPUT", "ACC_SGST_INPUT"})
                lines.push_back({s("D"), s(tax), QString(), double(half) / 100.0, QString()});
            total += 2 * half;
            k.typed += QStringLiteral(" + GST %1 x 2").arg(text(double(half) / 100.0));
        }
        lines.push_back({s("C"), party, QString(), double(total) / 100.0, QString()});
        st._onGridChanged(lines);
        k.typed += QStringLiteral(", Cr %1 %2").arg(party, text(double(total) / 100.0));
        if (!chance(10)) {
            st._partyBillNoController = QStringLiteral("JW-%1").arg(++numbers);
            k.typed += QStringLiteral(", bill ") + st._partyBillNoController;
        }
    }

    // The TDS on job work deposited: the payable ledger as the party with no amount typed, the
    // month chosen (this one mostly, the one before now and then), the amount the screen fills.
    void tdsPayment(KeyedVoucher& k) {
        // Keys the grid twice: first with nil amounts, to tell the screen the ledger and the bank,
        // then with the bank's line matched to what choosing the month has put on the debit side.
        PaymentScreenHooks hooks;
        hooks.askNextStep = [](bool, bool) -> QCoro::Task<QString> { co_return s("done"); };
        hooks.askPayNow = [](PayNowOffer) -> QCoro::Task<bool> { co_return false; };
        hooks.printAdvice = [](const PaymentAdviceInput&) {};
        // No challan details are given, and the save goes on without waiting for them.
        hooks.askChallan = [](std::optional<QVariantMap>,
                              QDate) -> QCoro::Task<std::optional<ChallanEntry>> {
            co_return std::nullopt;
        };
        PaymentScreenState st(test::processSources(), company.id, s("add"), std::nullopt, dialogs,
                              std::move(hooks));
        st.start();
        st.setVoucherDate(QDateTime(k.date, QTime(15, 0)));
        const QString bank = pick(company.banks);
        st._onGridChanged({{s("D"), s("ACC_TDS_JOB_WORK"), QString(), 0, QString()},
                           {s("C"), bank, bank, 0, QString()}});
        // Only the year and month are used. Where the month before is shorter, addMonths falls
        // back to its last day, so 31 March still gives February and does not skip it.
        const QDate month = chance(70) ? k.date : k.date.addMonths(-1);
        st.setTdsMonth(month.toString(s("yyyy-MM")));
        // The bank line typed with what the debit lines now come to.
        std::vector<DcLine> lines = st._gridLines;
        // Summed in paise and put on the credit line, of which the grid was given one. With
        // nothing to deposit the sum is 0, and the save is tried all the same, so the screen's
        // reply is what the record keeps.
        qint64 debits = 0;
        for (const DcLine& line : lines)
            if (line.isDebit()) debits += std::llround(line.amount * 100.0);
        for (DcLine& line : lines)
            if (!line.isDebit()) line.amount = double(debits) / 100.0;
        st._onGridChanged(lines);
        st._instNoController = QStringLiteral("CH%1").arg(++numbers);
        // Written after the second grid change, so that the amount noted is the final one.
        k.typed = QStringLiteral("TDS on job work of %1 via %2: %3")
                      .arg(month.toString(s("yyyy-MM")), bank, st.amountText());
        k.table = s("payment_voucher_master");
        QCoro::waitFor(st._save());
        if (!st.notices.empty()) k.answer = st.notices.back().text;
    }

    // Moves money between the bank and cash: a deposit debits the bank and credits cash, a
    // withdrawal the reverse. The two accounts always differ.
    void contra(KeyedVoucher& k) {
        auto st = std::make_shared<ContraVoucherScreenState>(test::processSources(), company.id,
                                                             s("add"), std::nullopt, sharedDialogs);
        st->start();
        st->setVoucherDate(k.date);
        const bool deposit = chance(50);
        const QString dr = deposit ? s("BANK1") : s("ACC_CASH");
        const QString cr = deposit ? s("ACC_CASH") : s("BANK1");
        const double value = amount(100, 20000);
        k.typed = QStringLiteral("Dr %1 Cr %2 %3").arg(dr, cr, text(value));
        st->_onGridChanged({{s("D"), dr, dr, value, QString()}, {s("C"), cr, cr, value, QString()}});
        QCoro::waitFor(st->_save());
        k.answer = sharedDialogs->messages.isEmpty() ? QString() : sharedDialogs->messages.back();
        k.table = s("contra_voucher_master");
    }

    // Cancels one earlier voucher that still stands (none cancelled before): a purchase, a
    // receipt or payment, or a journal, through its screen in view mode.
    void cancel(KeyedVoucher& k) {
        // Gathers the vouchers that can be cancelled. Those not saved have id 0 and drop out, as
        // do kinds not named here, tds_payment among them. The state is read from the table and
        // not from the record, so a voucher cancelled earlier in the run is not taken twice. A
        // missing row counts as 1, that is, as not standing.
        std::vector<const KeyedVoucher*> standing;
        for (const KeyedVoucher& earlier : keyed)
            if (earlier.id &&
                (earlier.kind == QLatin1String("purchase") ||
                 earlier.kind == QLatin1String("receipt") ||
                 earlier.kind == QLatin1String("payment") ||
                 earlier.kind == QLatin1String("journal")) &&
                // A voucher another writer deleted since has no row: it does not stand.
                db->scalar(s("SELECT is_cancelled FROM ") + earlier.table + s(" WHERE id = ?"),
                           {earlier.id})
                        .value_or(QVariant(1))
                        .toInt() == 0)
                standing.push_back(&earlier);
        // Happens early in a run, before anything is there to cancel. keyOne takes "none" as done.
        if (standing.empty()) {
            k.kind = QStringLiteral("none");
            return;
        }
        const KeyedVoucher& target = *standing[std::size_t(between(0, int(standing.size()) - 1))];
        k.typed = QStringLiteral("cancel #%1 (%2)").arg(target.index).arg(target.kind);
        k.table = target.table;
        // The id is that of the voucher being cancelled and not of a new row. keyOne looks it up
        // again to see whether it is now marked cancelled.
        k.id = target.id;
        // Each kind is cancelled through the screen that keyed it, opened on the row's id. The
        // hooks for receipts and payments are left as they come, unlike when those vouchers are
        // keyed.
        if (target.kind == QLatin1String("purchase")) {
            PurchaseScreenState st(test::processSources(), company.id, dialogs, s("view"),
                                   target.id);
            st._loadVoucherForView();
            QCoro::waitFor(st.cancelVoucher());
            if (!st.notices.isEmpty()) k.answer = st.notices.back();
        } else if (target.kind == QLatin1String("journal")) {
            auto st = std::make_shared<JournalVoucherScreenState>(
                test::processSources(), company.id, s("view"), target.id, sharedDialogs);
            st->start();
            QCoro::waitFor(st->_cancelVoucherAction());
            k.answer = sharedDialogs->messages.isEmpty() ? QString() : sharedDialogs->messages.back();
        } else if (target.kind == QLatin1String("receipt")) {
            ReceiptScreenHooks hooks;
            ReceiptScreenState st(test::processSources(), company.id, s("view"), target.id, dialogs,
                                  std::move(hooks));
            st.start();
            QCoro::waitFor(st.cancelVoucher());
            if (!st.notices.empty()) k.answer = st.notices.back().text;
        } else {
            PaymentScreenHooks hooks;
            PaymentScreenState st(test::processSources(), company.id, s("view"), target.id, dialogs,
                                  std::move(hooks));
            st.start();
            QCoro::waitFor(st.cancelVoucher());
            if (!st.notices.empty()) k.answer = st.notices.back().text;
        }
        // The cancel flow tells its outcome on the screen's message line, not among its notices.
        if (k.answer.isEmpty() && !dialogs.messages.isEmpty()) k.answer = dialogs.messages.back();
    }

    // Draws the kind, takes stock of the tables, runs the voucher and takes stock again. The
    // screens' replies only fill k.answer; k.saved and k.id are settled here.
    void keyOne(KeyedVoucher& k) {
        struct Weight {
            const char* kind;
            int weight;
        };
        static const Weight weights[] = {{"sale", 30},    {"purchase", 20}, {"credit_note", 8},
                                         {"debit_note", 5}, {"receipt", 12},  {"payment", 10},
                                         {"journal", 8},  {"contra", 4},    {"cancel", 3},
                                         {"tds_payment", 2}};
        int total = 0;
        for (const Weight& w : weights) total += w.weight;
        // The weights add up to 102, so they are shares and not percentages. The roll is reduced
        // by each weight until it reaches nil or less: 55 leaves 25 after sale, 5 after purchase
        // and -3 after credit_note, which is chosen. The total is computed, so a weight can be
        // changed alone.
        int roll = between(1, total);
        for (const Weight& w : weights) {
            if ((roll -= w.weight) <= 0) {
                k.kind = s(w.kind);
                break;
            }
        }
        // A cancellation keeps the day's date and takes no draw for it.
        if (k.kind != QLatin1String("cancel")) k.date = backDated(k.keyedOn);
        // Without this a voucher whose screen says nothing would be recorded with an earlier
        // voucher's message.
        dialogs.messages.clear();
        sharedDialogs->messages.clear();
        // Both readings must be taken before the screen runs, as they are what its effect is
        // measured against.
        k.rowsBefore = rows();
        const qint64 closingBefore = lastClosing().first;
        if (k.kind == QLatin1String("sale")) sale(k);
        else if (k.kind == QLatin1String("purchase")) purchase(k);
        else if (k.kind == QLatin1String("credit_note")) note(k, NoteKind::credit);
        else if (k.kind == QLatin1String("debit_note")) note(k, NoteKind::debit);
        else if (k.kind == QLatin1String("receipt")) bankVoucher(k, true);
        else if (k.kind == QLatin1String("payment")) bankVoucher(k, false);
        else if (k.kind == QLatin1String("journal")) journal(k);
        else if (k.kind == QLatin1String("contra")) contra(k);
        else if (k.kind == QLatin1String("tds_payment")) tdsPayment(k);
        else cancel(k);
        k.rowsAfter = rows();
        // A closing journal newer than the one before means that this voucher's save switched the
        // year. It is noted even if the voucher itself was then not saved.
        if (const auto [closing, year] = lastClosing(); closing != closingBefore)
            k.closedYear = year;
        // The kind is tested again because note() and cancel() may have turned it into "none".
        if (k.kind != QLatin1String("cancel") && !k.table.isEmpty()) {
            // A new row of its master table is what was saved; the notices only tell.
            qint64 id = lastId(k.table.toUtf8().constData());
            const bool added = k.rowsAfter > k.rowsBefore;
            // A journal that took TDS saved its TDS journal after it: the record names the
            // journal keyed.
            if (added && k.table == QLatin1String("journal_master"))
                id = db->scalar(s("SELECT COALESCE(tds_against_journal_id, id) FROM "
                                  "journal_master WHERE id = ?"),
                                {id})
                         .value_or(id)
                         .toLongLong();
            // Overrules what sale() read from its notice. Closing rows are not counted, so a
            // refused voucher that closed a year still counts as not saved.
            k.saved = added;
            k.id = added ? id : 0;
        } else if (k.kind == QLatin1String("none")) {
            k.saved = true;  // nothing was keyed
        } else if (k.id) {
            // A cancellation has succeeded when its target is marked cancelled, whatever rows it
            // added. A row that has gone counts as not cancelled.
            k.saved = db->scalar(s("SELECT is_cancelled FROM ") + k.table + s(" WHERE id = ?"),
                                 {k.id})
                          .value_or(QVariant(0))
                          .toInt() == 1;
        }
    }
};

RandomBooks::RandomBooks() : impl_(std::make_unique<Impl>()) { impl_->setUp(); }
// The body runs before impl_ is released, so the hooks are dropped while the objects behind them
// still exist.
RandomBooks::~RandomBooks() { impl_->tearDown(); }

const RandomBooksCompany& RandomBooks::company() const { return impl_->company; }
SqliteDatabase& RandomBooks::db() { return *impl_->db; }
// The vector grows with each voucher, so a reference to one of its elements may not outlive the
// next one keyed.
const std::vector<KeyedVoucher>& RandomBooks::keyed() const { return impl_->keyed; }

// Runs the days in order and appends to what was keyed before. The index begins at 0 on each call,
// so the records of a second run on the same object repeat the numbers of the first.
const std::vector<KeyedVoucher>& RandomBooks::key(const RandomBooksRun& run) {
    Impl& d = *impl_;
    int index = 0;
    for (int day = 0; day < run.days; ++day) {
        const QDate date = run.firstDay.addDays(day);
        // Set before anything is drawn or keyed, so that every screen of the day sees the same
        // date and hour.
        Clock::setFixed(QDateTime(date, QTime(18, 0)));
        // The number of vouchers depends only on the run's seed and the day. The constant in the
        // middle keeps the day's sequence apart from that of the voucher with the same number, as
        // with day 3 and voucher 3.
        std::seed_seq daySeed{run.seed, 0x0da7u, quint32(day)};
        d.random.seed(daySeed);
        const int count = d.between(run.fewestADay, run.mostADay);
        // The index goes up for a dropped voucher as well, so the rest keep their numbers: with 7
        // dropped, 8 is still seeded as 8. What it meets in the books may differ all the same, as
        // when a cancellation chooses among fewer standing vouchers.
        for (int i = 0; i < count; ++i, ++index) {
            // Each voucher draws from its own seed, so dropping one leaves the others' draws.
            if (run.dropped.count(index)) continue;
            std::seed_seq voucherSeed{run.seed, 0x70c4u, quint32(index)};
            d.random.seed(voucherSeed);
            KeyedVoucher k;
            k.index = index;
            k.date = date;
            k.keyedOn = date;
            d.keyOne(k);
            // Added only now, so a cancellation sees the earlier vouchers and not its own
            // unfinished record.
            d.keyed.push_back(k);
            // The check runs on the stored record. When it answers false the run stops there, and
            // that voucher is the last one in the list returned.
            if (run.afterEach && !run.afterEach(d.keyed.back())) return d.keyed;
        }
    }
    return d.keyed;
}

}  // namespace orvanta::test
