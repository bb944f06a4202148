/*
 * Draws the review of a planned import and turns keys, clicks and ticks into calls on
 * BusyImportScreenState. The state holds the plan; the table models read it through functions
 * bound to it, and each changed signal leads to refresh, which picks the busy, error or review
 * page and rewrites texts and switches. Loading starts after the first show, so the progress text
 * is painted before the work begins. The dialogs for picking, failure and result are handed to the
 * state, which awaits them, and its finished signal makes the screen pop itself. The state must
 * exist before the pages are built, because models and controls are bound to it there.
 */
#include "screens/imports/busy_import_screen.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "screens/imports/import_preview_model.h"
#include "screens/imports/import_preview_page.h"
#include "screens/imports/target_picker_dialog.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta {

namespace {

// Runs a panel to its end and deletes it then: its answer is queued to the panel itself, so
// it must not be deleted on closing.
QCoro::Task<int> runBusyPanel(QDialog* dialog) {
    // The parent may be destroyed while the panel is open and take the dialog along, so the
    // pointer is tested before each later use.
    QPointer<QDialog> guard(dialog);
    dialog->open();
    auto closed = qCoro(dialog, &QDialog::finished);
    const int result = co_await std::move(closed);
    if (guard) guard->deleteLater();
    // A panel that was destroyed during the wait counts as rejected, whatever result came back.
    co_return guard ? result : int(QDialog::Rejected);
}

// Makes the frame the failure and result panels share. Its layout is a QVBoxLayout, and both
// busyOkButton and showResult cast to that type, so another layout here would break them.
QDialog* busyPanel(QWidget* parent, const char* name, const QString& title, const char* color) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; color: %1;")
                               .arg(QString::fromLatin1(color)));
    column->addWidget(heading);
    return dialog;
}

// Appends OK at the bottom of the column, so it has to be called after the panel's content was
// added. As the default button it also answers Enter.
QPushButton* busyOkButton(QDialog* dialog, const char* name) {
    auto* ok = new QPushButton(uiButtonText("ok"), dialog);
    ok->setObjectName(QString::fromLatin1(name));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    static_cast<QVBoxLayout*>(dialog->layout())->addWidget(ok, 0, Qt::AlignRight);
    return ok;
}

// Shows the state's questions and answers as modal panels. The parent is held weakly, and the
// failure and result panels finish at once when it is gone, so the awaiting coroutine still goes
// on.
class StandardBusyImportDialogs final : public BusyImportDialogs {
  public:
    explicit StandardBusyImportDialogs(QWidget* parent) : parent_(parent) {}

    QCoro::Task<std::optional<QString>> pick(QString title, std::vector<Option> options,
                                             bool withCreateNew) override {
        auto asking = TargetPickerDialog::ask(parent_, std::move(title), std::move(options),
                                              withCreateNew, false);
        co_return co_await std::move(asking);
    }
    QCoro::Task<> showFailure(QString text) override {
        if (!parent_) co_return;
        QDialog* dialog = busyPanel(parent_, "busyImportFailure", uiText("bimp_failed_title"), "#C62828");
        auto* body = new QLabel(text, dialog);
        body->setObjectName(QStringLiteral("busyImportFailureText"));
        body->setWordWrap(true);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        auto* scroll = new QScrollArea(dialog);
        scroll->setWidget(body);
        scroll->setWidgetResizable(true);
        // A fixed size with scrolling inside keeps OK in view however long the failure text is.
        scroll->setFixedSize(480, 220);
        scroll->setFocusPolicy(Qt::NoFocus);
        dialog->layout()->addWidget(scroll);
        QPushButton* ok = busyOkButton(dialog, "busyImportFailureOk");
        // Read before the panel opens and takes the focus, so the user returns to the same control
        // after a failure.
        QPointer<QWidget> back = parent_->window()->focusWidget();
        ok->setFocus();
        co_await runBusyPanel(dialog);
        if (back) back->setFocus();
    }
    // Shows the counts, then the report's lines, then a numbering failure in red. Unlike
    // showFailure it gives no focus back, because the state emits finished after this panel and
    // the screen leaves.
    QCoro::Task<> showResult(BusyImportReport report) override {
        if (!parent_) co_return;
        QDialog* dialog = busyPanel(parent_, "busyImportResult", uiText("bimp_done_title"), "#1B5E20");
        // Only OK closes it: no Esc, no click beside it.
        dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
        auto* column = static_cast<QVBoxLayout*>(dialog->layout());
        column->addWidget(new QLabel(uiText("bimp_done_balances_match"), dialog));
        auto* grid = new QWidget(dialog);
        auto* rows = new QVBoxLayout(grid);
        rows->setContentsMargins(0, 0, 0, 0);
        for (const auto& [label, count] : report.counts) {
            auto* line = new QHBoxLayout();
            // The stretch of 1 goes to the label, which pushes the numbers into a column at the
            // right edge.
            line->addWidget(new QLabel(label, grid), 1);
            line->addWidget(new QLabel(QString::number(count), grid));
            rows->addLayout(line);
        }
        for (const QString& text : report.lines) {
            auto* l = new QLabel(text, grid);
            l->setWordWrap(true);
            // A line starting with a bullet or an ellipsis and a space is an entry; any other line
            // is a heading and drawn bold. The marks must stay the same as those
            // BusyImportScreenState::report writes: a list of 43 entries gives one bold heading,
            // 40 bullets and a plain "… +3".
            if (!text.startsWith(QStringLiteral("• ")) && !text.startsWith(QStringLiteral("… ")))
                l->setStyleSheet(QStringLiteral("font-weight: bold; margin-top: 6px;"));
            rows->addWidget(l);
        }
        // Empty means that the next voucher numbers were stored without an error.
        if (!report.failedNumbering.isEmpty()) {
            auto* red = new QLabel(report.failedNumbering, grid);
            red->setObjectName(QStringLiteral("busyImportNumberingFailed"));
            red->setWordWrap(true);
            red->setStyleSheet(QStringLiteral("color: #C62828; margin-top: 6px;"));
            rows->addWidget(red);
        }
        auto* scroll = new QScrollArea(dialog);
        scroll->setWidget(grid);
        scroll->setWidgetResizable(true);
        scroll->setFixedSize(500, 360);
        scroll->setFocusPolicy(Qt::NoFocus);
        column->addWidget(scroll);
        QPushButton* ok = busyOkButton(dialog, "busyImportResultOk");
        // The focused OK button does not take Esc, so the key travels up to the dialog; the filter
        // stops it there before QDialog would reject. The dialog owns the filter.
        dialog->installEventFilter(new EscSwallower(dialog));
        ok->setFocus();
        co_await runBusyPanel(dialog);
    }

  private:
    // Keeps Esc from closing the result: the import is done, only OK acknowledges it.
    class EscSwallower final : public QObject {
      public:
        using QObject::QObject;
        bool eventFilter(QObject*, QEvent* e) override {
            // True swallows the event; all other events pass on to the dialog unchanged.
            return e->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
        }
    };
    QPointer<QWidget> parent_;
};


const QColor kNewForeground(0x1B, 0x5E, 0x20);
const QColor kNewBackground(0xE8, 0xF5, 0xE9);

// A target cell: the ledger or group matched, or "Create new" in green.
ImportPreviewCell busyTarget(const QString& target, bool isNew) {
    ImportPreviewCell cell{target + QStringLiteral("  ▾")};
    if (isNew) {
        cell.foreground = kNewForeground;
        cell.background = kNewBackground;
    }
    return cell;
}

// Binds the accounts table to the state. The functions hold a reference and ask again on each
// call, so no copy of the plan can go stale, but the state has to be alive whenever the model is
// read.
ImportPreviewModel::Rows busyAccountRows(BusyImportScreenState& state) {
    ImportPreviewModel::Rows rows = ImportPreviewModel::listedBy(
        [&state]() -> const std::vector<int>& { return state.shownAccounts(); });
    // The row is an index into the plan's accounts, not a line of the table: with shownAccounts at
    // 2 and 5, the second line drawn is account 5.
    rows.row = [&state](int row) {
        const auto r = state.accountRow(row);
        return ImportPreviewRow{r.tickOn, r.tickEnabled,
                                {{r.name}, {r.group}, {r.opening, Qt::AlignRight | Qt::AlignVCenter},
                                 busyTarget(r.target, r.targetNew)}};
    };
    rows.headers = [] {
        return QStringList{uiText("bimp_col_file_name"), uiText("bimp_col_group"),
                           uiText("bimp_col_opening"), uiText("bimp_col_orvanta")};
    };
    rows.setTick = [&state](int row, bool on) { state.setAccountTick(row, on); };
    return rows;
}

// Groups are not filtered, so table rows and plan rows are the same here. They also have no tick:
// the row carries nullopt and no setTick is bound.
ImportPreviewModel::Rows busyGroupRows(BusyImportScreenState& state) {
    ImportPreviewModel::Rows rows;
    rows.count = [&state] { return state.groupCount(); };
    // A row past the end gives -1, which eventFilter treats as no row: with four groups 3 stays 3
    // and 4 becomes -1.
    rows.planRow = [&state](int row) { return row < state.groupCount() ? row : -1; };
    rows.row = [&state](int row) {
        const auto r = state.groupRow(row);
        return ImportPreviewRow{std::nullopt, false, {{r.name}, {r.under}, busyTarget(r.target, r.targetNew)}};
    };
    rows.headers = [] {
        return QStringList{uiText("bimp_col_file_name"), uiText("bimp_col_under"),
                           uiText("bimp_col_orvanta")};
    };
    return rows;
}

// Items have no target column, as they are either created or already there. Rows are plan indices,
// as with the accounts.
ImportPreviewModel::Rows busyItemRows(BusyImportScreenState& state) {
    ImportPreviewModel::Rows rows = ImportPreviewModel::listedBy(
        [&state]() -> const std::vector<int>& { return state.shownItems(); });
    rows.row = [&state](int row) {
        const auto r = state.itemRow(row);
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        return ImportPreviewRow{r.tickOn, r.tickEnabled,
                                {{r.name}, {r.unit}, {r.hsn}, {r.gstRate, right}, {r.salePrice, right}}};
    };
    rows.headers = [] {
        return QStringList{uiText("bimp_col_item"), QStringLiteral("Unit"), QStringLiteral("HSN"),
                           QStringLiteral("GST %"), uiText("bimp_col_price")};
    };
    rows.setTick = [&state](int row, bool on) { state.setItemTick(row, on); };
    return rows;
}

}  // namespace

std::unique_ptr<BusyImportDialogs> BusyImportScreen::standardDialogs(QWidget* parent) {
    return std::make_unique<StandardBusyImportDialogs>(parent);
}

BusyImportScreen::BusyImportScreen(const ItemBillSources& sources, QString companyId, BusyData data,
                                   QWidget* parent)
    : BusyImportScreen(sources, std::move(companyId), std::move(data), nullptr, parent) {}

BusyImportScreen::BusyImportScreen(const ItemBillSources& sources, QString companyId, BusyData data,
                                   std::unique_ptr<BusyImportDialogs> dialogs, QWidget* parent)
    : QWidget(parent), companyId_(std::move(companyId)) {
    setObjectName(QStringLiteral("busyImportScreen"));
    setFocusPolicy(Qt::StrongFocus);
    // A null pointer, as the first constructor passes it, means the standard panels over this
    // screen.
    if (!dialogs) dialogs = standardDialogs(this);
    // The member companyId_ is passed because the parameter has already been moved from. The state
    // comes before build, which binds models and controls to it.
    state_ =
        new BusyImportScreenState(sources, companyId_, std::move(data), std::move(dialogs), this);
    build();
    connect(state_, &BusyImportScreenState::changed, this, [this] { refresh(); });
    connect(state_, &BusyImportScreenState::finished, this, [this](bool done) { leave(done); });
    refresh();
}

BusyImportScreen::~BusyImportScreen() = default;

// Holds coroutines that clicks and keys start and nobody awaits. Finished ones are dropped at the
// next call, and a task that ended without waiting is not stored at all.
void BusyImportScreen::keep(QCoro::Task<> task) {
    std::erase_if(running_, [](const QCoro::Task<>& t) { return t.isReady(); });
    if (!task.isReady()) running_.push_back(std::move(task));
}

// Pops only while this screen is on top; otherwise a finish arriving under another screen would
// pop that one instead.
void BusyImportScreen::leave(bool imported) {
    if (NavigatorStack* nav = NavigatorStack::of(this); nav && nav->top() == this)
        nav->pop(QVariant(imported));
}

void BusyImportScreen::build() {
    pages_ = ImportPreviewPage::screenPages(this, QStringLiteral("bimp_title"));

    busyPage_ = ImportPreviewPage::busyPage(pages_, "busyImportProgress", &progress_);
    pages_->addWidget(busyPage_);

    error_ = new QLabel(pages_);
    error_->setObjectName(QStringLiteral("busyImportLoadError"));
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    error_->setStyleSheet(QStringLiteral("color: #C62828; font-size: 15px; padding: 40px;"));
    pages_->addWidget(error_);

    review_ = new ImportPreviewPage("busyImport", 200, pages_);
    search_ = review_->search();
    onlyNew_ = review_->onlyNew();
    showEmpty_ = review_->addChip("ShowEmpty");
    showUnused_ = review_->addChip("ShowUnused");
    // textEdited comes from the user's typing alone, so refresh can write the search text back
    // without setting off another search.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) { state_->setSearch(t); });
    connect(onlyNew_, &QCheckBox::toggled, this, [this](bool on) { state_->setOnlyNew(on); });
    connect(showEmpty_, &QCheckBox::toggled, this, [this](bool on) { state_->setShowEmpty(on); });
    connect(showUnused_, &QCheckBox::toggled, this, [this](bool on) { state_->setShowUnused(on); });
    warning_ = new QLabel(review_);
    warning_->setObjectName(QStringLiteral("busyImportYearWarning"));
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral(
        "background: #FFF3E0; border: 1px solid #FB8C00; color: #BF360C; padding: 8px; "
        "border-radius: 4px;"));
    review_->addAboveTabs(warning_);

    tabs_ = review_->tabs();
    accountsView_ = review_->addTab(new ImportPreviewModel(busyAccountRows(*state_), this),
                                    "Accounts", 36, this);
    groupsView_ = review_->addTab(new ImportPreviewModel(busyGroupRows(*state_), this), "Groups", 36, this);
    auto* itemsPage = new QWidget();
    auto* itemsColumn = new QVBoxLayout(itemsPage);
    itemsColumn->setContentsMargins(0, 0, 0, 0);
    itemsAll_ = new QCheckBox(itemsPage);
    itemsAll_->setObjectName(QStringLiteral("busyImportItemsAll"));
    // Gives the check box the same Esc and Ctrl+Tab handling as the tables; its other keys go on
    // to it through eventFilter.
    itemsAll_->installEventFilter(this);
    // clicked and not toggled: refresh sets this box from the state without blocking signals, and
    // toggled would then tick or untick all shown items by itself.
    connect(itemsAll_, &QCheckBox::clicked, this, [this](bool on) { state_->setShownItemsTicked(on); });
    // The table is handed over together with its own page, so the box for all items can stand
    // above it in the same tab.
    itemsView_ = review_->addTab(new ImportPreviewModel(busyItemRows(*state_), this), "Items", 36,
                                 this, itemsPage);
    itemsColumn->addWidget(itemsAll_);
    itemsColumn->addWidget(itemsView_, 1);

    close_ = review_->addButton("Close");
    import_ = review_->addButton("Run", true);
    connect(close_, &QPushButton::clicked, this, [this] { leave(false); });
    connect(import_, &QPushButton::clicked, this, [this] { keep(state_->runImport()); });
    // Tab: search, the chips, the shown tab's rows, Close, Import.
    setTabOrder(search_, onlyNew_);
    setTabOrder(onlyNew_, showEmpty_);
    setTabOrder(showEmpty_, showUnused_);
    setTabOrder(showUnused_, accountsView_);
    setTabOrder(accountsView_, groupsView_);
    setTabOrder(groupsView_, itemsAll_);
    setTabOrder(itemsAll_, itemsView_);
    setTabOrder(itemsView_, close_);
    setTabOrder(close_, import_);
    pages_->addWidget(review_);
    // Comes last because it writes to the note and buttons made above and then calls refresh,
    // which touches nearly every control.
    retranslate();
}

// Sets the fixed texts and leaves those that depend on the state to refresh, so a change of
// language reaches both.
void BusyImportScreen::retranslate() {
    review_->note()->setText(uiText("bimp_note"));
    close_->setText(uiButtonText("close"));
    import_->setText(uiButtonText("bimp_import"));
    refresh();
}

// Brings the whole screen in line with the state and may be called at any time after build. It
// compares the wanted page with the current one, so focus moves only when the page really changes
// and typing in the search is not disturbed.
void BusyImportScreen::refresh() {
    if (!pages_) return;
    const bool busy = state_->loading() || state_->importing();
    // Busy wins over a load error, and the error over the review. The wait for the snapshot still
    // counts as importing and therefore keeps the busy page.
    QWidget* page = busy ? busyPage_ : (state_->loadError() ? static_cast<QWidget*>(error_) : review_);
    const bool pageChanged = pages_->currentWidget() != page;
    if (pageChanged && page == busyPage_ && focusWidget() && isAncestorOf(focusWidget()))
        focusBeforeBusy_ = focusWidget();  // before the page hides it
    pages_->setCurrentWidget(page);
    progress_->setText(state_->progressText());
    if (state_->loadError()) error_->setText(*state_->loadError());
    // Without a plan there are no counts or filters to draw, so the review's controls keep what
    // they had.
    if (state_->hasPlan()) {
        review_->drawFilters(state_->summaryText(), state_->search(), state_->onlyNew());
        warning_->setVisible(state_->yearWarning().has_value());
        warning_->setText(state_->yearWarning().value_or(QString()));
        for (auto [box, on] : {std::pair{showEmpty_, state_->showEmpty()},
                               std::pair{showUnused_, state_->showUnused()}}) {
            // Without the blocker, setChecked would emit toggled and call back into the state in
            // the middle of drawing.
            const QSignalBlocker block(box);
            box->setChecked(on);
        }
        showEmpty_->setText(state_->showEmptyText());
        showUnused_->setText(state_->showUnusedText());
        // Follows the items now shown, so a new search can change this box without a click.
        itemsAll_->setChecked(state_->itemsHeaderTicked());
        tabs_->setTabText(0, state_->accountsTabText());
        tabs_->setTabText(1, state_->groupsTabText());
        tabs_->setTabText(2, state_->itemsTabText());
        import_->setEnabled(state_->canImport());
    }
    review_->drawRows();
    // repaint draws at once, while update would wait for the event loop; runImport emits changed
    // and then starts its work directly. wasBusy_ limits this to the step into the busy state.
    if (busy && !wasBusy_ && isVisible()) repaint();  // drawn before the slow step starts
    wasBusy_ = busy;
    if (pageChanged && isVisible()) {
        if (page == review_) {
            // Back from a failed import: where the user was (Import), else the accounts.
            QWidget* back = focusBeforeBusy_ && review_->isAncestorOf(focusBeforeBusy_)
                                ? focusBeforeBusy_.data()
                                : accountsView_;
            back->setFocus();
        } else {
            // On the busy and error pages the screen itself takes the focus, so Esc still arrives
            // in keyPressEvent.
            setFocus();
        }
    }
}

// Sees the keys of the tables and the items box before they do. Esc and Ctrl+Tab go to the screen,
// Space flips a tick and Enter opens the picker for a target; the rest stays with the watched
// widget.
bool BusyImportScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape || (key->modifiers() & Qt::ControlModifier &&
                                         (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab))) {
        // Called directly, and true returned, so a table cannot use these keys for its own
        // navigation.
        keyPressEvent(key);
        return true;
    }
    auto* v = qobject_cast<QTableView*>(watched);
    if (!v) return QWidget::eventFilter(watched, event);
    // When nothing was flipped, Space falls through to the table's own handling.
    if (key->key() == Qt::Key_Space && review_->flipTick(v)) return true;
    // The pickers want a plan row, so the table's current row is translated first; a negative
    // result means there is no row to act on.
    const int row = static_cast<ImportPreviewModel*>(v->model())->planRow(v->currentIndex().row());
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && row >= 0) {
        if (v == accountsView_) keep(state_->pickAccountTarget(row));
        if (v == groupsView_) keep(state_->pickGroupTarget(row));
        // Enter is taken on the items table too, where it opens nothing because items have no
        // target.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BusyImportScreen::keyPressEvent(QKeyEvent* event) {
    const bool ctrlTab = (event->modifiers() & Qt::ControlModifier) &&
                         (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab);
    if (ctrlTab && state_->hasPlan() && !state_->importing()) {
        // Backward is asked for by Shift or by Backtab, since Qt reports Shift+Tab as Key_Backtab.
        review_->turnTab(event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
        return;
    }
    // During the run the screen stays; once the books are committed and only the snapshot is
    // awaited, leaving changes nothing.
    const bool mayLeave = !state_->importing() || state_->waitingForSnapshot();
    if (mayLeave && NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

void BusyImportScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Starts the load on the first show alone; started_ keeps later shows, as on return from another
// screen, from reading again.
void BusyImportScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!started_) {
        started_ = true;
        repaint();  // "Reading the file…" is on the glass before the plan is built
        // The zero timer lets the show finish before the plan is built, and with this as its
        // context it does not fire once the screen is destroyed.
        QTimer::singleShot(0, this, [this] { keep(state_->load()); });
    }
    // Takes the focus only if no widget of the screen has it, so a control chosen earlier keeps it
    // when the screen is shown again.
    if (!focusWidget() || !isAncestorOf(focusWidget())) {
        if (pages_->currentWidget() == review_)
            accountsView_->setFocus();
        else
            setFocus();
    }
}

}  // namespace orvanta
