#pragma once
// What the payment and the receipt screens draw alike: the coloured bar, the view-mode strip,
// the date, instrument type and number, the debit/credit grid with its Voucher Info panel, the
// narration, the save button, the voucher keyboard and the notices. A screen gives its kind
// and its state, adds what is its own (sections below the grid, view-mode buttons) and draws
// those in refreshOwn().
#include <QtCore/QPointer>
#include <QtGui/QRgb>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

#include "vouchers/bank/bank_voucher_state.h"
#include "widgets/bars/app_screen.h"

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
class VoucherHotkeys;

class BankVoucherScreen : public QWidget {
    Q_OBJECT
  public:
    struct Kind {
        QString voucherType;  // "PAYMENT" or "RECEIPT"
        QString titleKey, viewTitleKey, viewNoticeKey, balanceLabelKey;
        QString saveText;
        QRgb barColor = 0;
        QRgb saveColor = 0;
        AppScreen appScreen = AppScreen::payment;
        bool bankNameField = false;  // a "Bank Name" field beside a cheque's number
    };

    ~BankVoucherScreen() override;

    DesktopDcGrid* grid() const;
    VoucherHotkeys* hotkeys() const { return hotkeys_; }
    QWidget* form() const { return form_; }
    // The notice bar the screen's notices go to.
    NoticeBar* noticeBar();
    // Redraws every field from the state.
    void refresh();

  protected:
    explicit BankVoucherScreen(Kind kind, QWidget* parent);
    // The dialogs of the voucher engine over this screen.
    QtVoucherDialogs& engineDialogs() { return *dialogs_; }
    // The bill-by-bill dialog and the account screen over this screen, where `dialogs` has none.
    BankVoucherDialogs withScreenDialogs(BankVoucherDialogs dialogs);
    // Takes `state`, builds the page around it, runs its start-up and builds the grid from its
    // lines.
    void setUp(std::unique_ptr<BankVoucherState> state);
    // Makes the screen's state from what both screens are given (`mode` "view" shows the stored
    // voucher `voucherId`, anything else adds one) and sets it up; `own` points at it before its
    // start-up draws the screen. The base owns it.
    template <class State, class Hooks>
    void setUpState(State*& own, ItemBillSources sources, QString companyId, const QString& mode,
                    std::optional<int> voucherId, Hooks hooks) {
        const QString m =
            mode == QLatin1String("view") ? QStringLiteral("view") : QStringLiteral("add");
        auto state =
            std::make_unique<State>(std::move(sources), std::move(companyId), m,
                                    voucherId ? std::optional<qint64>(*voucherId) : std::nullopt,
                                    engineDialogs(), std::move(hooks));
        own = state.get();
        setUp(std::move(state));
    }

    // Below the grid, before the narration (add mode and view mode).
    virtual void addSections(QVBoxLayout* /*form*/) {}
    // In view mode, the buttons below the form.
    virtual void addViewButtons(QVBoxLayout* /*body*/) {}
    // Draws the screen's own parts.
    virtual void refreshOwn() {}
    // The print key of view mode (none: unbound).
    virtual std::function<void()> printAction() { return {}; }

    QPushButton* wideButton(QWidget* parent, QVBoxLayout* column, const QString& text,
                            const char* name);
    // The red button at the foot of view mode that cancels the viewed voucher; enabled while a
    // stored voucher is shown.
    void addCancelButton(QVBoxLayout* body, const QString& text, const char* name);

  private:
    void build();
    void buildGrid();
    QWidget* infoPanel(const std::optional<DcLine>& line, QWidget* parent);
    void showNotice(const BankVoucherNotice& notice);
    void rebindKeys();
    void close(bool result);

    Kind kind_;
    std::unique_ptr<BankVoucherState> state_;
    std::shared_ptr<QtVoucherDialogs> dialogs_;
    QWidget* loading_ = nullptr;
    VoucherHotkeys* hotkeys_ = nullptr;
    QWidget* form_ = nullptr;
    QVBoxLayout* gridHolder_ = nullptr;
    QPointer<DesktopDcGrid> grid_;
    QDateEdit* date_ = nullptr;
    QComboBox* instType_ = nullptr;
    QLabel* instNoLabel_ = nullptr;
    QLineEdit* instNo_ = nullptr;
    QWidget* bankNameBox_ = nullptr;
    QLineEdit* bankName_ = nullptr;
    QPlainTextEdit* narration_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool refreshing_ = false;
};

}  // namespace orvanta
