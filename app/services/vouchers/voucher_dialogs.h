#pragma once
// What the voucher engine asks of the screen it works for. The engine decides; the screen only
// asks the user and shows. The Qt form is in app/vouchers; tests fake it. Every question answers
// its plain button's answer when the dialog is closed any other way (Escape).
#include <QtCore/QString>

#include <memory>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

namespace orvanta {

class SqliteDatabase;

// The closing summary of a financial year, ready to draw.
struct ClosingSummaryView {
    QString title;        // "FY 2024-25 Closed"
    QString summaryLine;  // "... net Profit moved to the Profit & Loss account:"
    std::vector<std::pair<QString, QString>> rows;  // group label, amount text
    QString netLabel;                               // "Net Profit" / "Net Loss"
    QString netAmount;                              // "₹1,234.00"
};

class VoucherDialogs {
  public:
    virtual ~VoucherDialogs() = default;

    // Whether the calling screen is still shown; the flows stop at their next step when not.
    virtual bool isShown() const = 0;
    // The notice bar: green when `success`, red otherwise. Nothing when the screen is gone.
    virtual void showMessage(const QString& text, bool success) = 0;

    // "FY Mismatch": true for "Switch FY", false for "Change Date" (and Escape). Labels such as
    // "2025-26".
    virtual QCoro::Task<bool> askSwitchFinancialYear(QString dateFy, QString activeFy) = 0;
    // The changes made in closed years before `startYear`, one dialog per year with changes.
    virtual QCoro::Task<void> showClosedYearChanges(std::shared_ptr<SqliteDatabase> db,
                                                    QString companyId, int startYear) = 0;
    // The closing summary; one "OK" closes it.
    virtual QCoro::Task<void> showClosingSummary(ClosingSummaryView summary) = 0;
    // The e-way bill warning: true only for "Yes, I've cancelled it"; "No" and Escape are false.
    virtual QCoro::Task<bool> askEwayBillCancelled() = 0;
    // The sale bill's unlock warning after its e-way bill JSON was written: true only for
    // "Yes, Unlock"; "Cancel" and Escape are false.
    virtual QCoro::Task<bool> askUnlockInvoice() = 0;
    // The company's user check with the reason line: true when the password was confirmed (or a
    // user was set up), false otherwise.
    virtual QCoro::Task<bool> confirmCompanyUser(QString companyId, QString reason) = 0;
};

}  // namespace orvanta
