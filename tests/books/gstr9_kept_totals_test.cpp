// The annual return's kept sums against a derivation from the bills. Random books are keyed
// through the screens' saves (sale and purchase bills, notes, cancellations, into a second
// year), and between the vouchers come the other writes a company's bills meet: a party
// ledger's GSTIN given or taken away through its store, the interstate ledgers folded into the
// local ones, bills from an older program without a party snapshot, another writer's edits
// (a bill re-dated, its amounts changed, a cancelled bill restored, a bill and its lines
// deleted, a line replaced or changed), the company's rows exported and imported back, and the
// last year deleted. After each, every figure of the return and its portal file (with the HSN
// tables) from the kept sums equal, to the paisa, those derived afresh from the bills, for the
// years and for periods that cut a month.
#include <gtest/gtest.h>

#include <random>

#include "books/random_books.h"
#include "fakes/kept_totals_check.h"
#include "fakes/utf8_text.h"
#include "services/accounts/account_master_store.h"
#include "services/db/chart/ledger_merges.h"
#include "services/db/company_data_exchange.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/fy/fy_delete_helper.h"
#include "services/tax/returns/gstr9_json_builder.h"
#include "services/tax/returns/gstr9_kept_totals.h"
#include "services/tax/returns/gstr9_return_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// The periods compared: both years, and spans that begin and end inside a month.
const std::pair<const char*, const char*> kPeriods[] = {
    {"2025-04-01", "2026-03-31"},
    {"2026-04-01", "2027-03-31"},
    {"2026-03-15", "2026-04-02"},
    {"2026-03-31", "2026-03-31"},
};

class KeptSumsSteps {
  public:
    KeptSumsSteps(RandomBooks& books, unsigned seed) : books_(books), random_(seed) {}

    // The kept sums of every period equal to the derivation; false (with a failure) otherwise.
    bool agree(const QString& after) {
        SqliteDatabase& db = books_.db();
        const QString& co = books_.company().id;
        for (const auto& [from, to] : kPeriods) {
            const std::optional<Gstr9BillTotals> kept =
                Gstr9KeptTotals::read(db, co, s(from), s(to));
            if (!kept) {
                ADD_FAILURE() << "the kept sums were not read after " << after.toStdString();
                return false;
            }
            const QStringList fromKept = gstr9Figures(Gstr9ReturnHelper::annualData(*kept));
            const QStringList derived =
                gstr9Figures(Gstr9ReturnHelper::deriveAnnualData(db, co, s(from), s(to)));
            if (fromKept != derived) {
                ADD_FAILURE() << "after " << after.toStdString() << ", " << from << ".." << to
                              << ":\n kept    " << fromKept.join(s("\n         ")).toStdString()
                              << "\n derived " << derived.join(s("\n         ")).toStdString();
                return false;
            }
            // The portal file too, with its HSN tables.
            const QString gstin = books_.company().gstin;
            const std::string keptFile =
                Gstr9JsonBuilder::build(db, co, s(from), s(to), gstin).dump();
            const std::string derivedFile =
                Gstr9JsonBuilder::buildDerived(db, co, s(from), s(to), gstin).dump();
            if (keptFile != derivedFile) {
                ADD_FAILURE() << "after " << after.toStdString() << ", " << from << ".." << to
                              << ":\n kept    " << keptFile << "\n derived " << derivedFile;
                return false;
            }
        }
        ++checked_;
        return true;
    }

    // One of the writes between vouchers, by chance; answers what it did.
    QString step() {
        switch (between(0, 9)) {
            case 0:
                return editGstin();
            case 1:
                return anotherWriter();
            case 2:
                return anotherWriter();
            case 3:
                return withoutSnapshot();
            case 4:
                if (!merged_) {
                    merged_ = true;
                    LedgerMerges::mergeInterstateLedgers(books_.db());
                    return s("interstate ledgers merged");
                }
                return QString();
            default:
                return QString();
        }
    }

    // The company's rows exported and imported back, as a restore of its snapshot writes them.
    QString restore() {
        SqliteDatabase& db = books_.db();
        const QString& co = books_.company().id;
        const Json rows = CompanyDataExchange::exportCompany(db, co);
        SqlTransaction txn(db, TransactionMode::Immediate);
        CompanyDataExchange::deleteCompany(txn, co);
        CompanyDataExchange::importRows(txn, rows, co);
        txn.commit();
        return s("rows exported and imported back");
    }

    int checked() const { return checked_; }

  private:
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    QVariant randomBill() {
        return books_.db()
            .scalar(s("SELECT id FROM invoice_master WHERE company_id = ? ORDER BY random() "
                      "LIMIT 1"),
                    {books_.company().id})
            .value_or(QVariant());
    }

    // A debtor's GSTIN given or taken away through the ledger's own save.
    QString editGstin() {
        SqliteDatabase& db = books_.db();
        const QStringList& debtors = books_.company().debtors;
        const QString code = debtors[between(0, int(debtors.size()) - 1)];
        std::optional<LedgerAccount> account =
            AccountMasterStore::read(db, books_.company().id, code);
        if (!account) return QString();
        account->gstin = account->gstin.isEmpty() ? s("03ZZZZZ9999Z1Z5") : QString();
        AccountMasterStore::save(db, *account);
        return s("GSTIN of ") + code + s(" now \"") + account->gstin + s("\"");
    }

    // A bill kept by an older program: no party snapshot, its side follows the ledger.
    QString withoutSnapshot() {
        const QVariant id = randomBill();
        if (id.isNull()) return QString();
        books_.db().execute(s("UPDATE invoice_master SET party_snapshot_json = NULL WHERE id = ?"),
                            {id});
        return s("snapshot of bill ") + id.toString() + s(" dropped");
    }

    // Writes of another writer (a sync, a repair): each a statement of its own.
    QString anotherWriter() {
        SqliteDatabase& db = books_.db();
        const QVariant id = randomBill();
        if (id.isNull()) return QString();
        const QString bill = id.toString();
        switch (between(0, 5)) {
            case 0:
                db.execute(s("UPDATE invoice_master SET invoice_date = date(invoice_date, ?) "
                             "WHERE id = ?"),
                           {QStringLiteral("%1 days").arg(between(-40, 40)), id});
                return s("bill ") + bill + s(" re-dated");
            case 1:
                db.execute(s("UPDATE invoice_master SET taxable_amount = taxable_amount + 10.25, "
                             "cgst_total = cgst_total + 0.93 WHERE id = ?"),
                           {id});
                return s("bill ") + bill + s(" amounts changed");
            case 2:
                db.execute(s("UPDATE invoice_master SET is_cancelled = 0 WHERE id = ?"), {id});
                return s("bill ") + bill + s(" restored");
            case 3:
                db.execute(s("DELETE FROM invoice_item_entries WHERE invoice_id = ?"), {id});
                db.execute(s("DELETE FROM invoice_extra_charges WHERE invoice_id = ?"), {id});
                db.execute(s("DELETE FROM invoice_master WHERE id = ?"), {id});
                return s("bill ") + bill + s(" deleted");
            case 4:
                db.execute(s("INSERT OR REPLACE INTO invoice_item_entries SELECT * FROM "
                             "invoice_item_entries WHERE invoice_id = ? ORDER BY id LIMIT 1"),
                           {id});
                db.execute(s("UPDATE invoice_item_entries SET gst_rate = 0, cgst_amount = 0, "
                             "sgst_amount = 0, igst_amount = 0 WHERE id = (SELECT MAX(id) FROM "
                             "invoice_item_entries WHERE invoice_id = ?)"),
                           {id});
                return s("a line of bill ") + bill + s(" made nil-rated");
            default:
                db.execute(s("UPDATE invoice_extra_charges SET amount = amount + 7.5 WHERE "
                             "invoice_id = ?"),
                           {id});
                return s("charges of bill ") + bill + s(" changed");
        }
    }

    RandomBooks& books_;
    std::mt19937 random_;
    bool merged_ = false;
    int checked_ = 0;
};

TEST(Gstr9KeptSums, EqualTheDerivationAfterEveryKindOfWrite) {
    for (const unsigned seed : {11u, 12u}) {
        SCOPED_TRACE(seed);
        DbTestEnv env;
        RandomBooks books;
        KeptSumsSteps steps(books, seed);
        RandomBooksRun run;
        run.seed = seed;
        run.days = 4;
        run.fewestADay = 12;
        run.mostADay = 20;
        run.firstDay = QDate(2026, 3, 30);  // into 2026-27: the switch closes 2025-26
        bool held = steps.agree(s("the company's set-up"));
        run.afterEach = [&](const KeyedVoucher& k) {
            held = held && steps.agree(s("voucher ") + QString::number(k.index) + s(": ") + k.kind +
                                       s(" ") + k.typed);
            const QString did = held ? steps.step() : QString();
            if (!did.isEmpty()) held = held && steps.agree(did);
            return held;
        };
        books.key(run);
        ASSERT_TRUE(held);
        ASSERT_TRUE(steps.agree(steps.restore()));
        const FyDeleteResult deleted =
            FyDeleteHelper::deleteLastYearInDb(books.db(), books.company().id);
        EXPECT_GT(deleted.voucherCount, 0);
        ASSERT_TRUE(steps.agree(s("the last year deleted")));
        EXPECT_GT(steps.checked(), 60);
    }
}

}  // namespace
