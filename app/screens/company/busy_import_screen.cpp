/*
 * Lets the user look through a plan built from Busy data, change ticks and targets, and start the
 * import. One BusyImportScreenState holds the plan, the filters and the texts; the table models
 * and widgets read from it, and clicks and keys are written back to it. Its `changed` signal runs
 * refresh(), which redraws the screen from the state, and `finished` runs leave(), which pops the
 * screen with the outcome. The state asks and reports through the dialogs it is given, by default
 * the ones defined here. Loading starts on the first show, not in the constructor, so that the
 * progress page is drawn before the plan is built.
 */
#include "screens/company/busy_import_screen.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QAbstractTableModel>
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
#include "screens/masters/target_picker_dialog.h"
#include "navigation/navigator_stack.h"
#include "navigation/app_bar.h"
#include "widgets/circular_progress_indicator.h"

namespace orvanta {

namespace {

// Runs a panel to its end and deletes it then: its answer is queued to the panel itself, so
// it must not be deleted on closing.
QCoro::Task<int> runBusyPanel(QDialog* dialog) {
    QPointer<QDialog> guard(dialog);
    // open() returns at once, and control does not go back to the event loop before the wait is
    // set up, so the closing cannot be missed.
    dialog->open();
    auto closed = qCoro(dialog, &QDialog::finished);
    const int result = co_await std::move(closed);
    // The dialog is a child of the widget it covers and may have gone with it during the wait; a
    // vanished dialog counts as rejected.
    if (guard) guard->deleteLater();
    // deleteLater() only queues the deletion, so the dialog still exists here, and pick() can read
    // the choice after this returns.
    co_return guard ? result : int(QDialog::Rejected);
}

// The layout has to stay a QVBoxLayout: busyOkButton() and showResult() cast it back without a
// check. `color` goes into the style sheet as it is, so it must be a valid style sheet colour.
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

// Appends the button to the end of the column, so callers add their content first. As the default
// button it also answers Enter, and accept() emits the finished signal that runBusyPanel() waits
// for.
QPushButton* busyOkButton(QDialog* dialog, const char* name) {
    auto* ok = new QPushButton(uiButtonText("ok"), dialog);
    ok->setObjectName(QString::fromLatin1(name));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    static_cast<QVBoxLayout*>(dialog->layout())->addWidget(ok, 0, Qt::AlignRight);
    return ok;
}

// The dialogs used when the screen is given none. They are children of the screen; once it is
// gone, pick() answers with no choice and the other two return without showing anything.
class StandardBusyImportDialogs final : public BusyImportDialogs {
  public:
    explicit StandardBusyImportDialogs(QWidget* parent) : parent_(parent) {}

    // The arguments are taken by value because the coroutine goes on after the caller's statement
    // has ended, when references could dangle. A cancelled picker gives nullopt.
    QCoro::Task<std::optional<QString>> pick(QString title, std::vector<Option> options,
                                             bool withCreateNew) override {
        if (!parent_) co_return std::nullopt;
        auto* picker = new TargetPickerDialog(title, options, withCreateNew, parent_);
        // The picker has to outlive its closing, since chosen() is read afterwards; runBusyPanel()
        // does the deleting.
        picker->setAttribute(Qt::WA_DeleteOnClose, false);
        // Remembered before the picker takes the focus, and guarded because that widget may be
        // deleted while the picker is open.
        QPointer<QWidget> back = parent_->window()->focusWidget();
        QPointer<TargetPickerDialog> guard(picker);
        const int result = co_await runBusyPanel(picker);
        std::optional<QString> chosen;
        if (guard && result == QDialog::Accepted) chosen = guard->chosen();
        if (back) back->setFocus();
        co_return chosen;
    }
    QCoro::Task<> showFailure(QString text) override {
        if (!parent_) co_return;
        QDialog* dialog = busyPanel(parent_, "busyImportFailure", uiText("bimp_failed_title"), "#C62828");
        auto* body = new QLabel(text, dialog);
        body->setObjectName(QStringLiteral("busyImportFailureText"));
        body->setWordWrap(true);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // The fixed-size scroll area keeps a long message from stretching the dialog; the text can
        // be selected so that it can be copied.
        auto* scroll = new QScrollArea(dialog);
        scroll->setWidget(body);
        scroll->setWidgetResizable(true);
        scroll->setFixedSize(480, 220);
        scroll->setFocusPolicy(Qt::NoFocus);
        dialog->layout()->addWidget(scroll);
        QPushButton* ok = busyOkButton(dialog, "busyImportFailureOk");
        QPointer<QWidget> back = parent_->window()->focusWidget();
        ok->setFocus();
        co_await runBusyPanel(dialog);
        if (back) back->setFocus();
    }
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
        // One line per count, the label stretched so that the numbers stand at the right edge.
        for (const auto& [label, count] : report.counts) {
            auto* line = new QHBoxLayout();
            line->addWidget(new QLabel(label, grid), 1);
            line->addWidget(new QLabel(QString::number(count), grid));
            rows->addLayout(line);
        }
        for (const QString& text : report.lines) {
            auto* l = new QLabel(text, grid);
            l->setWordWrap(true);
            // Entries are told from headings by their first characters: a line starting with "• "
            // or "… " stays plain, and any other line becomes a bold heading with space above it.
            if (!text.startsWith(QStringLiteral("• ")) && !text.startsWith(QStringLiteral("… ")))
                l->setStyleSheet(QStringLiteral("font-weight: bold; margin-top: 6px;"));
            rows->addWidget(l);
        }
        // An empty text means there is nothing to report here, and the red paragraph is left out.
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
        // The OK button does not use Esc, so the key travels up to the dialog, where this filter
        // stops it before QDialog would reject. The filter is a child of the dialog and is deleted
        // with it.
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
            return e->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
        }
    };
    // Becomes null when the screen is destroyed, which a coroutine still held elsewhere could
    // outlive.
    QPointer<QWidget> parent_;
};

}  // namespace

// One tab's rows, drawn from the state's texts.
class BusyImportRowsModel final : public QAbstractTableModel {
  public:
    // The kind sets the columns: five for accounts, four for groups, six for items. Column 0 is
    // the tick, which stays blank for groups.
    enum class Kind { accounts, groups, items };
    BusyImportRowsModel(BusyImportScreenState& state, Kind kind, QObject* parent)
        : QAbstractTableModel(parent), state_(state), kind_(kind) {}

    // A full reset, because a changed filter can alter the number of rows. It makes the views drop
    // their current index, which refresh() therefore saves and sets again.
    void reload() {
        beginResetModel();
        endResetModel();
    }
    // Turns a table row into the plan's own index, which the state's row and tick calls expect.
    // The filtered lists hold plan indexes: with {2, 5, 9} shown, row 1 gives 5 and row 3 gives
    // -1. Groups are not filtered, so their row is the index itself. An invalid model index has
    // row -1 and also gives -1.
    int planRow(int row) const {
        if (row < 0) return -1;
        if (kind_ == Kind::groups) return row < state_.groupCount() ? row : -1;
        const std::vector<int>& shown =
            kind_ == Kind::accounts ? state_.shownAccounts() : state_.shownItems();
        return row < int(shown.size()) ? shown[size_t(row)] : -1;
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        // The table is flat: a valid parent is a cell, and cells have no children.
        if (parent.isValid()) return 0;
        switch (kind_) {
            case Kind::accounts:
                return int(state_.shownAccounts().size());
            case Kind::groups:
                return state_.groupCount();
            case Kind::items:
                return int(state_.shownItems().size());
        }
        return 0;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        if (parent.isValid()) return 0;
        return kind_ == Kind::accounts ? 5 : (kind_ == Kind::groups ? 4 : 6);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        if (kind_ == Kind::accounts) {
            // Indexed by column, so the array needs as many entries as columnCount() gives for
            // this kind; nullptr stands for the untitled tick column.
            static const char* keys[] = {nullptr, "bimp_col_file_name", "bimp_col_group",
                                         "bimp_col_opening", "bimp_col_orvanta"};
            return keys[section] ? uiText(keys[section]) : QString();
        }
        if (kind_ == Kind::groups) {
            static const char* keys[] = {nullptr, "bimp_col_file_name", "bimp_col_under",
                                         "bimp_col_orvanta"};
            return keys[section] ? uiText(keys[section]) : QString();
        }
        // Unit, HSN and GST % are literal texts and stay the same in every language; the other
        // titles follow the chosen one.
        switch (section) {
            case 1:
                return uiText("bimp_col_item");
            case 2:
                return QStringLiteral("Unit");
            case 3:
                return QStringLiteral("HSN");
            case 4:
                return QStringLiteral("GST %");
            case 5:
                return uiText("bimp_col_price");
            default:
                return QString();
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0 && kind_ != Kind::groups) {
            const int row = planRow(index.row());
            const bool enabled = kind_ == Kind::accounts ? state_.accountRow(row).tickEnabled
                                                         : state_.itemRow(row).tickEnabled;
            // Starts again without ItemIsEnabled: a tick that may not be changed is still drawn,
            // but the view does not toggle it on a click.
            f = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
            if (enabled) f |= Qt::ItemIsEnabled;
        }
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const int row = planRow(index.row());
        // A row beyond the shown list gives no data instead of reading past the plan.
        if (row < 0) return {};
        const int c = index.column();
        const QColor green(0x1B, 0x5E, 0x20);
        const QColor lightGreen(0xE8, 0xF5, 0xE9);
        if (kind_ == Kind::accounts) {
            const auto r = state_.accountRow(row);
            if (c == 0)
                return role == Qt::CheckStateRole ? QVariant(r.tickOn ? Qt::Checked : Qt::Unchecked)
                                                  : QVariant();
            if (role == Qt::DisplayRole) {
                // Indexed by column, in the order of the header titles. The ▾ marks a target that
                // can be changed: Enter on the row opens the picker.
                const QString texts[] = {QString(), r.name, r.group, r.opening,
                                         r.target + QStringLiteral("  ▾")};
                return texts[c];
            }
            if (role == Qt::TextAlignmentRole && c == 3)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            // A target marked as new stands out in green. The target is column 4 here but column 3
            // for groups.
            if (c == 4 && r.targetNew && role == Qt::BackgroundRole) return lightGreen;
            if (c == 4 && r.targetNew && role == Qt::ForegroundRole) return green;
            return {};
        }
        if (kind_ == Kind::groups) {
            const auto r = state_.groupRow(row);
            if (role == Qt::DisplayRole) {
                const QString texts[] = {QString(), r.name, r.under,
                                         r.target + QStringLiteral("  ▾")};
                return texts[c];
            }
            if (c == 3 && r.targetNew && role == Qt::BackgroundRole) return lightGreen;
            if (c == 3 && r.targetNew && role == Qt::ForegroundRole) return green;
            return {};
        }
        const auto r = state_.itemRow(row);
        if (c == 0)
            return role == Qt::CheckStateRole ? QVariant(r.tickOn ? Qt::Checked : Qt::Unchecked)
                                              : QVariant();
        if (role == Qt::DisplayRole) {
            const QString texts[] = {QString(), r.name, r.unit, r.hsn, r.gstRate, r.salePrice};
            return texts[c];
        }
        // Columns 4 and 5 are the GST rate and the price, aligned right like the opening balances.
        if (role == Qt::TextAlignmentRole && c >= 4) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    // Reached when a tick is clicked. It does not look at tickEnabled, as the view consults
    // flags() first; other callers must do so themselves. It emits no dataChanged: the redraw
    // comes from refresh() on the state's `changed`.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (index.column() != 0 || role != Qt::CheckStateRole || kind_ == Kind::groups) return false;
        const bool on = value.toInt() == Qt::Checked;
        if (kind_ == Kind::accounts)
            state_.setAccountTick(planRow(index.row()), on);
        else
            state_.setItemTick(planRow(index.row()), on);
        return true;
    }

  private:
    // Not owned. The screen creates the state before build() makes the models, as this reference
    // requires.
    BusyImportScreenState& state_;
    Kind kind_;
};

std::unique_ptr<BusyImportDialogs> BusyImportScreen::standardDialogs(QWidget* parent) {
    return std::make_unique<StandardBusyImportDialogs>(parent);
}

// Passes no dialogs, which the other constructor replaces with the standard ones; they need the
// screen as their parent and so cannot be made before it exists.
BusyImportScreen::BusyImportScreen(QString companyId, BusyData data, QWidget* parent)
    : BusyImportScreen(std::move(companyId), std::move(data), nullptr, parent) {}

BusyImportScreen::BusyImportScreen(QString companyId, BusyData data,
                                   std::unique_ptr<BusyImportDialogs> dialogs, QWidget* parent)
    : QWidget(parent), companyId_(std::move(companyId)) {
    setObjectName(QStringLiteral("busyImportScreen"));
    // The screen itself takes the focus while the progress or error page is up, so that Esc still
    // arrives in keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    if (!dialogs) dialogs = standardDialogs(this);
    // Must come before build(), whose models refer to the state and whose last step already reads
    // it through refresh().
    state_ = new BusyImportScreenState(companyId_, std::move(data), std::move(dialogs), this);
    build();
    connect(state_, &BusyImportScreenState::changed, this, [this] { refresh(); });
    connect(state_, &BusyImportScreenState::finished, this, [this](bool done) { leave(done); });
    refresh();
}

BusyImportScreen::~BusyImportScreen() = default;

// Holds a coroutine that is still waiting, for instance for a dialog. Finished ones are swept out
// first so the list does not grow, and a task that ended without waiting is not stored at all.
void BusyImportScreen::keep(QCoro::Task<> task) {
    std::erase_if(running_, [](const QCoro::Task<>& t) { return t.isReady(); });
    if (!task.isReady()) running_.push_back(std::move(task));
}

void BusyImportScreen::leave(bool imported) {
    // Pops only while this screen is on top; otherwise a late `finished`, or a second call, would
    // close some other screen. The popped value is true after an import and false from Close.
    if (NavigatorStack* nav = NavigatorStack::of(this); nav && nav->top() == this)
        nav->pop(QVariant(imported));
}

void BusyImportScreen::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(
        new AppBar(QStringLiteral("bimp_title"), AppScreen::welcome, AppBar::Leading::logo, this));
    pages_ = new QStackedWidget(this);
    root->addWidget(pages_, 1);

    busyPage_ = new QWidget(pages_);
    auto* busyColumn = new QVBoxLayout(busyPage_);
    busyColumn->addStretch(1);
    busyColumn->addWidget(new CircularProgressIndicator(40, busyPage_), 0, Qt::AlignCenter);
    progress_ = new QLabel(busyPage_);
    progress_->setObjectName(QStringLiteral("busyImportProgress"));
    busyColumn->addWidget(progress_, 0, Qt::AlignCenter);
    busyColumn->addStretch(1);
    pages_->addWidget(busyPage_);

    error_ = new QLabel(pages_);
    error_->setObjectName(QStringLiteral("busyImportLoadError"));
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    error_->setStyleSheet(QStringLiteral("color: #C62828; font-size: 15px; padding: 40px;"));
    pages_->addWidget(error_);

    review_ = new QWidget(pages_);
    auto* column = new QVBoxLayout(review_);
    auto* top = new QHBoxLayout();
    summary_ = new QLabel(review_);
    summary_->setObjectName(QStringLiteral("busyImportSummary"));
    search_ = new QLineEdit(review_);
    search_->setObjectName(QStringLiteral("busyImportSearch"));
    search_->setFixedWidth(200);
    onlyNew_ = new QCheckBox(review_);
    onlyNew_->setObjectName(QStringLiteral("busyImportOnlyNew"));
    showEmpty_ = new QCheckBox(review_);
    showEmpty_->setObjectName(QStringLiteral("busyImportShowEmpty"));
    showUnused_ = new QCheckBox(review_);
    showUnused_->setObjectName(QStringLiteral("busyImportShowUnused"));
    top->addWidget(summary_, 1);
    top->addWidget(search_);
    top->addWidget(onlyNew_);
    top->addWidget(showEmpty_);
    top->addWidget(showUnused_);
    column->addLayout(top);
    // textEdited fires for typing but not for setText(), so the text that refresh() writes does
    // not come back as a new search.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) { state_->setSearch(t); });
    // toggled also fires when code changes the box, which is why refresh() blocks the signals of
    // these three boxes.
    connect(onlyNew_, &QCheckBox::toggled, this, [this](bool on) { state_->setOnlyNew(on); });
    connect(showEmpty_, &QCheckBox::toggled, this, [this](bool on) { state_->setShowEmpty(on); });
    connect(showUnused_, &QCheckBox::toggled, this, [this](bool on) { state_->setShowUnused(on); });
    warning_ = new QLabel(review_);
    warning_->setObjectName(QStringLiteral("busyImportYearWarning"));
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral(
        "background: #FFF3E0; border: 1px solid #FB8C00; color: #BF360C; padding: 8px; "
        "border-radius: 4px;"));
    column->addWidget(warning_);

    tabs_ = new QTabWidget(review_);
    tabs_->setObjectName(QStringLiteral("busyImportTabs"));
    // The views are made without a parent; the tab widget or the items page adopts them. The
    // screen filters their keys to handle Space, Enter, Esc and Ctrl+Tab itself.
    const auto view = [this](BusyImportRowsModel* model, const char* name) {
        auto* v = new QTableView();
        v->setObjectName(QString::fromLatin1(name));
        v->setModel(model);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        // Stops cell editing only: a click on a tick still goes through the delegate to setData().
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->verticalHeader()->setVisible(false);
        v->verticalHeader()->setDefaultSectionSize(36);
        v->setWordWrap(false);
        // Tab leaves the table for the next widget instead of walking through its cells.
        v->setTabKeyNavigation(false);
        v->installEventFilter(this);
        auto* header = v->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::Stretch);
        // The exception for the tick column must follow the call that stretches all columns, or it
        // would be overwritten. The model must already be set, since an empty header has no
        // section 0.
        header->setSectionResizeMode(0, QHeaderView::Fixed);
        header->resizeSection(0, 40);
        return v;
    };
    using Kind = BusyImportRowsModel::Kind;
    accountsModel_ = new BusyImportRowsModel(*state_, Kind::accounts, this);
    groupsModel_ = new BusyImportRowsModel(*state_, Kind::groups, this);
    itemsModel_ = new BusyImportRowsModel(*state_, Kind::items, this);
    accountsView_ = view(accountsModel_, "busyImportAccounts");
    groupsView_ = view(groupsModel_, "busyImportGroups");
    itemsView_ = view(itemsModel_, "busyImportItems");
    // The items tab holds a page with the select-all box above the table, so its tab widget is not
    // the table itself; keyPressEvent() allows for that.
    auto* itemsPage = new QWidget();
    auto* itemsColumn = new QVBoxLayout(itemsPage);
    itemsColumn->setContentsMargins(0, 0, 0, 0);
    itemsAll_ = new QCheckBox(itemsPage);
    itemsAll_->setObjectName(QStringLiteral("busyImportItemsAll"));
    itemsAll_->installEventFilter(this);
    // clicked fires only for the user, so refresh() can set this box without ticking or clearing
    // items.
    connect(itemsAll_, &QCheckBox::clicked, this, [this](bool on) { state_->setShownItemsTicked(on); });
    itemsColumn->addWidget(itemsAll_);
    itemsColumn->addWidget(itemsView_, 1);
    tabs_->addTab(accountsView_, QString());
    tabs_->addTab(groupsView_, QString());
    tabs_->addTab(itemsPage, QString());
    // Keeps the tab bar out of the Tab order; Ctrl+Tab or the mouse changes the tab.
    tabs_->tabBar()->setFocusPolicy(Qt::NoFocus);
    column->addWidget(tabs_, 1);

    auto* bottom = new QFrame(review_);
    bottom->setObjectName(QStringLiteral("busyImportBottom"));
    bottom->setStyleSheet(QStringLiteral("#busyImportBottom { border-top: 1px solid #CBD5E1; }"));
    auto* bottomRow = new QHBoxLayout(bottom);
    note_ = new QLabel(bottom);
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    close_ = new QPushButton(bottom);
    close_->setObjectName(QStringLiteral("busyImportClose"));
    import_ = new QPushButton(bottom);
    import_->setObjectName(QStringLiteral("busyImportRun"));
    import_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1A365D; color: white; padding: 8px 18px; border-radius: 6px; }"
        "QPushButton:focus { border: 2px solid #F59E0B; }"));
    // Outside a dialog a push button answers Enter only with autoDefault on.
    for (QPushButton* b : {close_, import_}) b->setAutoDefault(true);
    bottomRow->addWidget(note_, 1);
    bottomRow->addWidget(close_);
    bottomRow->addWidget(import_);
    column->addWidget(bottom);
    connect(close_, &QPushButton::clicked, this, [this] { leave(false); });
    connect(import_, &QPushButton::clicked, this, [this] { keep(state_->runImport()); });
    // Tab: search, the chips, the shown tab's rows, Close, Import.
    setTabOrder(search_, onlyNew_);
    setTabOrder(onlyNew_, showEmpty_);
    setTabOrder(showEmpty_, showUnused_);
    // Tables on hidden tabs are in the chain too, but Tab skips widgets that are not visible. The
    // chain is set this late because widgets can be linked only once they are in the same window.
    setTabOrder(showUnused_, accountsView_);
    setTabOrder(accountsView_, groupsView_);
    setTabOrder(groupsView_, itemsAll_);
    setTabOrder(itemsAll_, itemsView_);
    setTabOrder(itemsView_, close_);
    setTabOrder(close_, import_);
    pages_->addWidget(review_);
    retranslate();
}

// Sets the texts that do not depend on the plan. The rest, such as tab titles and the summary,
// comes from the state, so refresh() follows; its model resets also make the tables read their
// column titles again.
void BusyImportScreen::retranslate() {
    search_->setPlaceholderText(uiText("bimp_search"));
    onlyNew_->setText(uiText("bimp_only_new"));
    note_->setText(uiText("bimp_note"));
    close_->setText(uiButtonText("close"));
    import_->setText(uiButtonText("bimp_import"));
    refresh();
}

void BusyImportScreen::refresh() {
    if (!pages_) return;
    const bool busy = state_->loading() || state_->importing();
    // Being busy wins over a load error, and a load error over the review page.
    QWidget* page = busy ? busyPage_ : (state_->loadError() ? static_cast<QWidget*>(error_) : review_);
    const bool pageChanged = pages_->currentWidget() != page;
    if (pageChanged && page == busyPage_ && focusWidget() && isAncestorOf(focusWidget()))
        focusBeforeBusy_ = focusWidget();  // before the page hides it
    pages_->setCurrentWidget(page);
    progress_->setText(state_->progressText());
    if (state_->loadError()) error_->setText(*state_->loadError());
    if (state_->hasPlan()) {
        summary_->setText(state_->summaryText());
        // Written only when different, because setText() moves the cursor to the end and would
        // disturb typing in the middle of the text.
        if (search_->text() != state_->search()) search_->setText(state_->search());
        warning_->setVisible(state_->yearWarning().has_value());
        warning_->setText(state_->yearWarning().value_or(QString()));
        for (auto [box, on] : {std::pair{onlyNew_, state_->onlyNew()},
                               std::pair{showEmpty_, state_->showEmpty()},
                               std::pair{showUnused_, state_->showUnused()}}) {
            // Without the block, setChecked() would emit toggled and call back into the state in
            // the middle of this redraw.
            const QSignalBlocker block(box);
            box->setChecked(on);
        }
        showEmpty_->setText(state_->showEmptyText());
        showUnused_->setText(state_->showUnusedText());
        itemsAll_->setChecked(state_->itemsHeaderTicked());
        tabs_->setTabText(0, state_->accountsTabText());
        tabs_->setTabText(1, state_->groupsTabText());
        tabs_->setTabText(2, state_->itemsTabText());
        import_->setEnabled(state_->canImport());
    }
    for (auto [v, m] : {std::pair{accountsView_, accountsModel_}, std::pair{groupsView_, groupsModel_},
                        std::pair{itemsView_, itemsModel_}}) {
        // Copied before the reset, which clears the view's current index. Only the row number is
        // used afterwards, so the row keeps its place but may show another entry once a filter has
        // changed.
        const QModelIndex current = v->currentIndex();
        m->reload();
        // The current cell goes to column 1, past the tick. If row 7 was current and 5 rows
        // remain, the last one, row 4, is taken; with no current row before, current.row() is -1
        // and row 0 is taken.
        if (current.isValid() && current.row() < m->rowCount())
            v->setCurrentIndex(m->index(current.row(), 1));
        else if (m->rowCount() > 0)
            v->setCurrentIndex(m->index(m->rowCount() - 1 < current.row() ? m->rowCount() - 1 : 0, 1));
    }
    // Forced only on the step into the busy state; while it stays busy, new progress texts are
    // painted in the normal way.
    if (busy && !wasBusy_ && isVisible()) repaint();  // drawn before the slow step starts
    wasBusy_ = busy;
    // Focus moves only when the page changes, so a tick or a search does not take it from the
    // user. Before the first show, showEvent() sees to it.
    if (pageChanged && isVisible()) {
        if (page == review_) {
            // Back from a failed import: where the user was (Import), else the accounts.
            QWidget* back = focusBeforeBusy_ && review_->isAncestorOf(focusBeforeBusy_)
                                ? focusBeforeBusy_.data()
                                : accountsView_;
            back->setFocus();
        } else {
            setFocus();
        }
    }
}

// Sees the keys of the three tables and the select-all box before they do. What it does not use is
// passed on to the widget.
bool BusyImportScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Left alone, Ctrl+Tab would reach the tab widget, which has its own handling for it, before
    // it got to the screen.
    if (key->key() == Qt::Key_Escape || (key->modifiers() & Qt::ControlModifier &&
                                         (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab))) {
        keyPressEvent(key);
        return true;
    }
    // The select-all box gets this far as well; its other keys, such as Space, stay its own.
    auto* v = qobject_cast<QTableView*>(watched);
    if (!v) return QWidget::eventFilter(watched, event);
    auto* model = static_cast<BusyImportRowsModel*>(v->model());
    const int row = model->planRow(v->currentIndex().row());
    // The current cell is normally the name, not the tick, so the view's own Space would toggle
    // nothing. This path bypasses flags(), hence the tickEnabled checks. For groups the key is
    // swallowed without effect.
    if (key->key() == Qt::Key_Space && row >= 0) {
        if (v == accountsView_) {
            const auto r = state_->accountRow(row);
            if (r.tickEnabled) state_->setAccountTick(row, !r.tickOn);
        } else if (v == itemsView_) {
            const auto r = state_->itemRow(row);
            if (r.tickEnabled) state_->setItemTick(row, !r.tickOn);
        }
        return true;
    }
    // Opens the target picker for an account or a group, passing the plan index rather than the
    // table row. Items have no target, so there Enter is only swallowed.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && row >= 0) {
        if (v == accountsView_) keep(state_->pickAccountTarget(row));
        if (v == groupsView_) keep(state_->pickGroupTarget(row));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Gets the keys handed over by eventFilter() and those the focused widget left unused.
void BusyImportScreen::keyPressEvent(QKeyEvent* event) {
    const bool ctrlTab = (event->modifiers() & Qt::ControlModifier) &&
                         (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab);
    if (ctrlTab && state_->hasPlan() && !state_->importing()) {
        // Shift with Tab usually arrives as Key_Backtab; a plain Key_Tab with Shift held is taken
        // as backwards too.
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        const int n = tabs_->count();
        // Adding n - 1 steps back without going negative. With three tabs, back from tab 0 gives
        // (0 + 2) % 3 = 2, and forward from tab 2 gives (2 + 1) % 3 = 0.
        tabs_->setCurrentIndex((tabs_->currentIndex() + (back ? n - 1 : 1)) % n);
        QWidget* shown = tabs_->currentIndex() == 2 ? static_cast<QWidget*>(itemsView_)
                                                    : tabs_->currentWidget();
        shown->setFocus();
        return;
    }
    // During the run the screen stays; once the books are committed and only the snapshot is
    // awaited, leaving changes nothing.
    const bool mayLeave = !state_->importing() || state_->waitingForSnapshot();
    // Esc counts only while leaving is allowed; otherwise the key falls through to the base class.
    if (mayLeave && NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

void BusyImportScreen::changeEvent(QEvent* event) {
    // A language switched while the screen is open replaces the texts in place; the plan and its
    // ticks are in the state and stay.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void BusyImportScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A screen can be shown more than once, for instance when it is uncovered again; the flag
    // keeps the plan from being loaded a second time.
    if (!started_) {
        started_ = true;
        repaint();  // "Reading the file…" is on the glass before the plan is built
        // The zero timer lets this show event finish before load() begins. With `this` as context,
        // the call is dropped if the screen is destroyed first.
        QTimer::singleShot(0, this, [this] { keep(state_->load()); });
    }
    // Leaves the focus alone if a widget of this screen already has it, so returning here keeps
    // the user's place.
    if (!focusWidget() || !isAncestorOf(focusWidget())) {
        if (pages_->currentWidget() == review_)
            accountsView_->setFocus();
        else
            setFocus();
    }
}

}  // namespace orvanta
