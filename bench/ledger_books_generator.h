#pragma once
// Writes a company's books of a given number of vouchers over three financial years
// (2022-23 to 2024-25), in the mix a trading business keeps: sales and purchases with item
// lines and some extra charges, notes, receipts and payments (some with extra lines, some over
// two banks) with their clearances, journals and contras. The same seed gives the same books.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {

class SqliteDatabase;

struct GeneratedBooks {
    QStringList customers;
    QStringList suppliers;
    QStringList banks;
    QStringList allLedgers;  // every ledger of the company
};

// Sale bills and credit notes of the GST returns, spread evenly over first..last (yyyy-mm-dd):
// a month for GSTR-1, a financial year for GSTR-9.
struct GstBillsOption {
    int count = 0;  // 0: none
    QString first;
    QString last;
};

struct LedgerBooksOptions {
    // Beside every ordinary journal, a journal bill of a TDS section to one of the first 20
    // suppliers (who get a PAN) with its automatic TDS journal, and at the end one TDS payment
    // with its challan per TDS ledger and month. Drawn from a second random stream, so the rest
    // of the books stays as without it.
    bool tdsJournalBills = false;
    // After the other vouchers, `count` GST bills from a stream of their own: nine in ten sale
    // bills, one in ten credit notes against one of those; a third of the customers registered
    // (GSTIN on the ledger and in each bill's party snapshot), a fifth in another state; one to
    // three lines of 20 HSN codes at 0.25 % to 40 %, some bills above Rs 1,00,000, freight on a
    // fifth. Company state 03.
    GstBillsOption gstBills{};
};

class LedgerBooksGenerator {
public:
    // REQUIRES: db holds the company schema and nothing of the company yet.
    static GeneratedBooks generate(SqliteDatabase& db, const QString& companyId, int vouchers,
                                   unsigned seed = kSeed, LedgerBooksOptions options = {});
    // The parties, banks and ledgers of books generated before (a cached file).
    static GeneratedBooks describe(SqliteDatabase& db, const QString& companyId);

    // The vouchers a benchmark's books hold: ORVANTA_BENCH_VOUCHERS, or 100,000.
    static int benchVoucherCount();
    // The path of the cached books named `name` in `folder`, generated there first (through a
    // ".part" file renamed once whole) when no cached file of this generator, seed, schema and
    // size exists yet.
    static QString cachedBooks(const QString& folder, const QString& name,
                               const QString& companyId, LedgerBooksOptions options = {});

    static constexpr unsigned kSeed = 20240401;
    // Changes whenever the books it writes change, so that cached files are made afresh.
    static constexpr int kVersion = 2;
};

}  // namespace orvanta
