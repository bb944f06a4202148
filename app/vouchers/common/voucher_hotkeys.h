#pragma once
// The one keyboard of the eight voucher screens. A voucher screen places a VoucherHotkeys around
// its page and gives it the actions it can offer at the moment; a key is bound only for an
// action given. The list, the previous and next voucher, copying, pasting and cancelling are
// done here. The keys also act while a text field inside has the focus (Ctrl+X cancels only
// while a saved voucher is shown; otherwise it is the field's cut).
//
// It also holds the process's copy slot: the last voucher taken with F12, empty at start; a
// paste leaves it in place; closing the open company empties it.
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "services/config/maker_contact.h"
#include "services/vouchers/voucher_copy.h"
#include "widgets/fields/text_field_key_pass.h"

namespace orvanta {

class CompanyBooks;
class VoucherDialogs;
struct TxnTypeTile;

class VoucherHotkeys final : public QWidget, public KeyClaimer {
    Q_OBJECT
  public:
    // What the screen offers now; an empty function leaves its keys unbound.
    struct Actions {
        std::function<void()> onSave;                        // F2
        std::function<void()> onPrint;                       // Alt+P, Ctrl+P
        std::function<void()> onAddParty;                    // F3, Alt+F1, Ctrl+F1
        std::function<void()> onAddItem;                     // Alt+F2, Ctrl+F2
        std::function<std::optional<VoucherCopy>()> onCopy;  // F12: the voucher on screen
        std::function<void(const VoucherCopy&)> onPaste;     // Alt+F12: fill from a copy
        std::function<void()> onModifyMaster;                // Alt+M, Ctrl+M
    };

    enum class Key {
        save,
        print,
        addParty,
        addItem,
        copy,
        paste,
        modifyMaster,
        openList,
        previous,
        next,
        cancel
    };

    // `books` the company's books the neighbours and a cancel's voucher are read in; must outlive
    // the widget. The list it opens shows the contacts of `maker` in its footer. `voucherId` is the
    // saved voucher shown (none while a new one is entered). `page` is the screen's own content,
    // owned from now on. `dialogs` asks and shows for the cancel flow; without them the Qt forms on
    // this widget: notices go to the notice bar, a cancel asks the company's password, a switch of
    // year shows the changes made in closed years.
    VoucherHotkeys(CompanyBooks& books, MakerContact maker, QString companyId, QString voucherType,
                   std::optional<qint64> voucherId, Actions actions, QWidget* page,
                   std::shared_ptr<VoucherDialogs> dialogs = nullptr, QWidget* parent = nullptr);
    ~VoucherHotkeys() override;

    // The screen gives new actions (and its voucher id) whenever what it offers changes.
    void rebind(Actions actions, std::optional<qint64> voucherId);

    static std::optional<VoucherCopy>& copied();

    // The binding of `key` with exactly `modifiers` (keypad ignored) for a screen offering
    // `actions`, of a type with a tile or not, showing a saved voucher or not; none when unbound.
    static std::optional<Key> keyFor(int key, Qt::KeyboardModifiers modifiers,
                                     const Actions& actions, bool hasTile, bool hasVoucherId);

    const QString& companyId() const { return companyId_; }
    const QString& voucherType() const { return voucherType_; }
    std::optional<qint64> voucherId() const { return voucherId_; }
    QWidget* page() const { return page_; }

    bool claimsKey(const QKeyEvent& event) const override;

    // The flows behind the keys, started by them and not awaited.
    void copyVoucher();
    void pasteVoucher();
    void openList();
    void openNeighbour(bool forward);
    QCoro::Task<> cancelVoucher();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    const TxnTypeTile* tile() const;
    // Hides the notice shown, then shows the text of `key` as a plain notice.
    void say(const char* key);
    void closeScreen();

    CompanyBooks& books_;
    MakerContact maker_;
    QString companyId_;
    QString voucherType_;
    std::optional<qint64> voucherId_;
    Actions actions_;
    QWidget* page_;
    std::shared_ptr<VoucherDialogs> dialogs_;
    bool focusTaken_ = false;
};

}  // namespace orvanta
