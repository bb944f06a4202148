/*
 * Builds the control panel's dialogs and gives their answers back as coroutine results. Each
 * public function makes its dialog with newDialog, fills the column, adds the button row last and
 * then waits in shown. Choices are stored or read from the dialog's result, and closing without
 * one yields an empty optional or false. The dialogs do not delete themselves, so every function
 * releases its own after reading it, unless it was destroyed during the wait. The delete
 * confirmation differs in that it stays open while the deletion passed to it runs.
 */
#include "screens/company/control_panel/control_panel_dialogs.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "theme/app_colors.h"
#include "widgets/wrapped_text.h"

namespace orvanta {

namespace {

// Fills a text template that has a single placeholder.
QString fill(const char* key, const QString& name, const QString& value) {
    return AppStrings::template_(QString::fromLatin1(key), {{name, value}});
}

const char* kRedButton =
    "QPushButton { background: #C62828; color: white; padding: 6px 14px; border-radius: 4px; }";

// Up and Down move the focus between the tiles of a dialog.
class TileKeys final : public QObject {
  public:
    TileKeys(std::vector<QPushButton*> tiles, QObject* parent)
        : QObject(parent), tiles_(std::move(tiles)) {
        // The filter is installed on the tiles themselves, since key presses go to the widget that
        // has the focus.
        for (QPushButton* b : tiles_) b->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false passes the event on, so other keys still reach the tile as usual.
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
        const auto it = std::find(tiles_.begin(), tiles_.end(), watched);
        if (it == tiles_.end()) return false;
        const auto at = static_cast<int>(it - tiles_.begin());
        const int n = static_cast<int>(tiles_.size());
        // Stops at the ends instead of wrapping. With three tiles, Down on index 2 gives min(3, 2)
        // = 2, and Up on index 0 gives max(-1, 0) = 0.
        const int next = key == Qt::Key_Down ? std::min(at + 1, n - 1) : std::max(at - 1, 0);
        tiles_[next]->setFocus(Qt::TabFocusReason);
        // Consumes the key, so that the button's own arrow handling does not move the focus a
        // second time.
        return true;
    }

  private:
    std::vector<QPushButton*> tiles_;
};

// Makes a titled dialog whose layout is a QVBoxLayout; actionRow and the callers cast the layout
// to that type and rely on it. The title appears both in the window frame and as a heading.
QDialog* newDialog(QWidget* parent, const char* objectName, const QString& title, int width,
                   bool red = false) {
    auto* d = new QDialog(parent);
    d->setObjectName(QString::fromLatin1(objectName));
    d->setWindowTitle(title);
    // The object must survive closing, because callers read its result and its widgets afterwards
    // and then call deleteLater.
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    // A width of 0 leaves the size to the layout.
    if (width > 0) d->setFixedWidth(width);
    keepTextHeight(d);
    auto* column = new QVBoxLayout(d);
    auto* heading = new QLabel(title, d);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setStyleSheet(
        red ? QStringLiteral("font-size: 16px; font-weight: 600; color: #C62828;")
            : QStringLiteral("font-size: 16px; font-weight: 600;"));
    column->addWidget(heading);
    return d;
}

QLabel* textLabel(QDialog* d, const QString& text) {
    auto* label = new WrappedText(text, d);
    // The text can be selected, so a message such as one with a backup path can be copied.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QPushButton* button(QDialog* d, const QString& text, bool red = false) {
    auto* b = new QPushButton(text, d);
    if (red) b->setStyleSheet(QString::fromLatin1(kRedButton));
    return b;
}

// Shows `d` and resumes when it closes; false when it was deleted meanwhile.
QCoro::Task<bool> shown(QPointer<QDialog> d) {
    // open() returns at once and runs no nested event loop; the coroutine does the waiting. The
    // guarded pointer turns null if the parent takes the dialog down with it.
    d->open();
    co_await qCoro(d.data(), &QDialog::finished);
    co_return !d.isNull();
}

// Appends the buttons in the given order behind a stretch that pushes them to the end of the row.
// Call it after the rest of the content, as the row goes to the bottom of the column.
void actionRow(QDialog* d, const std::vector<QPushButton*>& buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons) row->addWidget(b);
    static_cast<QVBoxLayout*>(d->layout())->addLayout(row);
}

}  // namespace

namespace ControlPanelDialogs {

// Offers one tile per year that can be opened and a warning row for each year never closed. The
// answer carries the year and whether to open it or close it now; it is empty when the dialog is
// dismissed.
QCoro::Task<std::optional<FyAnswer>> chooseOpenYear(QWidget* parent, QString name,
                                                    OpenFyChoice choice) {
    QPointer<QDialog> d = newDialog(parent, "openFyDialog", uiText("dsk_select_fy_title"), 440);
    auto* column = static_cast<QVBoxLayout*>(d->layout());
    auto* nameLabel = new QLabel(name, d);
    nameLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(nameLabel);
    auto* scroll = new QScrollArea(d);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    // Shared with the click handlers, which belong to the dialog's connections and not to this
    // coroutine's frame.
    auto answer = std::make_shared<std::optional<FyAnswer>>();
    std::vector<QPushButton*> tiles;
    // Captures the locals by reference, which holds because it is called only while the dialog is
    // being built. The click handler inside copies what it needs.
    auto option = [&](int year, const QString& subtitle, bool autofocus) {
        auto* tile =
            new QPushButton(QStringLiteral("\U0001F4C5  ") + ControlPanelState::fyLabel(year) +
                                QStringLiteral("\n") + subtitle,
                            list);
        // The year makes the name unique, as in fyTile_2024.
        tile->setObjectName(QStringLiteral("fyTile_") + QString::number(year));
        tile->setAutoDefault(true);
        tile->setStyleSheet(QStringLiteral(
            "QPushButton { text-align: left; padding: 8px; } QPushButton:focus { border: 2px "
            "solid #1565C0; }"));
        // The answer is stored before accept(), because closing emits the signal that resumes the
        // coroutine, which then reads it.
        QObject::connect(tile, &QPushButton::clicked, d, [d, answer, year]() {
            *answer = FyAnswer{FyAnswer::Kind::open, year};
            d->accept();
        });
        rows->addWidget(tile);
        tiles.push_back(tile);
        if (autofocus) tile->setFocus();
    };
    // The newest year is added unconditionally and first, so the tile list is never empty.
    option(choice.newest, uiText("dsk_fy_current"), true);
    if (choice.next)
        option(*choice.next,
               fill("cp_switch_new_fy_template", QStringLiteral("range"),
                    ControlPanelState::fyLabel(*choice.next)),
               false);
    for (int y : choice.older) option(y, uiText("cp_switch_older_fy"), false);
    for (int y : choice.neverClosed) {
        auto* line = new QHBoxLayout;
        auto* warn = new QLabel(
            QStringLiteral("⚠ ") + fill("cp_fy_never_closed_template", QStringLiteral("range"),
                                        ControlPanelState::fyLabel(y)),
            list);
        // The orange is adjusted for legibility against white before it goes into the style.
        warn->setStyleSheet(QStringLiteral("color: %1;").arg(
            AppColors::readableOn(QColor(0xE65100), QColor(Qt::white)).name()));
        auto* closeNow = new QPushButton(uiText("cp_close_now"), list);
        closeNow->setObjectName(QStringLiteral("closeNow_") + QString::number(y));
        QObject::connect(closeNow, &QPushButton::clicked, d, [d, answer, y]() {
            *answer = FyAnswer{FyAnswer::Kind::closeNow, y};
            d->accept();
        });
        line->addWidget(warn, 1);
        line->addWidget(closeNow);
        rows->addLayout(line);
    }
    // Owned by the dialog. Up and Down follow the order in which the tiles were added: newest,
    // next, older; the close-now buttons are not part of that round.
    new TileKeys(tiles, d);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    auto* close = button(d, uiText("close"));
    // Keeps Close from becoming the dialog's default button, so Enter goes to a year tile.
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, d, &QDialog::reject);
    actionRow(d, {close});
    tiles.front()->setFocus();
    const bool alive = co_await shown(d);
    // The dialog is already destroyed here, so neither it nor a stored answer is used.
    if (!alive) co_return std::nullopt;
    // Deferred deletion, because the coroutine may have been resumed from inside the dialog's own
    // signal.
    d->deleteLater();
    co_return *answer;
}

// Asks whether one year or the whole company is to go. Closing leaves the answer empty, which
// startDelete takes as a cancel.
QCoro::Task<std::optional<DeleteKind>> askDeleteKind(QWidget* parent, QString name) {
    QPointer<QDialog> d =
        newDialog(parent, "deleteKindDialog", uiText("cp_delete_company_title"), 0, true);
    static_cast<QVBoxLayout*>(d->layout())
        ->addWidget(textLabel(d, uiText("cp_delete_kind_question") + QStringLiteral("\n\n") + name));
    auto answer = std::make_shared<std::optional<DeleteKind>>();
    auto* close = button(d, uiText("close"));
    auto* single = button(d, uiText("cp_delete_single_fy"));
    single->setObjectName(QStringLiteral("deleteSingle"));
    auto* complete = button(d, uiText("cp_delete_complete_company"), true);
    complete->setObjectName(QStringLiteral("deleteComplete"));
    QObject::connect(close, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(single, &QPushButton::clicked, d, [d, answer]() {
        *answer = DeleteKind::single;
        d->accept();
    });
    QObject::connect(complete, &QPushButton::clicked, d, [d, answer]() {
        *answer = DeleteKind::complete;
        d->accept();
    });
    actionRow(d, {close, single, complete});
    // The focus starts on Close, so a stray Enter does not choose a deletion.
    close->setFocus();
    const bool alive = co_await shown(d);
    if (!alive) co_return std::nullopt;
    d->deleteLater();
    co_return *answer;
}

// Asks whether to delete the local copy although the drive keeps its own; the flag only picks
// which explanation is shown.
QCoro::Task<bool> askDeleteFromThisComputer(QWidget* parent, bool shared) {
    QPointer<QDialog> d = newDialog(parent, "deleteDriveDialog", uiText("cp_delete_drive_title"), 480);
    static_cast<QVBoxLayout*>(d->layout())
        ->addWidget(
            textLabel(d, shared ? uiText("cp_delete_drive_shared") : uiText("cp_delete_drive_failed")));
    auto* close = button(d, uiText("close"));
    auto* local = button(d, uiText("cp_delete_this_computer_only"), true);
    local->setObjectName(QStringLiteral("deleteHereOnly"));
    QObject::connect(close, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(local, &QPushButton::clicked, d, &QDialog::accept);
    actionRow(d, {close, local});
    close->setFocus();
    const bool alive = co_await shown(d);
    if (!alive) co_return false;
    // Two outcomes fit into the dialog's result, so no shared answer is needed. Escape and the
    // window's close button count as a no.
    const bool yes = d->result() == QDialog::Accepted;
    d->deleteLater();
    co_return yes;
}

// Offers the last and the first year and returns 1 or 0 for them, or nothing when dismissed.
QCoro::Task<std::optional<int>> askSingleYear(QWidget* parent, SingleYearQuestion question) {
    QPointer<QDialog> d =
        newDialog(parent, "singleYearDialog", uiText("cp_delete_single_fy"), 460, true);
    auto* column = static_cast<QVBoxLayout*>(d->layout());
    auto* last = new QRadioButton(question.lastOption, d);
    last->setObjectName(QStringLiteral("lastYear"));
    auto* first = new QRadioButton(question.firstOption, d);
    first->setObjectName(QStringLiteral("firstYear"));
    // The last year is preselected, which matches the warning text set at the start.
    last->setChecked(true);
    auto* warning = textLabel(d, question.lastWarning);
    warning->setObjectName(QStringLiteral("warning"));
    warning->setStyleSheet(QStringLiteral("color: #C62828;"));
    column->addWidget(last);
    column->addWidget(first);
    column->addWidget(warning);
    // The two radio buttons share a parent and exclude each other, so watching the first one
    // covers changes in both directions. The question is copied because the connection belongs to
    // the dialog.
    QObject::connect(first, &QRadioButton::toggled, d, [warning, question](bool on) {
        warning->setText(on ? question.firstWarning : question.lastWarning);
    });
    auto* close = button(d, uiText("close"));
    auto* del = button(d, uiText("delete"), true);
    del->setObjectName(QStringLiteral("deleteYear"));
    QObject::connect(close, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(del, &QPushButton::clicked, d, &QDialog::accept);
    actionRow(d, {close, del});
    last->setFocus();
    const bool alive = co_await shown(d);
    // The order of the tests matters: the result may be read only while the dialog still exists.
    if (!alive || d->result() != QDialog::Accepted) {
        // Both a destroyed and a dismissed dialog come here, so the pointer is tested again.
        if (d) d->deleteLater();
        co_return std::nullopt;
    }
    // Read before the dialog is released, as the radio buttons go with it.
    const int choice = first->isChecked() ? 0 : 1;
    d->deleteLater();
    co_return choice;
}

// Shows a message and resumes once it is closed, whichever way that happens.
QCoro::Task<> showText(QWidget* parent, QString title, QString text, bool red) {
    QPointer<QDialog> d = newDialog(parent, "panelMessageDialog", title, 480, red);
    auto* label = textLabel(d, text);
    label->setObjectName(QStringLiteral("message"));
    static_cast<QVBoxLayout*>(d->layout())->addWidget(label);
    auto* ok = button(d, uiText("ok"));
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    actionRow(d, {ok});
    ok->setFocus();
    const bool alive = co_await shown(d);
    if (alive) d->deleteLater();
}

// Shows the confirmation and starts the given deletion when Delete is pressed. The dialog stays
// open meanwhile; the deletion asks through alive whether it is still there and closes it through
// dismiss.
QCoro::Task<> confirmDelete(
    QWidget* parent, QString name,
    std::function<QCoro::Task<bool>(std::function<bool()> alive, std::function<void()> dismiss)>
        deletion) {
    QPointer<QDialog> d =
        newDialog(parent, "confirmDeleteDialog", uiText("cp_delete_company_title"), 480, true);
    static_cast<QVBoxLayout*>(d->layout())
        ->addWidget(textLabel(d, fill("cp_delete_confirm_template", QStringLiteral("name"), name) +
                                     QStringLiteral("\n\n") + uiText("cp_delete_drive_note")));
    auto* close = button(d, uiText("close"));
    auto* del = button(d, uiText("delete"), true);
    del->setObjectName(QStringLiteral("confirmDelete"));
    QObject::connect(close, &QPushButton::clicked, d, &QDialog::reject);
    // Shared between the click handler and the coroutine it starts, so a second click during a run
    // does nothing.
    auto running = std::make_shared<bool>(false);
    QObject::connect(del, &QPushButton::clicked, d, [d, del, running, deletion]() {
        if (*running) return;
        *running = true;
        del->setEnabled(false);
        // Visibility counts too: a dialog that was just closed is hidden but may not be deleted
        // yet, and the deletion must see it as gone.
        auto alive = [d]() { return !d.isNull() && d->isVisible(); };
        auto dismiss = [d]() {
            if (d) d->accept();
        };
        // The lambda captures nothing and gets everything as parameters, because parameters are
        // copied into the coroutine's frame while captures would vanish with the temporary lambda.
        // The returned task is not awaited, so the deletion carries on beyond the click.
        [](QPointer<QDialog> dialog, QPointer<QPushButton> b, std::shared_ptr<bool> flag,
           std::function<QCoro::Task<bool>(std::function<bool()>, std::function<void()>)> run,
           std::function<bool()> isAlive, std::function<void()> close) -> QCoro::Task<> {
            co_await run(isAlive, close);
            *flag = false;
            // When the dialog is still open after a deletion that did not go through, the button
            // works again for another try.
            if (b) b->setEnabled(true);
            (void)dialog;
        }(d, del, running, deletion, alive, dismiss);
    });
    actionRow(d, {close, del});
    close->setFocus();
    const bool alive = co_await shown(d);
    // The deletion may still be running when the dialog is released; its guarded pointers then
    // turn null, so alive reports false and dismiss does nothing.
    if (alive) d->deleteLater();
}

}  // namespace ControlPanelDialogs

}  // namespace orvanta
