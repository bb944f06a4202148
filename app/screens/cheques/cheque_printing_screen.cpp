/*
 * Draws the list of a company's bank ledgers with their cheque formats, and the dialog that picks
 * a bank for a new format. The screen keeps its data in state_ and rebuild() redraws the rows from
 * it. Clicks and keys start coroutines, which wait for a dialog or the editor without blocking the
 * event loop. The screen may be destroyed during such a wait, so they check a QPointer before they
 * touch it again. In the picker the search text changes the state first, and refill() then copies
 * the entries into the list.
 */
#include "screens/cheques/cheque_printing_screen.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "screens/cheques/cheque_format_editor.h"
#include "theme/app_colors.h"
#include "utils/data_error.h"
#include "widgets/bars/notice_bar.h"

namespace orvanta {
namespace {

// The tint under the selected bank's row.
const QColor kSelectedRow(0xE8, 0xEA, 0xF6);

// Opens the dialog without a nested event loop and resumes when it finishes. A dialog destroyed by
// then counts as rejected, so callers get no acceptance from a dialog they can no longer read.
// Deleting the dialog is left to the caller.
QCoro::Task<int> runPrintingDialog(QDialog* dialog) {
    QPointer<QDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    co_return guard ? result : int(QDialog::Rejected);
}

}  // namespace

ChequePrintingScreen::ChequePrintingScreen(std::function<PreferenceStore&()> prefs,
                                           QString companyId, QWidget* parent)
    : QWidget(parent), prefs_(std::move(prefs)), state_(std::move(companyId)) {
    setObjectName(QStringLiteral("chequePrintingScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("chq_title"), AppScreen::welcome,
                               AppBar::Leading::backArrow, this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(10);
    root->addLayout(body, 1);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    body->addWidget(note_);
    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("chequeNoBankAccounts"));
    empty_->setWordWrap(true);
    body->addWidget(empty_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("chequeAccounts"));
    // The selection colour comes from the same constant that rebuild() passes to readableOn(), so
    // the tint and the red text stay matched.
    list_->setStyleSheet(QStringLiteral(
        "QListWidget { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }"
        "QListWidget::item { border-bottom: 1px solid #EEEEEE; }"
        "QListWidget::item:selected { background: %1; }").arg(kSelectedRow.name()));
    // Enter and Delete are handled in eventFilter(), before the list widget sees them.
    list_->installEventFilter(this);
    body->addWidget(list_, 1);
    // Comes last because rebuild() writes to note_, empty_ and list_, which must exist by then.
    _load();
}

void ChequePrintingScreen::_load() {
    state_.load();
    rebuild();
}

// Redraws from state_ without reading the store, which is enough after a language change or a
// delete. List row i shows state_.rows()[i]; the buttons and the key handling rely on that match.
void ChequePrintingScreen::rebuild() {
    note_->setText(uiText("chq_list_note"));
    empty_->setText(uiText("chq_no_bank_accounts"));
    // Read before clear(), which drops the current row. With no current row, -1 becomes 0, so a
    // filled list opens on its first row.
    const int current = std::max(0, list_->currentRow());
    list_->clear();
    const auto& rows = state_.rows();
    empty_->setVisible(rows.empty());
    list_->setVisible(!rows.empty());
    for (int i = 0; i < int(rows.size()); ++i) {
        const auto& row = rows[size_t(i)];
        // One answer decides the delete button, the label of the other button and the red
        // subtitle.
        const bool has = state_.formatOf(row.accountCode).has_value();
        auto* item = new QListWidgetItem(list_);
        auto* cell = new QWidget(list_);
        cell->setObjectName(QStringLiteral("chequeRow_") + row.accountCode);
        auto* h = new QHBoxLayout(cell);
        h->setContentsMargins(12, 8, 12, 8);
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel(row.displayName, cell);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        auto* sub = new QLabel(state_.subtitle(row), cell);
        sub->setObjectName(QStringLiteral("chequeRowFormat"));
        // Red that reads on the selected row's tint as on white.
        if (!has)
            sub->setStyleSheet(QStringLiteral("color: %1;").arg(
                AppColors::readableOn(QColor(0xC6, 0x28, 0x28), kSelectedRow).name()));
        texts->addWidget(name);
        texts->addWidget(sub);
        h->addLayout(texts, 1);
        if (has) {
            auto* del = new QPushButton(uiText("chq_delete_format"), cell);
            del->setObjectName(QStringLiteral("chequeDelete"));
            del->setFlat(true);
            // The list keeps the keyboard focus when a button is clicked, so Enter and Delete
            // still reach its event filter.
            del->setFocusPolicy(Qt::NoFocus);
            // The captured index belongs to the rows drawn by this rebuild; the buttons are made
            // anew with each one.
            connect(del, &QPushButton::clicked, this, [this, i] { keep(_delete(i)); });
            h->addWidget(del);
        }
        auto* go = new QPushButton(has ? uiText("chq_configure_format") : uiText("chq_add_format"), cell);
        go->setObjectName(QStringLiteral("chequeConfigure"));
        go->setFocusPolicy(Qt::NoFocus);
        connect(go, &QPushButton::clicked, this, [this, i] { keep(_configure(i)); });
        h->addWidget(go);
        // The row's size once its texts have their fonts, and the item's dividing line below.
        for (QWidget* w : cell->findChildren<QWidget*>()) w->ensurePolished();
        item->setSizeHint(cell->sizeHint() + QSize(0, 2));
        list_->setItemWidget(item, cell);
    }
    // Keeps the selection near its old place when the list got shorter: with row 2 current and two
    // rows left, min(2, 1) selects row 1.
    if (!rows.empty()) list_->setCurrentRow(std::min(current, int(rows.size()) - 1));
}

// Leads from a row to the format editor. A stored format is opened as it is; without one the bank
// picker runs first and its bank gives the starting preset. Cancelling the picker ends the action
// with nothing changed.
QCoro::Task<> ChequePrintingScreen::_configure(int index) {
    QPointer<ChequePrintingScreen> self(this);
    // Enter on a list with no current row passes -1 and ends here.
    if (index < 0 || index >= int(state_.rows().size())) co_return;
    // A copy, since a load during the waits below replaces the rows and would leave a reference
    // dangling.
    const auto row = state_.rows()[size_t(index)];
    std::optional<ChequeFormat> format = state_.formatOf(row.accountCode);
    if (!format) {
        const std::optional<QString> bank = co_await BankPickerDialog::pick(this);
        if (!self || !bank) co_return;
        format = ChequePresets::formatFor(*bank);
    }
    auto* nav = NavigatorStack::of(this);
    if (!nav) co_return;
    auto* editor = new ChequeFormatEditor(prefs_, state_.companyId(), row.accountCode,
                                          row.displayName, *format);
    co_await nav->pushAndWait(editor);
    // Loads again however the editor was closed, so the subtitle and buttons follow what is stored
    // now.
    if (self) self->_load();
}

QCoro::Task<> ChequePrintingScreen::_delete(int index) {
    QPointer<ChequePrintingScreen> self(this);
    if (index < 0 || index >= int(state_.rows().size())) co_return;
    // The copied row, not the index, names the account in the question and in the delete, so both
    // mean the same ledger even if the list is loaded again meanwhile.
    const auto row = state_.rows()[size_t(index)];
    auto* confirm = new QDialog(this);
    confirm->setObjectName(QStringLiteral("chequeDeleteConfirm"));
    confirm->setWindowTitle(uiText("chq_delete_format"));
    auto* v = new QVBoxLayout(confirm);
    auto* title = new QLabel(uiText("chq_delete_format"), confirm);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    v->addWidget(title);
    auto* text =
        new QLabel(AppStrings::template_(QStringLiteral("chq_delete_format_confirm_template"),
                                         {{QStringLiteral("name"), row.displayName}}),
                   confirm);
    text->setObjectName(QStringLiteral("chequeDeleteText"));
    text->setWordWrap(true);
    v->addWidget(text);
    auto* buttons = new QDialogButtonBox(confirm);
    auto* cancel = buttons->addButton(uiText("cancel"), QDialogButtonBox::RejectRole);
    auto* ok = buttons->addButton(uiText("ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("chequeDeleteOk"));
    // An auto-default button becomes the default when it gets the focus. Without this, tabbing to
    // OK would take Enter away from Cancel.
    ok->setAutoDefault(false);
    cancel->setDefault(true);  // the confirmation opens on Cancel: a stray Enter keeps the format
    connect(buttons, &QDialogButtonBox::accepted, confirm, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, confirm, &QDialog::reject);
    v->addWidget(buttons);
    cancel->setFocus();
    // The dialog is a child of the screen and goes with it, so the plain pointer may dangle after
    // the wait.
    QPointer<QDialog> guard(confirm);
    const bool yes = co_await runPrintingDialog(confirm) == QDialog::Accepted;
    // A finished dialog is only hidden, and would stay as a child of the screen until the screen
    // goes. The deletion waits for the event loop because the dialog may still be emitting its
    // finished signal.
    if (guard) guard->deleteLater();
    if (!self || !yes) co_return;
    try {
        state_.deleteFormat(row.accountCode);
    } catch (const DataError& e) {
        NoticeBar::of(this)->post(e.message(), NoticeBar::Tone::error);
    }
    // deleteFormat() has already loaded the state again, so drawing is enough. After an error this
    // draws what the state still holds.
    rebuild();
}

bool ChequePrintingScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            keep(_configure(list_->currentRow()));
            return true;
        }
        if (key == Qt::Key_Delete) {
            const int row = list_->currentRow();
            // A row without a format has nothing to delete, so no question opens. The key is
            // consumed all the same.
            if (row >= 0 && state_.formatOf(state_.rows()[size_t(row)].accountCode))
                keep(_delete(row));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A task runs on its own until its first real wait, so one that ended at once, such as for an
// index out of range, is not stored. Finished tasks are dropped on the next call, which keeps the
// vector from growing.
void ChequePrintingScreen::keep(QCoro::Task<> task) {
    // The lambda's parameter uiText is a task here, not the text function of that name.
    std::erase_if(running_, [](const QCoro::Task<>& uiText) { return uiText.isReady(); });
    if (!task.isReady()) running_.push_back(std::move(task));
}

void ChequePrintingScreen::changeEvent(QEvent* event) {
    // The row texts are made in rebuild(), so drawing again translates them with no new load.
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

// The search field holds the focus while the list only shows the entries: eventFilter() turns the
// field's arrow keys into moves of the highlight.
BankPickerDialog::BankPickerDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("bankPicker"));
    setWindowTitle(uiText("chq_select_bank"));
    setFixedSize(380, 420);
    auto* v = new QVBoxLayout(this);
    auto* title = new QLabel(uiText("chq_select_bank"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    v->addWidget(title);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("bankSearch"));
    search_->setPlaceholderText(uiText("chq_bank_search_hint"));
    search_->addAction(QIcon::fromTheme(QStringLiteral("edit-find"),
                                        style()->standardIcon(QStyle::SP_FileDialogContentsView)),
                       QLineEdit::LeadingPosition);
    search_->installEventFilter(this);
    v->addWidget(search_);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("bankList"));
    list_->setFocusPolicy(Qt::NoFocus);
    v->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(this);
    auto* cancel = buttons->addButton(uiText("cancel"), QDialogButtonBox::RejectRole);
    // Enter belongs to the highlighted entry, so Cancel does not answer it. Escape still rejects
    // the dialog.
    cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        state_.setQuery(text);
        refill();
    });
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { take(list_->row(item)); });
    // The first fill shows the state's entries for an empty query, as no textChanged has come yet.
    refill();
    search_->setFocus();
}

// Adds one item per entry in the same order, so a list row is also an index into entries(). take()
// and the highlight depend on this.
void BankPickerDialog::refill() {
    list_->clear();
    for (const auto& entry : state_.entries()) {
        auto* item = new QListWidgetItem(BankPickerState::text(entry), list_);
        if (entry.isNew) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
            item->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
        }
    }
    list_->setCurrentRow(state_.highlighted());
}

// The mouse path to a choice. chosen_ is set before accept(), because accept() emits finished and
// pick() reads the choice after that.
void BankPickerDialog::take(int index) {
    if (index < 0 || index >= int(state_.entries().size())) return;
    chosen_ = state_.entries()[size_t(index)].name;
    accept();
}

bool BankPickerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Down:
                state_.moveDown();
                // moveDown() changes only the state; the list has to be told, or the visible
                // highlight would lag behind what Enter takes.
                list_->setCurrentRow(state_.highlighted());
                return true;
            case Qt::Key_Up:
                state_.moveUp();
                list_->setCurrentRow(state_.highlighted());
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (const auto name = state_.choose()) {
                    chosen_ = name;
                    accept();
                }
                // Consumed even when there is nothing to choose, so that the dialog does not
                // handle Enter as well.
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The dialog is destroyed along with its context, and the answer is then empty, as on cancel.
// Otherwise the choice is copied out before the dialog is given up for deletion.
QCoro::Task<std::optional<QString>> BankPickerDialog::pick(QWidget* context) {
    QPointer<BankPickerDialog> dialog(new BankPickerDialog(context));
    const int answer = co_await runPrintingDialog(dialog);
    if (!dialog) co_return std::nullopt;
    std::optional<QString> chosen = answer == QDialog::Accepted ? dialog->chosen() : std::nullopt;
    dialog->deleteLater();
    co_return chosen;
}

}  // namespace orvanta
