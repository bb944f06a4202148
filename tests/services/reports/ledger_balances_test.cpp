// The balances of every account in one statement against the one-account calls, over generated
// books holding every kind of voucher and line the engine knows.
#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <random>

#include "fakes/books_fixture.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kCo = QStringLiteral("OVCOMP001");

// Books of `vouchers` random vouchers over 2023-04-01 .. 2025-12-31: bills of the four kinds with
// charges of both signs (some on system ledgers), taxes, round-off of both signs; payments and
// receipts with extra lines on both sides, some on system ledgers or on a code without a ledger
// row; journals and contras touching system ledgers too; one voucher in eight cancelled.
class RandomBooks {
  public:
    RandomBooks(Books& books, unsigned seed) : books_(books), rng_(seed) {}

    void write(int vouchers) {
        for (int i = 1; i <= 6; ++i)
            books_.ledger(QStringLiteral("CUS%1").arg(i), QStringLiteral("Customer %1").arg(i),
                          QStringLiteral("GRP_SUNDRY_DEBTORS"), money(-5000, 5000));
        for (int i = 1; i <= 4; ++i)
            books_.ledger(QStringLiteral("SUP%1").arg(i), QStringLiteral("Supplier %1").arg(i),
                          QStringLiteral("GRP_SUNDRY_CREDITORS"), money(-5000, 5000));
        books_.ledger(QStringLiteral("BANK1"), QStringLiteral("Bank One"),
                      QStringLiteral("GRP_BANK_ACCOUNTS"), 1000.55);
        books_.ledger(QStringLiteral("BANK2"), QStringLiteral("Bank Two"),
                      QStringLiteral("GRP_BANK_ACCOUNTS"));
        for (int n = 1; n <= vouchers; ++n) {
            const QString no = QString::number(n);
            const QString date = dateOf();
            const bool cancelled = pick(8) == 0;
            switch (pick(5)) {
                case 0:
                case 1:
                    bill(no, date, cancelled);
                    break;
                case 2:
                    payment(no, date, cancelled);
                    break;
                case 3:
                    journal(no, date, cancelled);
                    break;
                default:
                    books_.contra(QStringLiteral("CT") + no, date, any(kMoney), any(kMoney),
                                  money(1, 9000), cancelled);
            }
        }
    }

  private:
    inline static const QStringList kParties = {
        QStringLiteral("CUS1"), QStringLiteral("CUS2"),      QStringLiteral("CUS3"),
        QStringLiteral("CUS4"), QStringLiteral("CUS5"),      QStringLiteral("CUS6"),
        QStringLiteral("SUP1"), QStringLiteral("SUP2"),      QStringLiteral("SUP3"),
        QStringLiteral("SUP4"), QStringLiteral("NO_LEDGER"), QStringLiteral("ACC_ROUND_OFF")};
    inline static const QStringList kMoney = {QStringLiteral("BANK1"), QStringLiteral("BANK2"),
                                              QStringLiteral("ACC_CASH"),
                                              QStringLiteral("ACC_SALES_LOCAL")};
    inline static const QStringList kOthers = {QStringLiteral("ACC_FREIGHT_OUTWARD"),
                                               QStringLiteral("ACC_DISCOUNT_ALLOWED"),
                                               QStringLiteral("ACC_OFFICE_RENT"),
                                               QStringLiteral("ACC_CGST_INPUT"),
                                               QStringLiteral("ACC_PURCHASE_LOCAL"),
                                               QStringLiteral("NO_LEDGER"),
                                               QStringLiteral("BANK2"),
                                               QStringLiteral("CUS1")};
    inline static const QStringList kBillTypes = {
        QStringLiteral("SALE"), QStringLiteral("PURCHASE"), QStringLiteral("CREDIT_NOTE"),
        QStringLiteral("DEBIT_NOTE")};

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    double money(double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(rng_) * 100) / 100;
    }
    const QString& any(const QStringList& list) {
        return list.at(pick(static_cast<int>(list.size())));
    }
    QString dateOf() { return QDate(2023, 4, 1).addDays(pick(1006)).toString(Qt::ISODate); }

    void bill(const QString& no, const QString& date, bool cancelled) {
        BillSpec b;
        b.type = any(kBillTypes);
        b.no = b.type.left(2) + no;
        b.date = date;
        b.party = any(kParties);
        b.taxable = money(0, 20000);
        const int tax = pick(3);  // none, intra-state, inter-state
        if (tax == 1) b.cgst = b.sgst = money(0, 1800);
        if (tax == 2) b.igst = money(0, 3600);
        if (pick(6) == 0) b.cgst = -money(1, 50);  // a stray negative total gives no tax line
        b.roundOff = pick(3) == 0 ? 0 : money(-0.49, 0.49);
        b.grand = b.taxable + b.cgst + b.sgst + b.igst + b.roundOff;
        for (int c = pick(3); c > 0; --c) b.charges.emplace_back(any(kOthers), money(-300, 600));
        b.cancelled = cancelled;
        books_.bill(b);
    }

    void payment(const QString& no, const QString& date, bool cancelled) {
        PaymentSpec p;
        p.type = pick(2) ? QStringLiteral("PAYMENT") : QStringLiteral("RECEIPT");
        p.no = p.type.left(1) + no;
        p.date = date;
        p.party = any(kParties);
        p.bank = any(kMoney);
        p.total = money(10, 30000);
        for (int x = pick(3); x > 0; --x)
            p.extras.push_back({any(kOthers), money(1, 500),
                                pick(2) ? QStringLiteral("MAIN") : QStringLiteral("BANK")});
        p.cancelled = cancelled;
        books_.payment(p);
    }

    void journal(const QString& no, const QString& date, bool cancelled) {
        JournalSpec j;
        j.no = QStringLiteral("JV") + no;
        j.date = date;
        j.cancelled = cancelled;
        double total = 0;
        for (int e = 1 + pick(3); e > 0; --e) {
            const double a = money(1, 8000);
            total += a;
            j.lines.push_back({pick(2) ? any(kOthers) : any(kParties), QStringLiteral("DEBIT"), a});
        }
        j.lines.push_back({any(kMoney), QStringLiteral("CREDIT"), total});
        books_.journal(j);
    }

    Books& books_;
    std::mt19937 rng_;
};

class LedgerBalances : public ::testing::Test {
  protected:
    void SetUp() override {
        DatabaseHelper::instance().selectCompany(kCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
    }
    // Every code the books know: their ledgers and every code some voucher names.
    QStringList allCodes() {
        QSet<QString> codes;
        for (const char* sql :
             {"SELECT account_code FROM ledgers WHERE company_id = ?1",
              "SELECT account_code FROM invoice_master WHERE company_id = ?1",
              "SELECT ec.account_code FROM invoice_extra_charges ec",
              "SELECT account_code FROM payment_voucher_master WHERE company_id = ?1",
              "SELECT bank_cash_account_code FROM payment_voucher_master WHERE company_id = ?1",
              "SELECT account_code FROM payment_voucher_extra_lines",
              "SELECT dr_account_code FROM contra_voucher_master WHERE company_id = ?1",
              "SELECT cr_account_code FROM contra_voucher_master WHERE company_id = ?1",
              "SELECT account_code FROM journal_entries"}) {
            SqlStatement st(*db_, QString::fromUtf8(sql));
            if (QString::fromUtf8(sql).contains(QStringLiteral("?1"))) st.bind(1, kCo);
            while (st.step()) codes.insert(st.text(0));
        }
        QStringList list(codes.begin(), codes.end());
        list.sort();
        return list;
    }

    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

}  // namespace

TEST_F(LedgerBalances, EveryAccountAtEveryDateEqualsItsOpeningBalanceToThePaisa) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        db_->execute(QStringLiteral("DELETE FROM invoice_extra_charges"));
        for (const char* table :
             {"invoice_master", "payment_voucher_extra_lines", "payment_voucher_master",
              "journal_entries", "journal_master", "contra_voucher_master"})
            db_->execute(QStringLiteral("DELETE FROM ") + QString::fromUtf8(table));
        db_->execute(
            QStringLiteral("DELETE FROM ledgers WHERE group_code IN "
                           "('GRP_SUNDRY_DEBTORS', 'GRP_SUNDRY_CREDITORS', 'GRP_BANK_ACCOUNTS')"));
        {
            SqlTransaction txn(*db_);
            RandomBooks(*books_, seed).write(600);
            txn.commit();
        }
        const QStringList codes = allCodes();
        ASSERT_TRUE(codes.contains(QStringLiteral("NO_LEDGER")));
        for (const QString& date : {QStringLiteral("2023-04-01"), QStringLiteral("2024-04-01"),
                                    QStringLiteral("2025-01-15"), QStringLiteral("9999-12-31")}) {
            const LedgerBalanceMap all = LedgerReportHelper::balancesAsOf(kCo, date);
            for (const QString& code : codes) {
                ASSERT_TRUE(
                    all.contains(code) ||
                    money::toPaise(LedgerReportHelper::getOpeningBalance(code, kCo, date)) == 0)
                    << code.toStdString();
                EXPECT_EQ(money::toPaise(all.value(code)),
                          money::toPaise(LedgerReportHelper::getOpeningBalance(code, kCo, date)))
                    << "seed " << seed << ", " << code.toStdString() << " before "
                    << date.toStdString();
            }
        }
    }
}

TEST_F(LedgerBalances, PeriodFormSumsTheStatementOfEveryAccount) {
    {
        SqlTransaction txn(*db_);
        RandomBooks(*books_, 7).write(600);
        txn.commit();
    }
    const QString from = QStringLiteral("2024-04-01");
    const QString to = QStringLiteral("2025-03-31");
    const auto balances = LedgerReportHelper::periodBalances(kCo, from, to);
    QStringList seen;
    for (const LedgerBalance& b : balances) {
        seen << b.accountCode;
        double debit = 0;
        double credit = 0;
        for (const LedgerRow& row :
             LedgerReportHelper::getLedgerEntries(b.accountCode, kCo, from, to)) {
            debit += row.debit;
            credit += row.credit;
        }
        const std::string code = b.accountCode.toStdString();
        EXPECT_EQ(money::toPaise(b.opening),
                  money::toPaise(LedgerReportHelper::getOpeningBalance(b.accountCode, kCo, from)))
            << code;
        EXPECT_EQ(money::toPaise(b.debit), money::toPaise(debit)) << code;
        EXPECT_EQ(money::toPaise(b.credit), money::toPaise(credit)) << code;
        EXPECT_EQ(money::toPaise(b.closing), money::toPaise(LedgerReportHelper::getOpeningBalance(
                                                 b.accountCode, kCo, QStringLiteral("2025-04-01"))))
            << code;
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    for (const QString& code : allCodes()) EXPECT_TRUE(seen.contains(code)) << code.toStdString();
}

TEST_F(LedgerBalances, LedgersWithoutLinesKeepTheirStoredOpening) {
    books_->ledger(QStringLiteral("QUIET"), QStringLiteral("Quiet"),
                   QStringLiteral("GRP_SUNDRY_DEBTORS"), -125.25);
    EXPECT_DOUBLE_EQ(LedgerReportHelper::balancesAsOf(kCo, QStringLiteral("2024-04-01"))
                         .value(QStringLiteral("QUIET")),
                     -125.25);
    const auto period = LedgerReportHelper::periodBalances(kCo, QStringLiteral("2024-04-01"),
                                                           QStringLiteral("2025-03-31"));
    const auto quiet = std::find_if(period.begin(), period.end(), [](const LedgerBalance& b) {
        return b.accountCode == QStringLiteral("QUIET");
    });
    ASSERT_NE(quiet, period.end());
    EXPECT_DOUBLE_EQ(quiet->closing, -125.25);
    // Another company's books stay out.
    EXPECT_FALSE(
        LedgerReportHelper::balancesAsOf(QStringLiteral("OTHER"), QStringLiteral("9999-12-31"))
            .contains(QStringLiteral("QUIET")));
}
