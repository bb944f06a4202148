#pragma once
// Small books written straight into a company database: years, parties, bills, payments with
// their clearances, journals, contras, opening entries and clearing dates. Every voucher is a
// plain one (no GST, no items) unless a test adds lines of its own.
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>
#include <vector>

#include "fakes/books_fixture.h"

namespace orvanta {
class SqliteDatabase;
}

namespace orvanta::test {

class FyBooks {
public:
    FyBooks(SqliteDatabase& db, QString companyId);

    // The default chart of accounts.
    void seedChart();
    void year(int startYear, bool active = false, bool closed = false);
    void ledger(const QString& code, const QString& name, const QString& group,
                double opening = 0.0);
    void debtor(const QString& code, const QString& name) {
        ledger(code, name, QStringLiteral("GRP_SUNDRY_DEBTORS"));
    }
    void creditor(const QString& code, const QString& name) {
        ledger(code, name, QStringLiteral("GRP_SUNDRY_CREDITORS"));
    }
    void bank(const QString& code, const QString& name) {
        ledger(code, name, QStringLiteral("GRP_BANK_ACCOUNTS"));
    }

    // A bill of `type` ("SALE", "PURCHASE", "CREDIT_NOTE", "DEBIT_NOTE") whose grand total is
    // all taxable value.
    qint64 bill(const QString& type, const QString& no, const QString& date, const QString& party,
                double total, bool cancelled = false,
                std::optional<qint64> originalInvoiceId = std::nullopt);
    qint64 payment(const QString& type, const QString& no, const QString& date,
                   const QString& party, const QString& bank, double total,
                   const QVariant& instNo = {}, bool cancelled = false);
    // A clearance settling the row `againstId` of link column `column` ("against_invoice_id",
    // ...); an empty column gives an on-account clearance.
    qint64 clearance(qint64 paymentId, const QString& column, qint64 againstId, double amount,
                     const QVariant& refNo = {}, const QVariant& refDate = {},
                     const QVariant& drCr = {});
    qint64 onAccount(qint64 paymentId, double amount, const QVariant& refNo = {},
                     const QVariant& refDate = {}, const QVariant& drCr = {}) {
        return clearance(paymentId, QString(), 0, amount, refNo, refDate, drCr);
    }
    qint64 extraLine(qint64 paymentId, const QString& account, double amount,
                     const QString& side = QStringLiteral("MAIN"));
    qint64 journal(const QString& no, const QString& date, const std::vector<JournalLine>& lines,
                   const QVariant& partyBillNo = {}, const QVariant& tdsAgainstInvoice = {},
                   bool cancelled = false);
    qint64 contra(const QString& no, const QString& date, const QString& drAccount,
                  const QString& crAccount, double amount);
    qint64 openingBill(const QString& party, const QVariant& ref, const QString& date,
                       double amount, const QString& drCr);
    void cleared(const QString& bank, const QString& srcTable, qint64 srcId, const QString& date);

    int count(const QString& table, const QString& where = QString(),
              const QVariantList& args = {}) const;

private:
    SqliteDatabase& db_;
    QString company_;
};

}  // namespace orvanta::test
