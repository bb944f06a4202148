#pragma once
// The voucher engine's dialogs on a Qt screen. The screen gives its notice bar, its user check
// and its closed-years dialog as callbacks; without a user check, a cancel is never confirmed.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "services/vouchers/voucher_dialogs.h"

namespace orvanta {

class QtVoucherDialogs : public VoucherDialogs {
  public:
    using Notice = std::function<void(const QString& text, bool success)>;
    using UserCheck = std::function<QCoro::Task<bool>(QString companyId, QString reason)>;
    using ClosedYearChanges = std::function<QCoro::Task<void>(std::shared_ptr<SqliteDatabase>,
                                                              QString companyId, int startYear)>;

    // The two dialogs of other screens that a voucher screen asks for, over the screen given:
    // the company's own password check and the changes made in closed years. The program
    // installs them where it is put together (they are not the voucher screens' to include).
    using UserCheckOver = QCoro::Task<bool> (*)(QWidget* screen, QString companyId,
                                                QString reason);
    using ClosedYearChangesOver = QCoro::Task<void> (*)(QWidget* screen,
                                                        std::shared_ptr<SqliteDatabase> db,
                                                        QString companyId, int startYear);
    static void installScreenDialogs(UserCheckOver userCheck,
                                     ClosedYearChangesOver closedYearChanges);

    explicit QtVoucherDialogs(QWidget* screen, Notice notice = {}, UserCheck userCheck = {},
                              ClosedYearChanges closedYearChanges = {});
    // The dialogs of a voucher screen: the company's own password check before a cancel, and
    // the changes made in closed years after a switch of year, both over `screen`, as
    // installed (with none installed, a cancel is never confirmed and no changes are shown).
    static std::shared_ptr<QtVoucherDialogs> forVoucherScreen(QWidget* screen, Notice notice);

    bool isShown() const override;
    void showMessage(const QString& text, bool success) override;
    QCoro::Task<bool> askSwitchFinancialYear(QString dateFy, QString activeFy) override;
    QCoro::Task<void> showClosedYearChanges(std::shared_ptr<SqliteDatabase> db, QString companyId,
                                            int startYear) override;
    QCoro::Task<void> showClosingSummary(ClosingSummaryView summary) override;
    QCoro::Task<bool> askEwayBillCancelled() override;
    QCoro::Task<bool> askUnlockInvoice() override;
    QCoro::Task<bool> confirmCompanyUser(QString companyId, QString reason) override;

  private:
    QPointer<QWidget> screen_;
    Notice notice_;
    UserCheck userCheck_;
    ClosedYearChanges closedYearChanges_;
};

// Shows `dialog` (non-blocking) and gives whether it was accepted; false when it is closed any
// other way or its parent goes away.
QCoro::Task<bool> awaitDialog(std::unique_ptr<QDialog> dialog);

}  // namespace orvanta
