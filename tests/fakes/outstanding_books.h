#pragma once
// The outstanding report's small books: four debtors and a creditor whose bills fall at the
// edges of every age bucket on 31-03-2025, with receipts against bills and on account, a
// credit note, a future-dated opening bill, a journal bill with its TDS journal and a debit
// note. What each party owes is in the comments; the tests read the same figures.
#include <QtCore/QString>

#include "fakes/books_fixture.h"

namespace orvanta::test {

struct OutstandingBookIds {
    qint64 s101 = 0;  // Alpha's sale bill S-101
    qint64 s104 = 0;
    qint64 kb77 = 0;  // Kappa's journal bill
};

inline OutstandingBookIds writeOutstandingBooks(Books& b) {
    const auto q = [](const char* t) { return QString::fromUtf8(t); };
    OutstandingBookIds ids;
    b.ledger(q("ALPHA"), q("Alpha & Sons"), q("GRP_SUNDRY_DEBTORS"));
    b.ledger(q("BETA"), q("Beta Traders"), q("GRP_SUNDRY_DEBTORS"));
    b.ledger(q("EPS"), q("Epsilon Agencies"), q("GRP_SUNDRY_DEBTORS"));
    b.ledger(q("FOX"), q("Foxtrot Mills"), q("GRP_SUNDRY_DEBTORS"), 700);
    b.ledger(q("KAPPA"), q("Kappa Suppliers"), q("GRP_SUNDRY_CREDITORS"));
    const auto sale = [&b, &q](const char* no, const char* date, const char* party, double amount,
                               const char* type = "SALE") {
        return b.bill({.type = q(type),
                       .no = q(no),
                       .date = q(date),
                       .party = q(party),
                       .taxable = amount,
                       .grand = amount});
    };
    // Alpha & Sons: 9,280.00 Dr; 1,180 | 2,450 | 900 | 5,000, on account -250.
    ids.s101 = sale("S-101", "2025-03-01", "ALPHA", 1180);    // 30 days
    sale("S-102", "2025-02-28", "ALPHA", 2360);               // 31
    sale("S-103", "2025-01-30", "ALPHA", 590);                // 60
    ids.s104 = sale("S-104", "2025-01-29", "ALPHA", 1000);    // 61, 400 received
    sale("S-105", "2024-12-31", "ALPHA", 300);                // 90
    sale("S-106", "2024-12-30", "ALPHA", 5000);               // 91
    sale("CN-7", "2025-02-14", "ALPHA", 500, "CREDIT_NOTE");  // 45
    const qint64 r1 = b.payment({.type = q("RECEIPT"),
                                 .no = q("R-1"),
                                 .date = q("2025-03-05"),
                                 .party = q("ALPHA"),
                                 .total = 400});
    b.clearance(r1, q("AGAINST_BILL"), q("against_invoice_id"), ids.s104, 400);
    const qint64 r2 = b.payment({.type = q("RECEIPT"),
                                 .no = q("R-2"),
                                 .date = q("2025-03-06"),
                                 .party = q("ALPHA"),
                                 .total = 250});
    b.clearance(r2, q("ON_ACCOUNT"), QString(), 0, 250, q("CR"), q("ADV"), q("2025-03-06"));
    // Beta Traders: a receipt on account of 500.
    b.payment({.type = q("RECEIPT"),
               .no = q("R-3"),
               .date = q("2025-03-10"),
               .party = q("BETA"),
               .total = 500});
    // Epsilon Agencies: 1,000 sold and received against the bill: settled.
    const qint64 e1 = sale("S-201", "2025-03-02", "EPS", 1000);
    const qint64 r4 = b.payment({.type = q("RECEIPT"),
                                 .no = q("R-4"),
                                 .date = q("2025-03-12"),
                                 .party = q("EPS"),
                                 .total = 1000});
    b.clearance(r4, q("AGAINST_BILL"), q("against_invoice_id"), e1, 1000);
    // Foxtrot Mills: its opening 700 as one bill dated after the report date (-10 days).
    b.openingBill(q("FOX"), QVariant(), q("2025-04-10"), 700, q("DR"));
    // Kappa Suppliers: 9,700.00 Cr; 9,000 | 1,000 | 0 | -300.
    b.bill({.type = q("PURCHASE"),
            .no = q("P-1"),
            .date = q("2025-02-01"),
            .party = q("KAPPA"),
            .taxable = 1000,
            .grand = 1000});  // 58 days
    ids.kb77 = b.journal(
        {.no = q("JV-1"),
         .date = q("2025-03-10"),
         .lines = {{q("KAPPA"), q("CREDIT"), 10000}, {q("ACC_PURCHASE"), q("DEBIT"), 10000}},
         .partyBillNo = q("KB-77")});  // 21 days
    b.journal({.no = q("JV-2"),
               .date = q("2025-03-10"),
               .lines = {{q("KAPPA"), q("DEBIT"), 1000}, {q("ACC_TDS_194C"), q("CREDIT"), 1000}},
               .tdsAgainstJournal = ids.kb77});
    b.bill({.type = q("DEBIT_NOTE"),
            .no = q("DN-3"),
            .date = q("2024-11-20"),
            .party = q("KAPPA"),
            .taxable = 300,
            .grand = 300});  // 131 days
    return ids;
}

}  // namespace orvanta::test
