#pragma once
// The books of one bank account for the reconciliation's tests: "Sample Bank A/c 1234" with an
// opening of 10,000.00 Dr, an uncleared deposited cheque of the opening, receipts, payments (one
// over a party and an expense line) and a contra, April to June 2025.
#include "fakes/books_fixture.h"
#include "fakes/utf8_text.h"

namespace orvanta::test {

struct BankReconBooks {
    static inline const QString kCompany = QStringLiteral("OVCOMP001");
    static inline const QString kBank = QStringLiteral("ACC_SAMPLE_BANK");

    qint64 chq778 = 0, r12 = 0, r15 = 0, r20 = 0, p7 = 0, p9 = 0;

    explicit BankReconBooks(Books& b) {
        b.ledger(kBank, s("Sample Bank A/c 1234"), s("GRP_BANK_ACCOUNTS"), 10000);
        b.ledger(s("ACC_ALPHA"), s("Alpha & Sons"), s("GRP_SUNDRY_DEBTORS"));
        b.ledger(s("ACC_BETA"), s("Beta Traders"), s("GRP_SUNDRY_DEBTORS"));
        b.ledger(s("ACC_GAMMA"), s("Gamma Stores"), s("GRP_SUNDRY_DEBTORS"));
        b.ledger(s("ACC_KAPPA"), s("Kappa Suppliers"), s("GRP_SUNDRY_CREDITORS"));
        chq778 = b.openingBankItem(kBank, s("DEPOSITED"), s("CHQ-778"), s("2025-03-28"), 1500);
        const auto receipt = [&](const char* no, const char* date, const char* party, double amt) {
            return b.payment({.type = s("RECEIPT"), .no = s(no), .date = s(date), .party = s(party),
                              .bank = kBank, .total = amt});
        };
        r12 = receipt("R/12", "2025-04-05", "ACC_ALPHA", 5000);
        r15 = receipt("R/15", "2025-04-09", "ACC_BETA", 5000);
        r20 = receipt("R/20", "2025-05-15", "ACC_GAMMA", 3000);
        b.db().execute(s("INSERT INTO bank_reconciliation_status (company_id, bank_account_code, "
                         "src_table, src_id, clr_date) VALUES (?, ?, 'PAYMENT', ?, '2025-05-18')"),
                       {kCompany, kBank, r20});
        p7 = b.payment({.no = s("P/7"), .date = s("2025-03-30"), .party = s("ACC_KAPPA"),
                        .bank = kBank, .total = 2000});
        p9 = b.payment({.no = s("P/9"), .date = s("2025-05-02"), .party = s("ACC_KAPPA"),
                        .bank = kBank, .total = 7500,
                        .extras = {{s("ACC_OFFICE_RENT"), 3500, s("MAIN")}}});
        b.contra(s("CN/3"), s("2025-06-01"), kBank, s("ACC_CASH"), 2000);
    }
};

}  // namespace orvanta::test
