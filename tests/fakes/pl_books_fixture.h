#pragma once
// The worked books of the profit and loss tests, financial year 2025-26, written straight into
// the voucher tables of a seeded company.
#include <QtCore/QString>

#include "fakes/books_fixture.h"

namespace orvanta::test {

inline void setStockOpening(Books& books, double opening) {
    books.db().execute(QStringLiteral("UPDATE ledgers SET opening_balance = ? WHERE company_id = ? "
                                      "AND account_code = 'ACC_STOCK_IN_HAND'"),
                       {opening, books.company()});
}

// A journal of one debit and one credit line of `amount`.
inline void plJournal(Books& books, const QString& no, const QString& date, const QString& debit,
                      const QString& credit, double amount) {
    books.journal({.no = no,
                   .date = date,
                   .lines = {{debit, QStringLiteral("DEBIT"), amount},
                             {credit, QStringLiteral("CREDIT"), amount}}});
}

// Opening stock `opening`, purchases 60,000, sales 80,000 (with a closing stock of 15,000:
// gross and nett profit 25,000 when the opening is 10,000).
inline void seedSimpleBooks(Books& books, double opening) {
    books.ledger(QStringLiteral("CUST"), QStringLiteral("Customer"), QStringLiteral("GRP_SUNDRY_DEBTORS"));
    books.ledger(QStringLiteral("SUPP"), QStringLiteral("Supplier"), QStringLiteral("GRP_SUNDRY_CREDITORS"));
    setStockOpening(books, opening);
    books.bill({.type = QStringLiteral("PURCHASE"), .no = QStringLiteral("P1"),
                .date = QStringLiteral("2025-05-05"), .party = QStringLiteral("SUPP"),
                .taxable = 60000, .grand = 60000});
    books.bill({.type = QStringLiteral("SALE"), .no = QStringLiteral("S1"),
                .date = QStringLiteral("2025-06-10"), .party = QStringLiteral("CUST"),
                .taxable = 80000, .grand = 80000});
}

// Opening stock 20,000; a sale of 1,00,000 (round-off +0.40), a credit note of 5,000, "Sales
// Export" debited 2,000; a purchase of 70,000 (round-off +0.30); power and fuel 3,000; salary
// 12,000, office rent 6,000, depreciation on machinery 1,500; interest received 800. With a
// closing stock of 30,000: gross profit 30,000.00, nett profit 11,300.10.
inline void seedWorkedBooks(Books& books) {
    books.ledger(QStringLiteral("CUST"), QStringLiteral("Customer"), QStringLiteral("GRP_SUNDRY_DEBTORS"));
    books.ledger(QStringLiteral("SUPP"), QStringLiteral("Supplier"), QStringLiteral("GRP_SUNDRY_CREDITORS"));
    books.ledger(QStringLiteral("SALES_EXPORT"), QStringLiteral("Sales Export"), QStringLiteral("GRP_SALES"));
    books.ledger(QStringLiteral("DEP_MACH"), QStringLiteral("Depreciation on Machinery"),
                 QStringLiteral("GRP_DEPRECIATION"));
    setStockOpening(books, 20000);
    const QString cash = QStringLiteral("ACC_CASH");
    books.bill({.type = QStringLiteral("SALE"), .no = QStringLiteral("S1"),
                .date = QStringLiteral("2025-05-10"), .party = QStringLiteral("CUST"),
                .taxable = 100000, .roundOff = 0.40, .grand = 100000.40});
    books.bill({.type = QStringLiteral("CREDIT_NOTE"), .no = QStringLiteral("CN1"),
                .date = QStringLiteral("2025-06-10"), .party = QStringLiteral("CUST"),
                .taxable = 5000, .grand = 5000});
    books.bill({.type = QStringLiteral("PURCHASE"), .no = QStringLiteral("P1"),
                .date = QStringLiteral("2025-05-05"), .party = QStringLiteral("SUPP"),
                .taxable = 70000, .roundOff = 0.30, .grand = 70000.30});
    plJournal(books, QStringLiteral("J1"), QStringLiteral("2025-07-01"), QStringLiteral("SALES_EXPORT"), cash, 2000);
    plJournal(books, QStringLiteral("J2"), QStringLiteral("2025-07-02"), QStringLiteral("ACC_POWER_FUEL_EXP"), cash, 3000);
    books.journal({.no = QStringLiteral("J3"),
                   .date = QStringLiteral("2025-08-31"),
                   .lines = {{QStringLiteral("ACC_SALARY"), QStringLiteral("DEBIT"), 12000},
                             {QStringLiteral("ACC_OFFICE_RENT"), QStringLiteral("DEBIT"), 6000},
                             {QStringLiteral("DEP_MACH"), QStringLiteral("DEBIT"), 1500},
                             {cash, QStringLiteral("CREDIT"), 19500}}});
    plJournal(books, QStringLiteral("J4"), QStringLiteral("2025-09-30"), cash,
              QStringLiteral("ACC_INTEREST_RECEIVED"), 800);
}

}  // namespace orvanta::test
