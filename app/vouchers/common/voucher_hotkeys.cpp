/*
 * Maps key presses on a voucher screen to the screen's own actions or to the flows kept here. Both
 * claimsKey and keyPressEvent ask keyFor with the same arguments, so a key that is claimed is also
 * one that runs. The actions and the voucher id change through rebind, even while an action is
 * running, so the code works on copies of what it calls. The copy slot is shared by the whole
 * process, while the rest belongs to one widget. Flows that open or close screens go through the
 * NavigatorStack found from this widget and stop quietly when there is none.
 */
#include "vouchers/common/voucher_hotkeys.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <exception>

#include "language/app_strings.h"
#include "navigation/named_routes.h"
#include "navigation/navigator_stack.h"
#include "services/db/company_books.h"
#include "services/vouchers/voucher_cancel_helper.h"
#include "services/vouchers/voucher_nav_helper.h"
#include "vouchers/common/dialogs/qt_voucher_dialogs.h"
#include "vouchers/common/list/txn_type_tile.h"
#include "vouchers/common/list/voucher_list_screen.h"
#include "widgets/bars/notice_bar.h"

namespace orvanta {

namespace {

// The database reads below report a failure only here: the flow is then dropped and the user sees
// no notice.
void logError(const char* step, const std::exception& e) {
    qDebug().noquote() << QStringLiteral("VoucherHotkeys.") + QString::fromLatin1(step) +
                              QStringLiteral(" error: ") + QString::fromUtf8(e.what());
}

}  // namespace

VoucherHotkeys::VoucherHotkeys(CompanyBooks& books, MakerContact maker, QString companyId,
                               QString voucherType, std::optional<qint64> voucherId,
                               Actions actions, QWidget* page,
                               std::shared_ptr<VoucherDialogs> dialogs, QWidget* parent)
    : QWidget(parent),
      books_(books),
      maker_(std::move(maker)),
      companyId_(std::move(companyId)),
      voucherType_(std::move(voucherType)),
      voucherId_(voucherId),
      actions_(std::move(actions)),
      page_(page),
      dialogs_(std::move(dialogs)) {
    setObjectName(QStringLiteral("voucherHotkeys"));
    // Takes the focus when shown, never by Tab.
    setFocusPolicy(Qt::ClickFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Adding the page to the layout makes it a child of this widget, so key events it leaves
    // unhandled travel up to keyPressEvent.
    if (page_) column->addWidget(page_);
    if (!dialogs_) {
        // A running cancel flow can keep the dialogs alive after this widget is gone, so the
        // callback must test the pointer before it looks for the notice bar.
        QPointer<VoucherHotkeys> self(this);
        dialogs_ = QtVoucherDialogs::forVoucherScreen(this, [self](const QString& text, bool ok) {
            if (self)
                NoticeBar::of(self)->post(text,
                                          ok ? NoticeBar::Tone::success : NoticeBar::Tone::error);
        });
    }
}

VoucherHotkeys::~VoucherHotkeys() = default;

void VoucherHotkeys::rebind(Actions actions, std::optional<qint64> voucherId) {
    // This destroys the previous functions, possibly the one that led to this call. That is why
    // the callers run a copy and not the member.
    actions_ = std::move(actions);
    voucherId_ = voucherId;
}

std::optional<VoucherCopy>& VoucherHotkeys::copied() {
    // One slot for all instances, so a voucher copied on one screen can be pasted on another. The
    // reference is mutable: callers fill or reset the slot directly.
    static std::optional<VoucherCopy> slot;
    return slot;
}

std::optional<VoucherHotkeys::Key> VoucherHotkeys::keyFor(int key, Qt::KeyboardModifiers modifiers,
                                                          const Actions& a, bool hasTile,
                                                          bool hasVoucherId) {
    // Only these four modifiers count; the exact comparisons below then reject combinations.
    // Ctrl+Shift+P keeps two bits, equals neither Alt nor Ctrl alone, and stays unbound.
    const Qt::KeyboardModifiers m =
        modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const bool plain = m == Qt::NoModifier;
    const bool alt = m == Qt::AltModifier;
    const bool altOrCtrl = alt || m == Qt::ControlModifier;
    // In binding order.
    if (a.onSave && plain && key == Qt::Key_F2) return Key::save;
    if (a.onPrint && altOrCtrl && key == Qt::Key_P) return Key::print;
    if (a.onAddParty && ((plain && key == Qt::Key_F3) || (altOrCtrl && key == Qt::Key_F1)))
        return Key::addParty;
    if (a.onAddItem && altOrCtrl && key == Qt::Key_F2) return Key::addItem;
    if (a.onCopy && plain && key == Qt::Key_F12) return Key::copy;
    if (a.onPaste && alt && key == Qt::Key_F12) return Key::paste;
    if (a.onModifyMaster && altOrCtrl && key == Qt::Key_M) return Key::modifyMaster;
    // The bindings above depend only on the actions given. Those below need the type's tile, so a
    // type without one has no list, neighbour or cancel key.
    if (!hasTile) return std::nullopt;
    if (plain && key == Qt::Key_F5) return Key::openList;
    if (plain && key == Qt::Key_PageUp) return Key::previous;
    if (plain && key == Qt::Key_PageDown) return Key::next;
    if (hasVoucherId && altOrCtrl && key == Qt::Key_X) return Key::cancel;
    return std::nullopt;
}

// Null for a voucher type without a tile and for fixed assets; the flows that need a tile then do
// nothing.
const TxnTypeTile* VoucherHotkeys::tile() const {
    const TxnTypeTile* t = txnTypeTileFor(voucherType_);
    return t && !t->isFixedAssets() ? t : nullptr;
}

// Must pass keyFor the same values as keyPressEvent. If the two drifted apart, a key could be
// claimed and then ignored.
bool VoucherHotkeys::claimsKey(const QKeyEvent& event) const {
    return event.type() == QEvent::KeyPress && keyFor(event.key(), event.modifiers(), actions_,
                                                      tile() != nullptr, voucherId_.has_value())
                                                   .has_value();
}

void VoucherHotkeys::keyPressEvent(QKeyEvent* event) {
    // A held key repeats its action.
    const std::optional<Key> key = keyFor(event->key(), event->modifiers(), actions_,
                                          tile() != nullptr, voucherId_.has_value());
    if (!key) {
        // An ignored key event goes on to the parent widget, so unbound keys keep their usual
        // meaning there.
        event->ignore();
        return;
    }
    event->accept();
    // The screen may rebind while an action runs: call a copy of the action.
    auto call = [](std::function<void()> action) {
        if (action) action();
    };
    switch (*key) {
        case Key::save:
            call(actions_.onSave);
            break;
        case Key::print:
            call(actions_.onPrint);
            break;
        case Key::addParty:
            call(actions_.onAddParty);
            break;
        case Key::addItem:
            call(actions_.onAddItem);
            break;
        case Key::modifyMaster:
            call(actions_.onModifyMaster);
            break;
        case Key::copy:
            copyVoucher();
            break;
        case Key::paste:
            pasteVoucher();
            break;
        case Key::openList:
            openList();
            break;
        case Key::previous:
            openNeighbour(false);
            break;
        case Key::next:
            openNeighbour(true);
            break;
        case Key::cancel:
            // The returned task is dropped: the flow runs on by itself after this handler has
            // returned.
            cancelVoucher();
            break;
    }
}

void VoucherHotkeys::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing may move the focus; when the screen is shown again, the focus stays
    // where the user left it.
    if (focusTaken_) return;
    focusTaken_ = true;
    QWidget* focus = QApplication::focusWidget();
    // Key events reach this widget only when it or a child has the focus, so without this the keys
    // would be dead until a click. A child that already has it keeps it.
    if (!focus || !isAncestorOf(focus)) setFocus(Qt::OtherFocusReason);
}

void VoucherHotkeys::say(const char* key) {
    NoticeBar* bar = NoticeBar::of(this);
    bar->dismiss();
    bar->post(AppStrings::of(QString::fromLatin1(key)));
}

void VoucherHotkeys::copyVoucher() {
    // A local copy, since the callback may lead to a rebind that replaces the member.
    const auto onCopy = actions_.onCopy;
    if (!onCopy) return;
    std::optional<VoucherCopy> copy = onCopy();
    // With nothing worth copying the slot is left alone, so an earlier copy can still be pasted.
    if (copy && !copy->isEmpty()) {
        copied() = std::move(*copy);
        say("dsk_copy_done");
    } else {
        say("dsk_copy_nothing");
    }
}

void VoucherHotkeys::pasteVoucher() {
    const auto onPaste = actions_.onPaste;
    if (!onPaste) return;
    if (!copied()) {
        say("dsk_paste_nothing");
        return;
    }
    // A copy only fits a screen of its own type: one taken from a SALE is refused on a PURCHASE
    // screen, and the slot stays filled.
    if (copied()->voucherType != voucherType_) {
        say("dsk_paste_other_type");
        return;
    }
    // The slot keeps its copy: the screen fills itself from its own.
    const VoucherCopy copy = *copied();
    // The callback belongs to the screen and may end with this widget destroyed, so the notice is
    // posted only if it still exists.
    QPointer<VoucherHotkeys> self(this);
    onPaste(copy);
    if (self) say("dsk_paste_done");
}

void VoucherHotkeys::openList() {
    const TxnTypeTile* t = tile();
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!t || !nav) return;
    if (VoucherListScreen* list = VoucherListScreen::ofTile(books_, maker_, companyId_, *t))
        nav->push(list);
}

// Opens the voucher before or after the one shown. For a new entry voucherId_ is empty and is
// handed to the helper as such. A failed read is only logged, while a successful read without a
// neighbour tells the user.
void VoucherHotkeys::openNeighbour(bool forward) {
    const TxnTypeTile* t = tile();
    if (!t) return;
    std::optional<qint64> neighbour;
    try {
        const std::shared_ptr<SqliteDatabase> db = books_.database();
        neighbour =
            VoucherNavHelper::neighbourId(*db, companyId_, voucherId_, forward, voucherType_);
    } catch (const std::exception& e) {
        logError("openNeighbour", e);
        return;
    }
    if (!neighbour) {
        // Queued behind the notice shown, which stays.
        NoticeBar::of(this)->post(AppStrings::of(QStringLiteral("dsk_no_more_vouchers")));
        return;
    }
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) return;
    const QVariantMap argument = route_args::voucher(
        companyId_, t->accentColor, QStringLiteral("view"), static_cast<int>(*neighbour));
    // A new entry stays underneath; a saved voucher gives way to its neighbour.
    QWidget* current = nav->top();
    // Replaces only when the top screen is this widget or contains it; otherwise some other screen
    // would be thrown away. Stepping from voucher 12 to 11 this way leaves one entry on the stack,
    // so going back returns to where 12 was opened from.
    if (voucherId_ && current && (current == this || current->isAncestorOf(this)))
        nav->pushReplacementNamed(t->routeText(), argument);
    else
        nav->pushNamed(t->routeText(), argument);
}

QCoro::Task<> VoucherHotkeys::cancelVoucher() {
    if (!voucherId_ || !tile()) co_return;
    // The id, company and type are copied before the first suspension, because the screen may be
    // rebound or destroyed while the dialogs are open.
    const qint64 id = *voucherId_;
    const QString companyId = companyId_;
    const QString type = voucherType_;
    const std::optional<QString> table = VoucherNavHelper::tableOf(type);
    if (!table) co_return;
    std::optional<VoucherCancelInfo> info;
    try {
        const std::shared_ptr<SqliteDatabase> db = books_.database();
        info = VoucherNavHelper::cancelInfo(*db, type, id);
    } catch (const std::exception& e) {
        logError("cancelVoucher", e);
        co_return;
    }
    // Already cancelled or gone: the key does nothing at all.
    if (!info || !isVisible()) co_return;
    QPointer<VoucherHotkeys> self(this);
    // The dialogs live as long as this flow, whatever happens to the screen.
    const std::shared_ptr<VoucherDialogs> dialogs = dialogs_;
    const bool cancelled = co_await VoucherCancelHelper::cancelVoucher(
        companyId, *dialogs, info->hasEwayBill, *table, info->date, id, type);
    // The cancel has finished by now, whether or not the screen survived; only a screen that still
    // exists and is visible is closed.
    if (cancelled && self && self->isVisible()) self->closeScreen();
}

// Pops with true as the result, but only when the top screen is this widget or contains it, so a
// screen opened above is not closed by mistake.
void VoucherHotkeys::closeScreen() {
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) return;
    QWidget* current = nav->top();
    if (current && (current == this || current->isAncestorOf(this))) nav->pop(QVariant(true));
}

}  // namespace orvanta
