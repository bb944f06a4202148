/*
 * Fills a company's books with repeatable random vouchers and keeps the result as a file for later
 * runs. `cachedBooks` returns the file when it exists; otherwise it opens a new one and calls
 * `generate`, which runs a `Writer` inside one transaction. The writer creates the ledgers first,
 * then the vouchers in date order, then the optional TDS payments and GST bills, which build on
 * what came before. `describe` rebuilds the lists of ledger codes from books already on disk. The
 * rows depend on the order of the random draws, so an added or moved draw changes those after it.
 */
#include "ledger_books_generator.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>

#include "services/accounts/default_accounts_data.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "utils/json.h"

namespace orvanta {

namespace {

// Writes one company's books through prepared statements that are reused from row to row. The main
// vouchers draw from `rng_` alone, while the TDS and GST extras have generators of their own, so
// switching an option on leaves the parties, dates and amounts of the main vouchers as they were.
class Writer {
public:
    // The order of the question marks in each statement is the order in which its `insert` call
    // lists the values, so the two change together. `bill_` fixes both states to '03' with no IGST
    // and no round-off; `gstBill_` takes the customer's state, IGST, round-off, original bill and
    // party snapshot as values.
    Writer(SqliteDatabase& db, const QString& companyId, unsigned seed, LedgerBooksOptions options)
        : db_(db),
          company_(companyId),
          rng_(seed),
          options_(options),
          tdsRng_(seed + 1),
          gstRng_(seed + 2),
          bill_(db, QStringLiteral(
                        "INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                        "invoice_date, account_code, company_state_code, customer_state_code, "
                        "supply_type, taxable_amount, cgst_total, sgst_total, igst_total, "
                        "round_off, grand_total) VALUES (?, ?, ?, ?, ?, '03', '03', 'B2B', ?, ?, ?, "
                        "0, 0, ?)")),
          item_(db, QStringLiteral("INSERT INTO invoice_item_entries (invoice_id, item_name, hsn_cd, "
                                   "uqc_code, quantity, rate, gst_rate, cgst_amount, sgst_amount, "
                                   "igst_amount) VALUES (?, ?, '8471', 'NOS', ?, ?, 18, ?, ?, 0)")),
          charge_(db, QStringLiteral("INSERT INTO invoice_extra_charges (invoice_id, account_code, "
                                     "description, amount) VALUES (?, ?, 'Freight', ?)")),
          payment_(db, QStringLiteral("INSERT INTO payment_voucher_master (company_id, voucher_type, "
                                      "voucher_no, voucher_date, account_code, "
                                      "bank_cash_account_code, total_amount) VALUES (?, ?, ?, ?, ?, ?, ?)")),
          extra_(db, QStringLiteral("INSERT INTO payment_voucher_extra_lines (payment_voucher_id, "
                                    "account_code, amount, line_side) VALUES (?, ?, ?, ?)")),
          clearance_(db, QStringLiteral("INSERT INTO payment_clearance_entries (payment_voucher_id, "
                                        "clearance_type, against_invoice_id, ref_no, ref_date, dr_cr, "
                                        "amount_cleared) VALUES (?, ?, ?, ?, ?, ?, ?)")),
          journal_(db, QStringLiteral("INSERT INTO journal_master (company_id, voucher_no, voucher_date, "
                                      "narration) VALUES (?, ?, ?, ?)")),
          entry_(db, QStringLiteral("INSERT INTO journal_entries (journal_id, account_code, entry_type, "
                                    "amount) VALUES (?, ?, ?, ?)")),
          contra_(db, QStringLiteral("INSERT INTO contra_voucher_master (company_id, voucher_no, "
                                     "voucher_date, dr_account_code, cr_account_code, total_amount) "
                                     "VALUES (?, ?, ?, ?, ?, ?)")),
          tdsJournal_(db, QStringLiteral("INSERT INTO journal_master (company_id, voucher_no, "
                                         "voucher_date, narration, tds_against_journal_id) "
                                         "VALUES (?, ?, ?, ?, ?)")),
          tdsEntry_(db, QStringLiteral("INSERT INTO journal_entries (journal_id, account_code, "
                                       "entry_type, amount, tds_section_code, tds_base_amount, "
                                       "tds_party_code) VALUES (?, ?, 'CREDIT', ?, ?, ?, ?)")),
          challan_(db, QStringLiteral("INSERT INTO tds_challans (company_id, payment_voucher_id, "
                                      "tds_ledger_code, tds_month, tds_amount) "
                                      "VALUES (?, ?, ?, ?, ?)")),
          gstBill_(db, QStringLiteral("INSERT INTO invoice_master (company_id, voucher_type, "
                                      "invoice_no, invoice_date, account_code, company_state_code, "
                                      "customer_state_code, supply_type, original_invoice_id, "
                                      "taxable_amount, cgst_total, sgst_total, igst_total, "
                                      "round_off, grand_total, party_snapshot_json) "
                                      "VALUES (?, ?, ?, ?, ?, '03', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          gstItem_(db, QStringLiteral("INSERT INTO invoice_item_entries (invoice_id, item_name, "
                                      "hsn_cd, uqc_code, quantity, rate, gst_rate, cgst_amount, "
                                      "sgst_amount, igst_amount) VALUES (?, 'Item', ?, ?, ?, ?, ?, "
                                      "?, ?, ?)")) {}

    // Each step needs the ones before it: the default accounts supply the ACC_ codes the vouchers
    // post to, the parties must exist before a voucher picks one, and receipts and payments settle
    // bills already written. Returns the codes by kind, and `allLedgers` with the default accounts
    // included.
    GeneratedBooks run(int vouchers) {
        DefaultAccountsData::seedCompany(db_, company_);
        GeneratedBooks books;
        for (int i = 1; i <= 300; ++i) books.customers << party(QStringLiteral("CUS"), i, "GRP_SUNDRY_DEBTORS");
        for (int i = 1; i <= 120; ++i) books.suppliers << party(QStringLiteral("SUP"), i, "GRP_SUNDRY_CREDITORS");
        for (int i = 1; i <= 3; ++i) books.banks << party(QStringLiteral("BANK"), i, "GRP_BANK_ACCOUNTS");
        // These are the same first 20 suppliers that `tdsBill` chooses from, so each party of a
        // TDS journal has a PAN, from ABCDE1000F to ABCDE1019F. Widening the choice there means
        // widening this loop too.
        if (options_.tdsJournalBills)
            for (int i = 0; i < 20; ++i)
                db_.execute(QStringLiteral("UPDATE ledgers SET pan_no = ? WHERE company_id = ? AND "
                                           "account_code = ?"),
                            {QStringLiteral("ABCDE%1F").arg(1000 + i), company_, books.suppliers.at(i)});
        const QStringList expenses = {QStringLiteral("ACC_OFFICE_RENT"), QStringLiteral("ACC_SALARY"),
                                      QStringLiteral("ACC_POWER_FUEL_EXP"), QStringLiteral("ACC_BANK_CHARGES"),
                                      QStringLiteral("ACC_PRINTING_STATIONERY")};
        // The three banks followed by cash. `voucher` relies on this list having at least two
        // different entries when it needs a second account.
        QStringList money = books.banks;
        money << QStringLiteral("ACC_CASH");

        // Bills still to be settled, oldest first, since they are appended in date order. Credit
        // and debit notes are not added, so no receipt or payment is set against them.
        std::vector<std::pair<qint64, double>> openSales;
        std::vector<std::pair<qint64, double>> openPurchases;
        for (int n = 1; n <= vouchers; ++n) {
            const QString date = dateOf(n, vouchers);
            // One draw of 0 to 99 chooses the kind by cumulative limits: 40 % sales, 20 %
            // purchases, 3 % credit notes, 2 % debit notes, 15 % receipts, 12 % payments, 5 %
            // journals and 3 % contras. A draw of 57, for instance, passes the limit of 40 and
            // makes a purchase.
            const int kind = pick(100);
            if (kind < 40) {
                openSales.emplace_back(bill(QStringLiteral("SALE"), n, date, any(books.customers), 2, 20), 0);
            } else if (kind < 60) {
                openPurchases.emplace_back(
                    bill(QStringLiteral("PURCHASE"), n, date, any(books.suppliers), 1, 10), 0);
            } else if (kind < 63) {
                bill(QStringLiteral("CREDIT_NOTE"), n, date, any(books.customers), 1, 0);
            } else if (kind < 65) {
                bill(QStringLiteral("DEBIT_NOTE"), n, date, any(books.suppliers), 1, 0);
            } else if (kind < 80) {
                voucher(QStringLiteral("RECEIPT"), n, date, openSales, books.customers, money, expenses);
            } else if (kind < 92) {
                voucher(QStringLiteral("PAYMENT"), n, date, openPurchases, books.suppliers, money, expenses);
            } else if (kind < 97) {
                journal(n, date, expenses, money);
                // Shares the number and date of the journal just written; the prefixes JV/, JB/
                // and TDS/ keep the voucher numbers apart.
                if (options_.tdsJournalBills) tdsBill(n, date, books.suppliers);
            } else {
                const QString dr = any(money);
                QString cr = any(money);
                // A contra needs two different accounts. When both draws give BANK0002 the credit
                // goes to cash; when both give cash it goes to the first bank.
                if (cr == dr) cr = QStringLiteral("ACC_CASH") == dr ? books.banks.front() : QStringLiteral("ACC_CASH");
                insert(contra_, {company_, QString(QStringLiteral("CN/") + QString::number(n)), date, dr, cr, amount(500, 50000)});
            }
        }
        // Runs after the loop because a month's payment needs the whole tax of that month, which
        // `deducted_` holds only once the last voucher is written.
        if (options_.tdsJournalBills) tdsPayments();
        // Comes after the main vouchers, so their receipts never settle a GST bill and their
        // invoice ids do not depend on this option.
        if (options_.gstBills.count > 0) gstBills(books.customers);
        for (const auto& r : db_.query(QStringLiteral("SELECT account_code FROM ledgers WHERE company_id = ?"),
                                       {company_}))
            books.allLedgers << r.value(QStringLiteral("account_code")).toString();
        return books;
    }

private:
    // Both ends are included, so the result runs from 0 to n - 1 and n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    double amount(double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(rng_) * 100) / 100;
    }
    // Returns a reference into the list, which must not be empty and must outlive the use of the
    // result.
    const QString& any(const QStringList& list) { return list.at(pick(static_cast<int>(list.size()))); }

    // Vouchers spread evenly over 2022-04-01 .. 2025-03-31, in number order.
    static QString dateOf(int n, int total) {
        const QDate first(2022, 4, 1);
        // The span is 1,095 days. With 100,000 vouchers, number 1 falls on day 0, number 50,000 on
        // day 1095 * 49999 / 99999 = 547, which is 2023-09-30, and the last on day 1,095. The
        // divisor is kept at 1 or more, so a single voucher gets the first day instead of a
        // division by zero.
        const qint64 days = first.daysTo(QDate(2025, 3, 31));
        return first.addDays(days * (n - 1) / std::max(1, total - 1)).toString(Qt::ISODate);
    }

    qint64 insert(SqlStatement& st, const QVariantList& values) {
        // SQLite refuses new values on a statement that has been stepped and not reset, so the
        // reset comes before the binding.
        st.reset();
        st.bindAll(values);
        while (st.step()) {
        }
        // The row id belongs to the connection, not to the statement, so it is read before another
        // insert can replace it.
        return db_.lastInsertRowId();
    }

    QString party(const QString& prefix, int i, const char* group) {
        // The number is padded to four digits, so customer 7 becomes CUS0007. The prefix matters
        // beyond the name: `describe` sorts the ledgers into customers, suppliers and banks by it.
        const QString code = prefix + QString::number(i).rightJustified(4, QLatin1Char('0'));
        db_.execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                                   "group_code, opening_balance) VALUES (?, ?, ?, ?, ?, ?)"),
                    {company_, code, QString(prefix + QStringLiteral(" party ") + QString::number(i)), code,
                     QString::fromUtf8(group), amount(0, 20000)});
        return code;
    }

    qint64 bill(const QString& type, int n, const QString& date, const QString& party, int items,
                int chargePercent) {
        double taxable = 0;
        // The lines are kept until the bill's row is written: its totals depend on them, and their
        // own rows need its id.
        std::vector<std::pair<double, double>> lines;
        for (int i = 0; i < items; ++i) {
            const double qty = 1 + pick(20);
            const double rate = amount(50, 5000);
            lines.emplace_back(qty, rate);
            taxable += qty * rate;
        }
        // The percentage is drawn even when `chargePercent` is 0, and then no draw is below it.
        // The amount is drawn only when there is a charge, which is taxed with the items.
        const double charge = pick(100) < chargePercent ? amount(50, 500) : 0;
        taxable += charge;
        // Half of the 18 % GST, rounded to the paisa: a taxable value of 1,234.50 gives 11,110.5,
        // rounded to 11,111, so 111.11 for each half. The grand total is then 1,234.50 + 222.22 =
        // 1,456.72, in agreement with the stored halves.
        const double half = std::round(taxable * 9) / 100;
        const double grand = taxable + 2 * half;
        const qint64 id = insert(bill_, {company_, type, QString(type.left(2) + QLatin1Char('/') + QString::number(n)), date,
                                      party, taxable, half, half, grand});
        // The item rows carry their 9 % shares unrounded, while the bill's halves are rounded once
        // on the whole, freight included.
        for (const auto& [qty, rate] : lines)
            insert(item_, {id, QStringLiteral("Item"), qty, rate, qty * rate * 0.09, qty * rate * 0.09});
        if (charge > 0) insert(charge_, {id, QStringLiteral("ACC_FREIGHT_OUTWARD"), charge});
        return id;
    }

    void voucher(const QString& type, int n, const QString& date,
                 std::vector<std::pair<qint64, double>>& open, const QStringList& parties,
                 const QStringList& money, const QStringList& expenses) {
        // One of the older open bills is settled in full; with none open the amount goes on
        // account.
        qint64 billId = 0;
        // This party and amount stand only for a voucher on account; a settled bill replaces both
        // below.
        QString party = any(parties);
        double total = amount(500, 20000);
        if (!open.empty()) {
            // Chooses among the first 50 open bills, or fewer if fewer are open. Bills join the
            // list in date order, so the one settled is never dated after this voucher.
            const size_t at = static_cast<size_t>(pick(static_cast<int>(std::min<size_t>(open.size(), 50))));
            billId = open[at].first;
            // Taking the bill off the list ensures that no later voucher settles it again.
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(at));
            const auto row = db_.query(
                QStringLiteral("SELECT account_code, grand_total FROM invoice_master WHERE id = ?"), {billId});
            party = row.front().value(QStringLiteral("account_code")).toString();
            total = row.front().value(QStringLiteral("grand_total")).toDouble();
        }
        const QString bank = any(money);
        const qint64 id = insert(payment_, {company_, type, QString(type.left(1) + QLatin1Char('/') + QString::number(n)), date,
                                         party, bank, total});
        // Of 100 draws, 20 add a small expense line and 5 add a line on a second bank or cash
        // account; the rest add nothing. Neither kind changes the voucher's `total`.
        const int extra = pick(100);
        if (extra < 20) {
            insert(extra_, {id, any(expenses), amount(10, 200), QStringLiteral("MAIN")});
        } else if (extra < 25) {
            QString other = any(money);
            // The second account must differ from the first: BANK0001 gives way to cash, the last
            // of the list, and another account gives way to BANK0001.
            if (other == bank) other = bank == money.front() ? money.back() : money.front();
            // The upper limit stays above 10: the smallest bill, one item at 50, comes to 59 with
            // tax, so half of it is 29.50, and a voucher on account starts at 500.
            insert(extra_, {id, other, amount(10, total / 2), QStringLiteral("BANK")});
        }
        // The clearance covers the full amount. A `billId` of 0 means no bill was open, and the
        // reference to a bill is then stored as null.
        insert(clearance_, {id, billId ? QStringLiteral("AGAINST_BILL") : QStringLiteral("ON_ACCOUNT"),
                         billId ? QVariant(billId) : QVariant(), QString(), date,
                         type == QLatin1String("RECEIPT") ? QStringLiteral("CR") : QStringLiteral("DR"), total});
    }

    void journal(int n, const QString& date, const QStringList& expenses, const QStringList& money) {
        const qint64 id = insert(journal_, {company_, QString(QStringLiteral("JV/") + QString::number(n)), date,
                                         QStringLiteral("Expenses booked")});
        const double a = amount(100, 10000);
        const double b = amount(100, 10000);
        insert(entry_, {id, any(expenses), QStringLiteral("DEBIT"), a});
        insert(entry_, {id, any(expenses), QStringLiteral("DEBIT"), b});
        // The credit is the sum of the two debits, so the journal balances. Both debits may fall
        // on the same expense.
        insert(entry_, {id, any(money), QStringLiteral("CREDIT"), a + b});
    }

    int tdsPick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(tdsRng_); }

    // An expense of a TDS section billed by a supplier (the low-numbered ones more often), with
    // GST half the time, and its TDS journal at 10 % of the whole credit.
    void tdsBill(int n, const QString& date, const QStringList& suppliers) {
        struct Section {
            const char* expense;
            const char* code;
            const char* ledger;
        };
        // The draw of the section below is `tdsPick(7)`, so its limit has to follow the number of
        // rows. Rows may share a TDS ledger, and their tax then adds up in one monthly payment.
        static const Section sections[] = {
            {"ACC_OFFICE_RENT", "1009", "ACC_TDS_RENT"},
            {"ACC_MACHINERY_HIRE", "1008", "ACC_TDS_RENT"},
            {"ACC_LEGAL_PROFESSIONAL", "1027", "ACC_TDS_PROF_TECH_FEES"},
            {"ACC_TECHNICAL_FEES", "1026", "ACC_TDS_PROF_TECH_FEES"},
            {"ACC_INTEREST_PAID", "1022", "ACC_TDS_INTEREST"},
            {"ACC_COMMISSION_SALES", "1019", "ACC_TDS_COMMISSION"},
            {"ACC_FREIGHT_OUTWARD", "1025", "ACC_TDS_TRANSPORT"}};
        // The smaller of two draws favours low numbers: the first supplier comes up in 39 cases of
        // 400, the twentieth in 1 of 400. The list must hold at least 20 suppliers.
        const QString party = suppliers.at(std::min(tdsPick(20), tdsPick(20)));
        const Section& s = sections[tdsPick(7)];
        const double base = std::round(std::uniform_real_distribution<double>(5000, 60000)(tdsRng_) * 100) / 100;
        const double gst = tdsPick(2) ? std::round(base * 18) / 100 : 0;
        const QString no = QString::number(n);
        const qint64 id = insert(journal_, {company_, QString(QStringLiteral("JB/") + no), date,
                                            QStringLiteral("Journal bill")});
        insert(entry_, {id, QString::fromLatin1(s.expense), QStringLiteral("DEBIT"), base});
        if (gst > 0) insert(entry_, {id, QStringLiteral("ACC_IGST_INPUT"), QStringLiteral("DEBIT"), gst});
        insert(entry_, {id, party, QStringLiteral("CREDIT"), base + gst});
        // The tax is rounded up to a whole rupee. A credit of 11,800.59 gives 118,005.9, rounded
        // to 118,006, so 1,180.06 and finally 1,181. The inner rounding to the paisa removes
        // floating-point residue, which could otherwise lift an exact 1,180 to 1,181.
        const double tds = std::ceil(std::round((base + gst) * 10) / 100);
        // A second journal, tied to the bill's journal through its id, moves the tax from the
        // party to the TDS ledger. Its credit line also records the section code, the amount the
        // tax was worked out on and the party.
        const qint64 t = insert(tdsJournal_, {company_, QString(QStringLiteral("TDS/") + no), date,
                                              QStringLiteral("TDS"), id});
        insert(entry_, {t, party, QStringLiteral("DEBIT"), tds});
        insert(tdsEntry_, {t, QString::fromLatin1(s.ledger), tds, QString::fromLatin1(s.code), base + gst, party});
        // The first seven characters of the date are the year and month, which `tdsPayments` later
        // turns back into a date. A new key starts at zero.
        deducted_[{QString::fromLatin1(s.ledger), date.left(7)}] += tds;
    }

    // One payment per TDS ledger and month, on the 7th of the next month.
    void tdsPayments() {
        int k = 0;
        // The map is ordered by ledger and then month, so the TDSP/ numbers follow that order and
        // not the dates. Tax of 2024-12 is paid on 2025-01-07, and that of 2025-03 on 2025-04-07,
        // after the last ordinary voucher.
        for (const auto& [key, amount] : deducted_) {
            const QString date = QDate::fromString(key.second + QStringLiteral("-07"), Qt::ISODate)
                                     .addMonths(1)
                                     .toString(Qt::ISODate);
            const qint64 id = insert(payment_, {company_, QStringLiteral("PAYMENT"),
                                                QString(QStringLiteral("TDSP/") + QString::number(++k)), date,
                                                key.first, QStringLiteral("ACC_CASH"), amount});
            // The challan keeps the month of the deduction, not that of the payment.
            insert(challan_, {company_, id, key.first, key.second, amount});
        }
    }

    int gstPick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gstRng_); }
    double gstAmount(double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(gstRng_) * 100) / 100;
    }
    static double paise(double v) { return std::round(v * 100) / 100; }

    void gstBills(const QStringList& customers) {
        struct Code {
            const char* hsn;
            const char* unit;
            double rate;
        };
        // Codes of four, six and eight digits, some of them the beginning of others (8471, 847130,
        // 84713010), with rates from 0 to 40 %. The lines below draw with `gstPick(20)`, so a row
        // added here needs that limit raised.
        static const Code codes[] = {
            {"7102", "CTS", 0.25},     {"7113", "GMS", 3},       {"1006", "KGS", 5},
            {"0713", "KGS", 5},        {"100630", "KGS", 5},     {"8471", "NOS", 18},
            {"847130", "NOS", 18},     {"84713010", "NOS", 18},  {"8517", "NOS", 18},
            {"3004", "NOS", 12},       {"300490", "NOS", 12},    {"6109", "PCS", 12},
            {"8703", "NOS", 28},       {"870323", "NOS", 28},    {"2402", "NOS", 40},
            {"2202", "BTL", 40},       {"4901", "NOS", 0},       {"9983", "OTH", 18},
            {"6403", "PRS", 18},       {"3401", "KGS", 18}};
        // A third of the customers registered, a fifth in another state.
        std::vector<QString> gstins(static_cast<size_t>(customers.size()));
        std::vector<QString> states(static_cast<size_t>(customers.size()));
        for (int i = 0; i < customers.size(); ++i) {
            const size_t k = static_cast<size_t>(i);
            // The two patterns overlap, giving all four combinations of state and registration.
            // Index 9 is in the other state and registered, as 07ABCDE1009F1Z5; index 4 is in the
            // other state and has no GSTIN.
            states[k] = i % 5 == 4 ? QStringLiteral("07") : QStringLiteral("03");
            if (i % 3 != 0) continue;
            gstins[k] = states[k] + QStringLiteral("ABCDE%1F1Z5").arg(1000 + i);
            db_.execute(QStringLiteral("UPDATE ledgers SET gstin = ? WHERE company_id = ? AND "
                                       "account_code = ?"),
                        {gstins[k], company_, customers.at(i)});
        }
        const QDate first = QDate::fromString(options_.gstBills.first, Qt::ISODate);
        const qint64 days = first.daysTo(QDate::fromString(options_.gstBills.last, Qt::ISODate));
        const int total = options_.gstBills.count;
        std::vector<std::pair<qint64, int>> sales;  // bill id, customer
        for (int n = 1; n <= total; ++n) {
            const QString date =
                first.addDays(days * (n - 1) / std::max(1, total - 1)).toString(Qt::ISODate);
            // About one bill in ten is a credit note, once there is a sale to refer to. While
            // there is none, the draw is skipped.
            const bool note = !sales.empty() && gstPick(10) == 0;
            qint64 original = 0;
            int c = gstPick(static_cast<int>(customers.size()));
            if (note) {
                // The note takes its customer from the sale it refers to, replacing the one just
                // drawn. A sale can be chosen more than once, and since dates never go back, a
                // note is never dated before its sale.
                const auto& s = sales[static_cast<size_t>(gstPick(static_cast<int>(sales.size())))];
                original = s.first;
                c = s.second;
            }
            const size_t k = static_cast<size_t>(c);
            const bool inter = states[k] != QLatin1String("03");
            struct Line {
                const Code* code;
                double qty, rate, taxable, tax;
            };
            std::vector<Line> lines;
            // About one sale in 50 has rates of 20,000 to 80,000 instead of 50 to 5,000. Notes are
            // left out of this and take a quantity of 1 per line.
            const bool large = !note && gstPick(50) == 0;
            const int count = 1 + gstPick(3);
            double taxable = 0, tax = 0;
            for (int i = 0; i < count; ++i) {
                const Code* code = &codes[gstPick(20)];
                const double qty = note ? 1 : 1 + gstPick(20);
                const double rate = large ? gstAmount(20000, 80000) : gstAmount(50, 5000);
                // Value and tax are rounded to the paisa line by line before they are added up: 3
                // at 333.33 is 999.99, and 0.25 % of it, 2.499975, becomes 2.50.
                const double value = paise(qty * rate);
                lines.push_back({code, qty, rate, value, paise(value * code->rate / 100)});
                taxable += value;
                tax += lines.back().tax;
            }
            double freight = 0;
            if (gstPick(5) == 0) {  // freight at 18 %
                freight = gstAmount(50, 500);
                taxable += freight;
                tax += paise(freight * 0.18);
            }
            taxable = paise(taxable);
            // An odd paisa is rounded up in both halves: a tax of 0.25 gives 0.13 twice. The total
            // below therefore adds 2 * half and not `tax`, so that it agrees with the stored
            // amounts.
            const double half = paise(tax / 2);
            const double igst = inter ? paise(tax) : 0;
            const double grandExact = taxable + (inter ? igst : 2 * half);
            // The total goes to the whole rupee and the difference is stored as the round-off:
            // 1,180.40 becomes 1,180 with -0.40.
            const double grand = std::round(grandExact);
            Json party = Json::object();
            party["name"] = QStringLiteral("CUS party %1").arg(c + 1).toStdString();
            party["gstin"] = gstins[k].toStdString();
            // Skips the two-digit state code of the GSTIN and takes the ten characters of the PAN
            // after it.
            party["pan"] = gstins[k].isEmpty() ? "" : gstins[k].mid(2, 10).toStdString();
            party["address"] = "12, Mall Road, Ludhiana";
            party["phone"] = "9876543210";
            party["email"] = "";
            const QString type = note ? QStringLiteral("CREDIT_NOTE") : QStringLiteral("SALE");
            const qint64 id = insert(
                gstBill_, {company_, type,
                           QString((note ? QStringLiteral("GC/") : QStringLiteral("GS/")) +
                                   QString::number(n)),
                           date, customers.at(c), states[k],
                           gstins[k].isEmpty() ? QStringLiteral("B2C") : QStringLiteral("B2B"),
                           original ? QVariant(original) : QVariant(), taxable,
                           inter ? 0.0 : half, inter ? 0.0 : half, igst, paise(grand - grandExact),
                           grand, QString::fromStdString(party.dump())});
            for (const Line& l : lines) {
                // These halves are rounded per line, those of the bill from the summed tax. Two
                // lines with 0.25 of tax each store 0.13 and 0.13 per head, while the bill stores
                // 0.25.
                const double h = inter ? 0.0 : paise(l.tax / 2);
                insert(gstItem_, {id, QString::fromLatin1(l.code->hsn), QString::fromLatin1(l.code->unit),
                                  l.qty, l.rate, l.code->rate, h, h, inter ? l.tax : 0.0});
            }
            if (freight > 0) insert(charge_, {id, QStringLiteral("ACC_FREIGHT_OUTWARD"), freight});
            // Only sales join the list, so a credit note never refers to another note.
            if (!note) sales.emplace_back(id, c);
        }
    }

    SqliteDatabase& db_;
    QString company_;
    std::mt19937 rng_;
    LedgerBooksOptions options_;
    std::mt19937 tdsRng_;
    std::mt19937 gstRng_;
    std::map<std::pair<QString, QString>, double> deducted_;  // (TDS ledger, month) -> tax
    SqlStatement bill_, item_, charge_, payment_, extra_, clearance_, journal_, entry_, contra_;
    SqlStatement tdsJournal_, tdsEntry_, challan_;
    SqlStatement gstBill_, gstItem_;
};

}  // namespace

GeneratedBooks LedgerBooksGenerator::describe(SqliteDatabase& db, const QString& companyId) {
    GeneratedBooks books;
    // Ordering by row id gives the ledgers in the order they were written, so the first customer
    // is CUS0001, as in the lists `run` returns. Default accounts such as ACC_BANK_CHARGES begin
    // with ACC_ and so join `allLedgers` only.
    SqlStatement st(db, QStringLiteral("SELECT account_code FROM ledgers WHERE company_id = ? "
                                       "ORDER BY rowid"));
    st.bind(1, companyId);
    while (st.step()) {
        const QString code = st.text(0);
        books.allLedgers << code;
        if (code.startsWith(QLatin1String("CUS"))) books.customers << code;
        if (code.startsWith(QLatin1String("SUP"))) books.suppliers << code;
        if (code.startsWith(QLatin1String("BANK"))) books.banks << code;
    }
    return books;
}

GeneratedBooks LedgerBooksGenerator::generate(SqliteDatabase& db, const QString& companyId,
                                              int vouchers, unsigned seed,
                                              LedgerBooksOptions options) {
    // One transaction holds all the rows, which spares SQLite a commit per insert. The commit is
    // reached only when `run` has returned, and by then the temporary `Writer` and its statements
    // are gone.
    SqlTransaction txn(db);
    GeneratedBooks books = Writer(db, companyId, seed, options).run(vouchers);
    txn.commit();
    return books;
}

int LedgerBooksGenerator::benchVoucherCount() {
    const int n = qEnvironmentVariableIntValue("ORVANTA_BENCH_VOUCHERS");
    // An unset variable or one that is not a number reads as 0, so these and negative values give
    // 100,000.
    return n > 0 ? n : 100000;
}

QString LedgerBooksGenerator::cachedBooks(const QString& folder, const QString& name,
                                          const QString& companyId, LedgerBooksOptions options) {
    QDir().mkpath(folder);
    const int vouchers = benchVoucherCount();
    // The name carries the version, seed, schema version and voucher count, so a change to one of
    // them leads to a new file. The options are not in it: each set of options needs a `name` of
    // its own, and a change to the generated rows needs a new `kVersion`.
    const QString path = QDir(folder).filePath(QStringLiteral("%1-g%2-s%3-v%4-n%5.db")
                                                   .arg(name)
                                                   .arg(kVersion)
                                                   .arg(kSeed)
                                                   .arg(DatabaseHelper::kSchemaVersion)
                                                   .arg(vouchers));
    if (QFile::exists(path)) return path;
    // The books are built under another name and renamed at the end, so an interrupted run leaves
    // nothing that the check above would take for finished books.
    const QString part = path + QStringLiteral(".part");
    // Clears what an interrupted run left, the empty suffix standing for the database itself. A
    // stale log beside a new database of the same name could be applied to it by SQLite.
    for (const char* side : {"", "-wal", "-shm", "-journal"})
        QFile::remove(part + QString::fromLatin1(side));
    QElapsedTimer timer;
    timer.start();
    auto db = DatabaseHelper::instance().openDatabase(part);
    generate(*db, companyId, vouchers, kSeed, options);
    db->close();  // the last connection's close folds the log into the file
    // The rename moves a single file, so it has to wait for the close.
    QFile::rename(part, path);
    std::printf("generated %d vouchers in %.1f s: %s\n", vouchers, timer.elapsed() / 1000.0,
                qPrintable(path));
    return path;
}

}  // namespace orvanta
