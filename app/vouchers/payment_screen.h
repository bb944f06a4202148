#pragma once
// The payment voucher screen: draws PaymentScreenState and turns keys and clicks into its
// calls. Add mode enters and saves a new payment; view mode shows a stored one read-only with
// reprint, cheque, challan details and cancel.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "vouchers/payment_screen_state.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvanta {

class DesktopDcGrid;
class NoticeBar;
class QtVoucherDialogs;
class TdsMonthSection;
class VoucherHotkeys;

class PaymentScreen final : public QWidget {
    Q_OBJECT
  public:
    // Prints a payment's cheque over `screen`; completes when its dialog has closed.
    using ChequePrinter = std::function<QCoro::Task<>(QWidget* screen, ChequePrintRequest)>;
    // The cheque printer every payment screen uses, set once at start-up by the cheque module;
    // while none is set, a cheque request prints nothing (a debug line only).
    static void setChequePrinter(ChequePrinter printer);

    // `mode` "view" shows the stored payment `voucherId`; anything else adds one. Hooks left
    // empty take the screen's own dialogs, printing and browser.
    PaymentScreen(QString companyId, QString mode, std::optional<int> voucherId,
                  QWidget* parent = nullptr);
    PaymentScreen(QString companyId, QString mode, std::optional<int> voucherId,
                  PaymentScreenHooks hooks, QWidget* parent = nullptr);
    ~PaymentScreen() override;

    const QString& companyId() const { return state_->companyId; }
    const QString& mode() const { return state_->mode; }
    std::optional<int> voucherId() const { return voucherId_; }

    PaymentScreenState& state() { return *state_; }
    DesktopDcGrid* grid() const;
    VoucherHotkeys* hotkeys() const { return hotkeys_; }
    // The notice bar the screen's notices go to.
    NoticeBar* noticeBar();
    QWidget* form() const { return form_; }
    // Redraws every field from the state.
    void refresh();

  private:
    void build();
    void buildGrid();
    QWidget* infoPanel(const std::optional<DcLine>& line, QWidget* parent);
    void showNotice(const BankVoucherNotice& notice);
    void rebindKeys();
    void close(bool result);
    PaymentScreenHooks defaults(PaymentScreenHooks hooks);

    std::optional<int> voucherId_;
    std::shared_ptr<QtVoucherDialogs> dialogs_;
    std::unique_ptr<PaymentScreenState> state_;
    QWidget* loading_ = nullptr;
    VoucherHotkeys* hotkeys_ = nullptr;
    QWidget* form_ = nullptr;
    QVBoxLayout* gridHolder_ = nullptr;
    QPointer<DesktopDcGrid> grid_;
    QDateEdit* date_ = nullptr;
    QComboBox* instType_ = nullptr;
    QLabel* instNoLabel_ = nullptr;
    QLineEdit* instNo_ = nullptr;
    TdsMonthSection* tdsSection_ = nullptr;
    QPlainTextEdit* narration_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* challanButton_ = nullptr;
    QPushButton* chequeButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool refreshing_ = false;
    bool gridShownAfterLoad_ = false;
};

}  // namespace orvanta
