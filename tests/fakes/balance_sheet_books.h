#pragma once
// The worked books of the balance sheet, FY 2025-26, on a seeded chart: openings Proprietor's
// Capital 5,00,000 Cr, Cash 1,00,000 Dr, Sample Bank A/c 1234 3,50,000 Dr, Stock 50,000 Dr; a
// sale to Alpha Traders of 2,00,000 + CGST 18,000 + SGST 18,000; a purchase from Beta Supplies
// of 1,50,000 + 13,500 + 13,500; by bank a receipt of 1,50,000 from Alpha, a payment of
// 1,00,000 to Beta and Plant & Machinery of 1,20,000 (journal); Salary 24,000 by cash.
// As on 31-03-2026 both sides total 6,12,000.00 with a profit of 26,000.00.
#include "fakes/books_fixture.h"

namespace orvanta::test {

inline void writeBalanceSheetBooks(Books& b) {
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    b.ledger(s("USR_ACC_CAPITAL"), s("Proprietor's Capital"), s("GRP_CAPITAL"), -500000);
    b.ledger(s("USR_ACC_BANK1234"), s("Sample Bank A/c 1234"), s("GRP_BANK_ACCOUNTS"), 350000);
    b.ledger(s("USR_ACC_ALPHA"), s("Alpha Traders"), s("GRP_SUNDRY_DEBTORS"));
    b.ledger(s("USR_ACC_BETA"), s("Beta Supplies"), s("GRP_SUNDRY_CREDITORS"));
    b.ledger(s("USR_ACC_PLANT"), s("Plant & Machinery"), s("GRP_FIXED_ASSETS"));
    b.db().execute(s("UPDATE ledgers SET opening_balance = ? WHERE company_id = ? AND "
                     "account_code = ?"),
                   {100000.0, b.company(), s("ACC_CASH")});
    b.db().execute(s("UPDATE ledgers SET opening_balance = ? WHERE company_id = ? AND "
                     "account_code = ?"),
                   {50000.0, b.company(), s("ACC_STOCK_IN_HAND")});
    b.bill({.type = s("SALE"), .no = s("S-1"), .date = s("2025-05-10"),
            .party = s("USR_ACC_ALPHA"), .taxable = 200000, .cgst = 18000, .sgst = 18000,
            .grand = 236000});
    b.bill({.type = s("PURCHASE"), .no = s("P-1"), .date = s("2025-06-10"),
            .party = s("USR_ACC_BETA"), .taxable = 150000, .cgst = 13500, .sgst = 13500,
            .grand = 177000});
    b.payment({.type = s("RECEIPT"), .no = s("R-1"), .date = s("2025-07-01"),
               .party = s("USR_ACC_ALPHA"), .bank = s("USR_ACC_BANK1234"), .total = 150000});
    b.payment({.type = s("PAYMENT"), .no = s("PY-1"), .date = s("2025-07-15"),
               .party = s("USR_ACC_BETA"), .bank = s("USR_ACC_BANK1234"), .total = 100000});
    b.journal({.no = s("J-1"), .date = s("2025-08-01"),
               .lines = {{s("USR_ACC_PLANT"), s("DEBIT"), 120000},
                         {s("USR_ACC_BANK1234"), s("CREDIT"), 120000}}});
    b.payment({.type = s("PAYMENT"), .no = s("PY-2"), .date = s("2025-09-01"),
               .party = s("ACC_SALARY"), .bank = s("ACC_CASH"), .total = 24000});
}

}  // namespace orvanta::test
