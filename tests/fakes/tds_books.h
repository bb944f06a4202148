#pragma once
// A first quarter of TDS on job work, written into a company's voucher tables on test::Books:
// "M/s. Alpha & Sons" (PAN ABCPA1234D) deducted 200 in April on a bill of 20,000 and 300 in
// June on one of 30,000; "Beta Traders" (no PAN) 150 in May by a journal linked to a bill that
// is no longer there. April's challan (BSR 0510032, no. 12345 of 2025-05-07) paid 200 on 7 May;
// May's, unnumbered, 150 with interest 3 on 20 August 2025. The account reads "TDS Job Work".
#include <QtCore/QString>

#include "fakes/books_fixture.h"

namespace orvanta::test {

inline void seedTdsQuarter(Books& books) {
    SqliteDatabase& db = books.db();
    const QString co = books.company();
    const auto q = [](const char* t) { return QString::fromUtf8(t); };
    db.execute(q("UPDATE ledgers SET name_en = 'TDS Job Work' WHERE company_id = ? AND "
                 "account_code = 'ACC_TDS_JOB_WORK'"),
               {co});
    books.ledger(q("ALPHA"), q("M/s. Alpha & Sons"), q("GRP_SUNDRY_CREDITORS"));
    db.execute(q("UPDATE ledgers SET pan_no = 'ABCPA1234D' WHERE company_id = ? AND "
                 "account_code = 'ALPHA'"),
               {co});
    books.ledger(q("BETA"), q("Beta Traders"), q("GRP_SUNDRY_CREDITORS"));

    const auto deduct = [&](const char* no, const char* date, const char* party, double tds,
                            QVariant invoice) {
        JournalSpec j;
        j.no = q(no);
        j.date = q(date);
        j.lines = {{q(party), q("DEBIT"), tds}, {q("ACC_TDS_JOB_WORK"), q("CREDIT"), tds}};
        j.tdsAgainstInvoice = std::move(invoice);
        books.journal(j);
    };
    const auto purchase = [&](const char* no, const char* date, double grand) {
        BillSpec b;
        b.type = q("PURCHASE");
        b.no = q(no);
        b.date = q(date);
        b.party = q("ALPHA");
        b.grand = grand;
        return books.bill(b);
    };
    deduct("TDS/ALPHA/45", "2025-04-10", "ALPHA", 200, purchase("45", "2025-04-10", 20000));
    deduct("TDS/BETA/9", "2025-05-12", "BETA", 150, 9999);
    deduct("TDS/ALPHA/61", "2025-06-15", "ALPHA", 300, purchase("61", "2025-06-15", 30000));

    const auto challan = [&](const char* no, const char* paid, const char* month, double tds,
                             double interest, QVariant bsr, QVariant challanNo,
                             QVariant challanDate) {
        PaymentSpec p;
        p.no = q(no);
        p.date = q(paid);
        p.party = q("ACC_TDS_JOB_WORK");
        p.total = tds + interest;
        const qint64 id = books.payment(p);
        db.execute(q("INSERT INTO tds_challans (company_id, payment_voucher_id, tds_ledger_code, "
                     "tds_month, tds_amount, interest_amount, bsr_code, challan_no, challan_date) "
                     "VALUES (?, ?, 'ACC_TDS_JOB_WORK', ?, ?, ?, ?, ?, ?)"),
                   {co, id, q(month), tds, interest, bsr, challanNo, challanDate});
    };
    challan("PV/1", "2025-05-07", "2025-04", 200, 0, q("0510032"), q("12345"), q("2025-05-07"));
    challan("PV/2", "2025-08-20", "2025-05", 150, 3, QVariant(), QVariant(), QVariant());
}

}  // namespace orvanta::test
