#pragma once
// What the purchase bill screen and the two note screens hold alike: the state and its dialogs,
// the key handler, the page stack with the header, the item grid, the tax summary card, the
// grand total and the busy layer, with the accessors tests and the shell read them through. A
// screen derives from QWidget first and from this second; its own widgets stay its own.
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "vouchers/common/item_bill_tax_summary.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace orvanta {

class DesktopItemGrid;
struct ItemBillSources;
class QtVoucherDialogs;
class VoucherHotkeys;

// The pieces of those screens that do not hang on the state's type.
struct ItemBillScreenKit {
    // The voucher engine's dialogs over `screen`; their notices go to its notice bar.
    static std::shared_ptr<QtVoucherDialogs> dialogsOver(QWidget* screen);
    // Fills `screen` with the voucher keys over a stack of two pages: the loading ring, then the
    // form `buildForm` makes (after the ring), over the books and maker of `sources`. Sets
    // `pages`; gives the keys.
    static VoucherHotkeys* addPages(QWidget* screen, QStackedWidget*& pages,
                                    const std::function<QWidget*()>& buildForm,
                                    const ItemBillSources& sources, const QString& companyId,
                                    const QString& voucherType, std::optional<qint64> viewedId,
                                    std::shared_ptr<QtVoucherDialogs> dialogs);
    // A question over the page with two buttons, "no" focused; names and the "yes" style may
    // stay empty.
    struct Question {
        QString windowTitle, title, body, noText, yesText;
        QString name, noName, yesName, yesStyle;
    };
    // True for "yes".
    static QCoro::Task<bool> ask(QWidget* parent, Question question);
};

// `Grid` is the item grid; a parameter so that only the screens, which draw it, need its header.
template <class State, class Grid = DesktopItemGrid>
class ItemBillScreenParts {
  public:
    const QString& companyId() const { return state_->companyId; }
    const QString& mode() const { return state_->mode; }
    std::optional<int> voucherId() const { return voucherId_; }

    State& state() { return *state_; }
    VoucherHotkeys* hotkeys() const { return hotkeys_; }
    Grid* grid() const { return grid_; }
    QLabel* summaryTitle() const { return summary_->title(); }
    // 0 CGST, 1 SGST, 2 IGST, 3 round-off; none for another number.
    QLineEdit* taxField(int which) const { return summary_->field(which); }
    QLabel* grandTotalLabel() const { return grandTotal_; }
    QWidget* busyLayer() const { return busy_; }

  protected:
    explicit ItemBillScreenParts(std::optional<int> voucherId) : voucherId_(voucherId) {}
    ~ItemBillScreenParts() = default;
    ItemBillScreenParts(const ItemBillScreenParts&) = delete;
    ItemBillScreenParts& operator=(const ItemBillScreenParts&) = delete;

    // The page stack and the voucher keys in `screen` (see ItemBillScreenKit::addPages).
    void addPages(QWidget* screen, const QString& voucherType,
                  const std::function<QWidget*()>& buildForm) {
        hotkeys_ = ItemBillScreenKit::addPages(
            screen, pages_, buildForm, state_->sources(), state_->companyId, voucherType,
            state_->isViewMode() ? state_->voucherId : std::nullopt, dialogs_);
    }
    // The grid made again (`rebuild`) when the state's lines are new, unless still `loading`,
    // and handed the masters that loaded after it was built.
    void syncGrid(bool loading, const std::function<void()>& rebuild) {
        State& st = *state_;
        st.lines().syncGridVersion();
        if (!loading && builtGridVersion_ != st.lines()._gridVersion) rebuild();
        if (grid_ && gridMasterVersion_ != st._masterDataVersion) {
            gridMasterVersion_ = st._masterDataVersion;
            grid_->setMasterItems(st._dbItems);
        }
    }
    // Takes the grid out of its host and deletes it later; true when it held the focus of
    // `screen`'s window (also while a dialog over the window has the keys).
    bool dropGrid(QWidget* screen) {
        const bool hadFocus = grid_ && grid_->isAncestorOf(screen->window()->focusWidget());
        if (grid_) {
            gridHost_->removeWidget(grid_);
            grid_->hide();
            grid_->deleteLater();
            grid_ = nullptr;
        }
        return hadFocus;
    }
    // The busy layer over the body while the state saves.
    void coverWhileSaving() {
        busy_->setGeometry(body_->rect());
        busy_->setVisible(state_->_isSaving);
        if (state_->_isSaving) busy_->raise();
    }
    // The grid's add or modify of an item (`modify`) through the state's master screen; the grid
    // then holds the masters as they are after the save. The grid owns the callback and may go
    // while the master is open: what the waiting coroutine needs lives in its own frame.
    template <class Screen>
    static QCoro::Task<std::optional<QString>> masterForGrid(QPointer<Screen> self, QString name,
                                                             bool modify) {
        if (!self) co_return std::nullopt;
        ItemBillScreenParts* parts = self.data();
        auto asking =
            modify ? parts->state_->_modifyItem(name) : parts->state_->_promptAddNewItem(name);
        std::optional<QString> saved = co_await std::move(asking);
        if (self && parts->grid_) {
            parts->gridMasterVersion_ = parts->state_->_masterDataVersion;
            parts->grid_->setMasterItems(parts->state_->_dbItems);
        }
        co_return saved;
    }

    std::optional<int> voucherId_;
    // Declared before the state, which keeps a reference to them: they go after it.
    std::shared_ptr<QtVoucherDialogs> dialogs_;
    std::unique_ptr<State> state_;
    bool started_ = false;
    bool refreshing_ = false;

    VoucherHotkeys* hotkeys_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* headerNo_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* noItems_ = nullptr;
    QVBoxLayout* gridHost_ = nullptr;
    Grid* grid_ = nullptr;
    int builtGridVersion_ = -1;
    int gridMasterVersion_ = -1;  // the masters' load the grid holds
    ItemBillTaxSummary* summary_ = nullptr;
    QLabel* grandTotal_ = nullptr;
    QWidget* busy_ = nullptr;
};

}  // namespace orvanta
