#pragma once
// What the journal and the contra screens draw alike: the coloured bar, the voucher number and
// date, the debit/credit grid, the narration, the save or cancel button, the voucher keyboard
// and the loading wheel of view mode. A screen gives its kind and its state, adds its own parts
// above and below the grid and draws those in refreshOwn().
#include <qcoro/qcorotask.h>
#include <QtCore/QPointer>
#include <QtGui/QRgb>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

#include "vouchers/journal/dc_voucher_state.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvanta {

class AppBar;
class CircularProgressIndicator;
class DesktopDcGrid;
class VoucherDialogs;
class VoucherHotkeys;
namespace voucher_form {
class ActionButton;
}

class DcVoucherScreen : public QWidget {
    Q_OBJECT
  public:
    struct Kind {
        // "journal" or "contra": the start of the screen's object names and text keys.
        QString name;
        QString voucherType;  // "JOURNAL" or "CONTRA"
        QRgb barColor = 0;
        int rowCount = 2;  // the grid's rows
        // Whether an account made from the grid comes back to its row by the name typed (the
        // contra's user picks the new account in the row instead).
        bool newAccountInRow = true;
    };

    ~DcVoucherScreen() override;

    const QString& companyId() const { return state_->companyId; }
    const QString& mode() const { return state_->mode; }
    std::optional<int> voucherId() const { return voucherId_; }

    VoucherHotkeys* hotkeys() const { return hotkeys_; }
    DesktopDcGrid* grid() const { return grid_; }
    AppBar* appBar() const { return bar_; }
    QLineEdit* voucherNoField() const { return voucherNo_; }
    QPushButton* dateButton() const { return date_; }
    QPlainTextEdit* narrationField() const { return narration_; }
    QPushButton* actionButton() const;
    QWidget* form() const { return form_; }

    // Redraws every part from the state.
    void refresh();

  protected:
    // Without `dialogs` the Qt forms over this screen ask and show.
    DcVoucherScreen(Kind kind, std::optional<int> voucherId, QWidget* parent,
                    std::shared_ptr<VoucherDialogs> dialogs);
    // "view" stays "view"; any other mode adds.
    static QString stateMode(const QString& mode);
    const std::shared_ptr<VoucherDialogs>& voucherDialogs() const { return dialogs_; }
    // Takes `state` and builds the page around it.
    void setUp(std::shared_ptr<DcVoucherState> state);
    // A `State` of `companyId` over `sources` in `mode` ("view" shows the voucher the screen was
    // made with), set in `own` before setUp() takes it (the page is drawn from it then); the screen
    // owns it.
    template <class State>
    void setUpState(State*& own, ItemBillSources sources, QString companyId, const QString& mode) {
        auto state = std::make_shared<State>(
            std::move(sources), std::move(companyId), stateMode(mode),
            voucherId_ ? std::optional<qint64>(*voucherId_) : std::nullopt, dialogs_);
        own = state.get();
        setUp(std::move(state));
    }

    // The screen's own parts of the form, above and below the grid.
    virtual void addAboveGrid(QWidget* form, QVBoxLayout* layout) = 0;
    virtual void addBelowGrid(QWidget* form, QVBoxLayout* layout) = 0;
    // Draws the screen's own parts; runs inside refresh().
    virtual void refreshOwn(bool view) = 0;
    // Sets the own parts' texts again after a change of language.
    virtual void retranslateOwn() = 0;

    // The text of `key` under this screen's name ("date_label" → "journal_date_label").
    QString ownText(const char* key) const;
    // Whether the screen has been shown (its loads have started).
    bool started() const { return started_; }

    void changeEvent(QEvent* event) override;
    // The loads start when the screen is first shown.
    void showEvent(QShowEvent* event) override;

  private:
    void buildGrid();
    void rebindKeys();
    void closeWith(bool result);
    QCoro::Task<> pickDate();
    // A new account from the grid (the account screen over this one), the lists read again
    // after a save: the name to put in the row, or nothing.
    QCoro::Task<std::optional<QString>> addAccountFromGrid(QString typedName);
    QCoro::Task<> modifyAccountFromGrid(QString accountCode);

    Kind kind_;
    std::shared_ptr<VoucherDialogs> dialogs_;
    std::shared_ptr<DcVoucherState> state_;
    std::optional<int> voucherId_;
    VoucherHotkeys* hotkeys_ = nullptr;
    AppBar* bar_ = nullptr;
    QWidget* body_ = nullptr;
    CircularProgressIndicator* loading_ = nullptr;
    QWidget* form_ = nullptr;
    QVBoxLayout* formLayout_ = nullptr;
    QLabel* voucherNoLabel_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QLineEdit* voucherNo_ = nullptr;
    QPushButton* date_ = nullptr;
    QWidget* gridSlot_ = nullptr;
    DesktopDcGrid* grid_ = nullptr;
    QLabel* narrationLabel_ = nullptr;
    QPlainTextEdit* narration_ = nullptr;
    voucher_form::ActionButton* action_ = nullptr;
    bool refreshing_ = false;
    bool started_ = false;
};

}  // namespace orvanta
