/*
 * Leads the user through importing accounts and items from a spreadsheet on three stacked pages:
 * start, busy and review. The screen keeps no plan of its own: its controls call
 * MasterImportScreenState, whose changed signal runs refresh(), and that picks the page and
 * redraws texts and rows from the state. Both review tables use one model class that reads the
 * state directly, so their rows are reloaded on each refresh. Slow actions are coroutines whose
 * tasks keep() holds, and the dialogs are handed to the state. The state must exist before
 * build(), because the models hold a reference to it.
 */
#include "screens/masters/master_import_screen.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QAbstractTableModel>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "platform/message_channel.h"
#include "screens/masters/target_picker_dialog.h"
#include "navigation/navigator_stack.h"
#include "navigation/app_bar.h"
#include "widgets/dialog_wait.h"
#include "widgets/circular_progress_indicator.h"

namespace orvanta {

namespace {

using Tone = MasterImportScreenState::Tone;

// The switch names each Tone and has no default, so a compiler can warn when a value is added.
// Plain leaves the switch and gets the near-black at the end.
QColor toneColor(Tone tone) {
    switch (tone) {
        case Tone::grey:
            return QColor(0x61, 0x61, 0x61);
        case Tone::orange:
            return QColor(0xBF, 0x36, 0x0C);  // deep orange, readable on white
        case Tone::red:
            return QColor(0xC6, 0x28, 0x28);
        case Tone::green:
            return QColor(0x1B, 0x5E, 0x20);
        case Tone::plain:
            break;
    }
    return QColor(0x21, 0x21, 0x21);
}

// Built outside the coroutines: brace-initialised literals do not live well in their frames.
Json openDialogArgs() {
    // Gives {"filters": [{"name": "Excel / CSV", "extensions": ["xlsx", "csv"]}]}, a list with one
    // filter object in it.
    return {{"filters", Json::array({{{"name", "Excel / CSV"},
                                      {"extensions", Json::array({"xlsx", "csv"})}}})}};
}
Json saveDialogArgs(const QString& proposed) {
    // toStdString() gives UTF-8, so a name in any script survives the way into JSON.
    return {{"proposedName", proposed.toStdString()},
            {"filters", Json::array({{{"name", "Excel"}, {"extensions", Json::array({"xlsx"})}}})}};
}

// Keeps a failed dialog apart from one without a choice. A failed call throws DataError into the
// coroutine that called this, while a reply that is not a string, or an empty one, gives nullopt.
// Callers get a non-empty path or nothing.
std::optional<QString> chosenPath(const ChannelResult& r) {
    if (!r.ok) throw DataError(QStringLiteral("The file dialog failed: ") + r.errorMessage);
    if (!r.value.is_string()) return std::nullopt;
    const QString path = QString::fromStdString(r.value.get<std::string>());
    if (path.isEmpty()) return std::nullopt;
    return path;
}


// Asks the import's questions over the parent widget. parent_ is a QPointer that turns null when
// the widget is destroyed, so showMessage() and pick() test it before they build a dialog. The
// file choices go over a message channel and need no parent.
class StandardMasterImportDialogs final : public MasterImportDialogs {
  public:
    explicit StandardMasterImportDialogs(QWidget* parent) : parent_(parent) {}

    QCoro::Task<std::optional<QString>> chooseFileToOpen() override {
        const Json args = openDialogArgs();
        const ChannelResult r = co_await MessageChannel(QStringLiteral("file_dialog"))
                                    .call(QStringLiteral("chooseFileToOpen"), args);
        co_return chosenPath(r);
    }
    QCoro::Task<std::optional<QString>> chooseFileToSave(QString proposedName) override {
        const Json args = saveDialogArgs(proposedName);
        const ChannelResult r = co_await MessageChannel(QStringLiteral("file_dialog"))
                                    .call(QStringLiteral("chooseFileToSave"), args);
        co_return chosenPath(r);
    }
    QCoro::Task<> showMessage(QString text, bool error) override {
        if (!parent_) co_return;
        auto* dialog = new QDialog(parent_);
        // The dialog deletes itself on closing, so nothing after the wait below may touch it or
        // its children.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setObjectName(QStringLiteral("masterImportMessage"));
        dialog->setWindowTitle(uiText("mimp_title"));
        auto* column = new QVBoxLayout(dialog);
        auto* title = new QLabel(uiText("mimp_title"), dialog);
        title->setStyleSheet(error ? QStringLiteral("font-weight: bold; color: #C62828;")
                                   : QStringLiteral("font-weight: bold;"));
        column->addWidget(title);
        auto* body = new QLabel(text, dialog);
        body->setObjectName(QStringLiteral("masterImportMessageText"));
        body->setWordWrap(true);
        body->setFixedWidth(480);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(body);
        auto* ok = new QPushButton(uiButtonText("ok"), dialog);
        ok->setObjectName(QStringLiteral("masterImportMessageOk"));
        ok->setDefault(true);
        column->addWidget(ok, 0, Qt::AlignRight);
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
        ok->setFocus();
        // Notes which control has the focus before the dialog takes it. The QPointer turns null if
        // that control is deleted meanwhile, and the focus is then left alone.
        QPointer<QWidget> back = parent_->window()->focusWidget();
        co_await openAndWait(dialog);
        if (back) {
            back->window()->activateWindow();
            back->setFocus();
        }
    }
    // Gives nullopt when there is no parent, when the picker closes without being accepted, or
    // when it is destroyed during the wait.
    QCoro::Task<std::optional<QString>> pick(QString title, std::vector<Option> options,
                                             bool withCreateNew) override {
        if (!parent_) co_return std::nullopt;
        auto* picker = new TargetPickerDialog(title, options, withCreateNew, parent_);
        // Unlike the message dialog, the picker must outlive its closing, because chosen() is read
        // after the wait. It is deleted by hand below.
        picker->setAttribute(Qt::WA_DeleteOnClose, false);
        QPointer<QWidget> back = parent_->window()->focusWidget();
        // If the picker is destroyed during the wait, for instance along with its parent, the
        // guard is null and neither chosen() nor deleteLater() is called on it.
        QPointer<TargetPickerDialog> guard(picker);
        const int result = co_await openAndWait(picker);
        std::optional<QString> chosen;
        if (guard && result == QDialog::Accepted) chosen = guard->chosen();
        if (guard) guard->deleteLater();
        if (back) {
            back->window()->activateWindow();
            back->setFocus();
        }
        co_return chosen;
    }

  private:
    QPointer<QWidget> parent_;
};

}  // namespace

// One tab's rows: the plan's rows listed under the filters, drawn from the state's texts.
class MasterImportRowsModel final : public QAbstractTableModel {
  public:
    enum class Kind { accounts, items };
    // Holds a reference to the state, not a copy, so the state has to live as long as the model is
    // read. The kind fixes which of the state's two lists this model shows.
    MasterImportRowsModel(MasterImportScreenState& state, Kind kind, QObject* parent)
        : QAbstractTableModel(parent), state_(state), kind_(kind) {}

    // The accounts columns on which Enter opens a picker. They must match the column numbers in
    // accountData(); in the items table the same numbers are the unit and the GST rate.
    static constexpr int kGroupColumn = 2;
    static constexpr int kTargetColumn = 4;

    // A full reset makes the views forget their current cell and selection, which is why refresh()
    // notes the current cell first.
    void reload() {
        beginResetModel();
        endResetModel();
    }
    // Turns a table row into the plan's row number, which the state's row and tick methods take.
    // With shown rows {3, 7}, table row 1 gives 7 and row 2 gives -1. A view without a current
    // cell asks for row -1 and also gets -1.
    int planRow(int row) const {
        const std::vector<int>& shown =
            kind_ == Kind::accounts ? state_.shownAccounts() : state_.shownItems();
        return row >= 0 && row < int(shown.size()) ? shown[size_t(row)] : -1;
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table has no child rows, so a valid parent must be answered with zero.
        if (parent.isValid()) return 0;
        return int(kind_ == Kind::accounts ? state_.shownAccounts().size()
                                           : state_.shownItems().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        // Both counts include the tick column. The headings, the data functions and the widths in
        // build() have to agree with them.
        return parent.isValid() ? 0 : (kind_ == Kind::accounts ? 6 : 7);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        if (kind_ == Kind::accounts) {
            // Indexed by column; the null entry stands for the tick column, whose heading stays
            // blank.
            static const char* keys[] = {nullptr,
                                         "bimp_col_file_name",
                                         "bimp_col_group",
                                         "bimp_col_opening",
                                         "bimp_col_orvanta",
                                         "mimp_col_remark"};
            return keys[section] ? uiText(keys[section]) : QString();
        }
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
            case 6:
                return uiText("mimp_col_remark");
            default:
                return QString();
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0) {
            const bool enabled = kind_ == Kind::accounts
                                     ? state_.accountRow(planRow(index.row())).tickEnabled
                                     : state_.itemRow(planRow(index.row())).tickEnabled;
            // The tick cell's flags start afresh without ItemIsEnabled, so a locked tick is greyed
            // and ignores clicks while the rest of its row stays enabled.
            f = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
            if (enabled) f |= Qt::ItemIsEnabled;
        }
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const int row = planRow(index.row());
        // A row outside the shown list draws as empty instead of reaching the state with -1.
        if (row < 0) return {};
        if (kind_ == Kind::accounts)
            return accountData(state_.accountRow(row), index.column(), role);
        return itemData(state_.itemRow(row), index.column(), role);
    }
    // A click on the box arrives here through the table's delegate. The tick is stored in the
    // state, and the table is redrawn when the state's changed signal reaches refresh().
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (index.column() != 0 || role != Qt::CheckStateRole) return false;
        const bool on = value.toInt() == Qt::Checked;
        if (kind_ == Kind::accounts)
            state_.setAccountTick(planRow(index.row()), on);
        else
            state_.setItemTick(planRow(index.row()), on);
        return true;
    }

  private:
    static QVariant accountData(const MasterImportScreenState::AccountRow& r, int column,
                                int role) {
        if (column == 0)
            return role == Qt::CheckStateRole ? QVariant(r.tickOn ? Qt::Checked : Qt::Unchecked)
                                              : QVariant();
        if (role == Qt::DisplayRole) {
            // The arrow marks a cell that opens a picker. The target cell has it whenever the row
            // is clickable, the group cell only if it is a box as well.
            const QString arrow = r.clickable ? QStringLiteral("  ▾") : QString();
            switch (column) {
                case 1:
                    return r.name;
                case 2:
                    return r.groupIsBox ? QString(r.group + arrow) : r.group;
                case 3:
                    return r.opening;
                case 4:
                    return QString(r.target + arrow);
                case 5:
                    return r.remark;
                default:
                    return {};
            }
        }
        if (role == Qt::ForegroundRole) {
            // Qt asks for text colour and background in separate calls, so the conditions here are
            // repeated below and must stay in step: a missing group is red on pale red, a new
            // target green on pale green.
            if (column == 2 && r.groupIsBox && r.groupMissing) return toneColor(Tone::red);
            if (column == 4 && r.targetNew) return toneColor(Tone::green);
            if (column == 5) return toneColor(r.remarkTone);
        }
        if (role == Qt::BackgroundRole && column == 4 && r.targetNew)
            return QColor(0xE8, 0xF5, 0xE9);
        if (role == Qt::BackgroundRole && column == 2 && r.groupIsBox && r.groupMissing)
            return QColor(0xFF, 0xEB, 0xEE);
        // Long texts are cut off in the cells, so the tooltip gives the whole text by calling this
        // function again with the display role.
        if (role == Qt::ToolTipRole && column >= 1) return accountData(r, column, Qt::DisplayRole);
        return {};
    }
    static QVariant itemData(const MasterImportScreenState::ItemRow& r, int column, int role) {
        if (column == 0)
            return role == Qt::CheckStateRole ? QVariant(r.tickOn ? Qt::Checked : Qt::Unchecked)
                                              : QVariant();
        if (role == Qt::DisplayRole) {
            switch (column) {
                case 1:
                    return r.name;
                case 2:
                    return r.unit;
                case 3:
                    return r.hsn;
                case 4:
                    return r.gstRate;
                case 5:
                    return r.salePrice;
                case 6:
                    return r.remark;
                default:
                    return {};
            }
        }
        if (role == Qt::ForegroundRole && column == 6) return toneColor(r.remarkTone);
        return {};
    }

    MasterImportScreenState& state_;
    Kind kind_;
};

std::unique_ptr<MasterImportDialogs> MasterImportScreen::standardDialogs(QWidget* parent) {
    return std::make_unique<StandardMasterImportDialogs>(parent);
}

// Passes null dialogs, which the other constructor replaces with the standard ones.
MasterImportScreen::MasterImportScreen(QString companyId, QWidget* parent)
    : MasterImportScreen(std::move(companyId), nullptr, parent) {}

MasterImportScreen::MasterImportScreen(QString companyId,
                                       std::unique_ptr<MasterImportDialogs> dialogs,
                                       QWidget* parent)
    : QWidget(parent), companyId_(std::move(companyId)) {
    setObjectName(QStringLiteral("masterImportScreen"));
    // It holds the keys while no control of it can (a page being read), but it is no Tab stop:
    // nothing shows it focused.
    setFocusPolicy(Qt::ClickFocus);
    if (!dialogs) dialogs = standardDialogs(this);
    // The state takes over the dialogs. It has to come before build(), whose models refer to it
    // and whose last step already reads it.
    state_ = new MasterImportScreenState(companyId_, std::move(dialogs), this);
    build();
    connect(state_, &MasterImportScreenState::changed, this, [this] { refresh(); });
    refresh();
}

MasterImportScreen::~MasterImportScreen() = default;

// Holds a started task until it has finished. Finished tasks are swept out when the next one is
// added, so running_ can still contain done ones between calls. A task that is already done on
// arrival is not stored.
void MasterImportScreen::keep(QCoro::Task<> task) {
    std::erase_if(running_, [](const QCoro::Task<>& t) { return t.isReady(); });
    if (!task.isReady()) running_.push_back(std::move(task));
}

// Creates all three pages once; refresh() then switches between them. Their labels and buttons are
// made without text, so retranslate() has to come last, when each widget it writes to exists.
void MasterImportScreen::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(
        new AppBar(QStringLiteral("mimp_title"), AppScreen::welcome, AppBar::Leading::logo, this));
    pages_ = new QStackedWidget(this);
    root->addWidget(pages_, 1);

    // Start page.
    start_ = new QWidget(pages_);
    auto* startOuter = new QHBoxLayout(start_);
    auto* startBox = new QWidget(start_);
    // The 1:3:1 stretches give the box about three fifths of the width, up to this limit: in a
    // window 1500 pixels wide that would be 900, so it stays at 620.
    startBox->setMaximumWidth(620);
    auto* startColumn = new QVBoxLayout(startBox);
    intro_ = new QLabel(startBox);
    intro_->setWordWrap(true);
    intro_->setStyleSheet(QStringLiteral("font-size: 15px;"));
    steps_ = new QLabel(startBox);
    steps_->setWordWrap(true);
    template_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), QString(), startBox);
    template_->setObjectName(QStringLiteral("masterImportTemplate"));
    choose_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp), QString(), startBox);
    choose_->setObjectName(QStringLiteral("masterImportChooseFile"));
    choose_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1A365D; color: white; padding: 8px 18px; border-radius: 6px; }"
        "QPushButton:focus { border: 2px solid #F59E0B; }"));
    template_->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #1A365D; color: #1A365D; padding: 8px 18px; "
        "border-radius: 6px; background: white; } QPushButton:focus { border: 2px solid #F59E0B; "
        "}"));
    // Outside a dialog a button is not auto-default, and when focused it answers to Space but not
    // to Enter. This makes Enter press it too.
    for (QPushButton* b : {template_, choose_}) b->setAutoDefault(true);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(template_);
    buttons->addWidget(choose_);
    buttons->addStretch(1);
    startColumn->addStretch(1);
    startColumn->addWidget(intro_);
    startColumn->addSpacing(12);
    startColumn->addWidget(steps_);
    startColumn->addSpacing(18);
    startColumn->addLayout(buttons);
    startColumn->addStretch(2);
    startOuter->addStretch(1);
    startOuter->addWidget(startBox, 3);
    startOuter->addStretch(1);
    // Tab goes from choosing a file to the template, although the template button stands first in
    // the row.
    setTabOrder(choose_, template_);
    connect(template_, &QPushButton::clicked, this, [this] { keep(state_->saveTemplate()); });
    connect(choose_, &QPushButton::clicked, this, [this] { keep(state_->chooseFile()); });
    pages_->addWidget(start_);

    // Busy page.
    busyPage_ = new QWidget(pages_);
    auto* busyColumn = new QVBoxLayout(busyPage_);
    busyColumn->addStretch(1);
    busyColumn->addWidget(new CircularProgressIndicator(40, busyPage_), 0, Qt::AlignCenter);
    busyText_ = new QLabel(busyPage_);
    busyText_->setObjectName(QStringLiteral("masterImportReading"));
    busyColumn->addWidget(busyText_, 0, Qt::AlignCenter);
    busyColumn->addStretch(1);
    pages_->addWidget(busyPage_);

    // Review.
    review_ = new QWidget(pages_);
    auto* reviewColumn = new QVBoxLayout(review_);
    auto* top = new QHBoxLayout();
    summary_ = new QLabel(review_);
    summary_->setObjectName(QStringLiteral("masterImportSummary"));
    search_ = new QLineEdit(review_);
    search_->setObjectName(QStringLiteral("masterImportSearch"));
    search_->setFixedWidth(220);
    onlyNew_ = new QCheckBox(review_);
    onlyNew_->setObjectName(QStringLiteral("masterImportOnlyNew"));
    top->addWidget(summary_, 1);
    top->addWidget(search_);
    top->addWidget(onlyNew_);
    reviewColumn->addLayout(top);
    // textEdited fires for the user's typing but not for setText(), so the text that refresh()
    // writes does not come back as a new search.
    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_->setSearch(t); });
    connect(onlyNew_, &QCheckBox::toggled, this, [this](bool on) { state_->setOnlyNew(on); });

    tabs_ = new QTabWidget(review_);
    tabs_->setObjectName(QStringLiteral("masterImportTabs"));
    const auto view = [this](MasterImportRowsModel* model, const char* name, int height) {
        auto* v = new QTableView(tabs_);
        v->setObjectName(QString::fromLatin1(name));
        v->setModel(model);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        // No cell opens a text editor. Ticks still work, because the delegate handles a checkable
        // cell without an edit trigger.
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->verticalHeader()->setVisible(false);
        v->verticalHeader()->setDefaultSectionSize(height);
        v->setTextElideMode(Qt::ElideRight);
        v->setWordWrap(false);
        // Lets Tab leave the table for the next control instead of walking from cell to cell.
        v->setTabKeyNavigation(false);
        // eventFilter() casts the model of a watched table to MasterImportRowsModel, so a table
        // with another kind of model must not get this filter.
        v->installEventFilter(this);
        return v;
    };
    accountsModel_ =
        new MasterImportRowsModel(*state_, MasterImportRowsModel::Kind::accounts, this);
    itemsModel_ = new MasterImportRowsModel(*state_, MasterImportRowsModel::Kind::items, this);
    accountsView_ = view(accountsModel_, "masterImportAccounts", 44);
    itemsView_ = view(itemsModel_, "masterImportItems", 40);
    const auto widths = [](QTableView* v, std::initializer_list<int> parts) {
        auto* header = v->horizontalHeader();
        // The header has sections only once a model is set, so this must run after view(). The
        // tick column stays at 40 pixels and the others stretch over the rest.
        header->setSectionResizeMode(0, QHeaderView::Fixed);
        header->resizeSection(0, 40);
        int i = 1;
        for (const int p : parts) {
            header->setSectionResizeMode(i, QHeaderView::Stretch);
            header->resizeSection(i, p * 60);
            ++i;
        }
    };
    // One number for each column after the tick column: five here for six columns, six below for
    // seven. One too many would address a section that does not exist.
    widths(accountsView_, {4, 3, 2, 4, 3});
    widths(itemsView_, {5, 2, 2, 2, 2, 4});
    // The order counts: refresh() writes the accounts text to tab 0 and the items text to tab 1.
    tabs_->addTab(accountsView_, QString());
    tabs_->addTab(itemsView_, QString());
    reviewColumn->addWidget(tabs_, 1);

    auto* bottom = new QFrame(review_);
    bottom->setObjectName(QStringLiteral("masterImportBottom"));
    bottom->setStyleSheet(QStringLiteral("#masterImportBottom { border-top: 1px solid #CBD5E1; }"));
    auto* bottomRow = new QHBoxLayout(bottom);
    note_ = new QLabel(bottom);
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    other_ = new QPushButton(bottom);
    other_->setObjectName(QStringLiteral("masterImportOtherFile"));
    other_->setFlat(true);
    import_ = new QPushButton(bottom);
    import_->setObjectName(QStringLiteral("masterImportRun"));
    import_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1A365D; color: white; padding: 8px 18px; border-radius: 6px; }"
        "QPushButton:disabled { background: #B0BEC5; } QPushButton:focus { border: 2px solid "
        "#F59E0B; }"));
    // As on the start page, this lets Enter press the focused button.
    for (QPushButton* b : {other_, import_}) b->setAutoDefault(true);
    bottomRow->addWidget(note_, 1);
    bottomRow->addWidget(other_);
    bottomRow->addWidget(import_);
    reviewColumn->addWidget(bottom);
    connect(other_, &QPushButton::clicked, this, [this] { state_->chooseAnotherFile(); });
    connect(import_, &QPushButton::clicked, this, [this] { keep(state_->runImport()); });
    // Tab runs search, Only new, the shown tab's rows, Choose another file, Import.
    tabs_->tabBar()->setFocusPolicy(Qt::NoFocus);
    setTabOrder(search_, onlyNew_);
    setTabOrder(onlyNew_, accountsView_);
    setTabOrder(accountsView_, itemsView_);
    setTabOrder(itemsView_, other_);
    setTabOrder(other_, import_);
    pages_->addWidget(review_);
    retranslate();
}

// Writes the texts that depend on the language alone. Those that also carry state, such as the tab
// titles and the Import button, are redone by the refresh() at the end.
void MasterImportScreen::retranslate() {
    intro_->setText(uiText("mimp_intro"));
    steps_->setText(uiText("mimp_step_1") + u'\n' + uiText("mimp_step_2") + u'\n' +
                    uiText("mimp_step_3"));
    template_->setText(uiButtonText("mimp_template"));
    choose_->setText(uiButtonText("mimp_choose_file"));
    search_->setPlaceholderText(uiText("bimp_search"));
    onlyNew_->setText(uiText("bimp_only_new"));
    note_->setText(uiText("mimp_note"));
    other_->setText(uiButtonText("mimp_other_file"));
    refresh();
}

void MasterImportScreen::refresh() {
    if (!pages_) return;
    const bool busy = state_->busy();
    // Busy wins over a plan, so work started from the review covers it with the busy page. With
    // neither, the start page shows.
    QWidget* page = busy ? busyPage_ : (state_->hasPlan() ? review_ : start_);
    // Must be compared before the switch below, or it would always be false.
    const bool pageChanged = pages_->currentWidget() != page;
    pages_->setCurrentWidget(page);
    busyText_->setText(state_->busyText());
    if (state_->hasPlan()) {
        summary_->setText(state_->summaryText());
        // setText() moves the caret to the end, which would disturb someone typing in the middle
        // of a word, so the text is written only when it differs.
        if (search_->text() != state_->search()) search_->setText(state_->search());
        // setChecked() would emit toggled and call setOnlyNew() from within the redraw; the
        // blocker holds that back until the end of this block.
        const QSignalBlocker block(onlyNew_);
        onlyNew_->setChecked(state_->onlyNew());
        tabs_->setTabText(0, state_->accountsTabText());
        tabs_->setTabText(1, state_->itemsTabText());
        // With toSave() at 12 the button's label ends in " (12)".
        import_->setText(uiButtonText("bimp_import") + QStringLiteral(" (") +
                         QString::number(state_->toSave()) + u')');
        import_->setEnabled(state_->canImport());
    }
    // Keep each view's current row across a redraw of its rows.
    for (auto [v, m] :
         {std::pair{accountsView_, accountsModel_}, std::pair{itemsView_, itemsModel_}}) {
        // The cell is kept by position, not by record, so after filtering it may stand on another
        // record. If row 5 was current and four rows are left, the cursor goes to the name in the
        // first row; an empty table gets none.
        const QModelIndex current = v->currentIndex();
        m->reload();
        if (current.isValid() && current.row() < m->rowCount())
            v->setCurrentIndex(m->index(current.row(), current.column()));
        else if (m->rowCount() > 0)
            v->setCurrentIndex(m->index(0, 1));
    }
    // Happens only on the change to busy, and after the page and its text are set, so it is the
    // new page that gets painted.
    if (busy && !wasBusy_) repaint();  // drawn before the slow step starts
    wasBusy_ = busy;
    // The focus moves only with the page, since a plain redraw must not pull it out of the search
    // field. A screen not yet visible is left to showEvent(). On the busy page the screen itself
    // takes the keys.
    if (pageChanged && isVisible()) {
        if (page == start_)
            choose_->setFocus();
        else if (page == review_)
            tabs_->currentWidget()->setFocus();
        else
            setFocus();
    }
}

// Sees a table's keys before the table does, and returning true keeps them from it. In an empty
// table the plan row is -1, and Space, the arrows and Enter then pass on to the table.
bool MasterImportScreen::eventFilter(QObject* watched, QEvent* event) {
    auto* v = qobject_cast<QTableView*>(watched);
    if (v && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* model = static_cast<MasterImportRowsModel*>(v->model());
        const QModelIndex current = v->currentIndex();
        const int row = model->planRow(current.row());
        const bool accounts = v == accountsView_;
        if (key->key() == Qt::Key_Space && row >= 0) {
            if (accounts) {
                const auto r = state_->accountRow(row);
                if (r.tickEnabled) state_->setAccountTick(row, !r.tickOn);
            } else {
                const auto r = state_->itemRow(row);
                if (r.tickEnabled) state_->setItemTick(row, !r.tickOn);
            }
            // Space is used up even when the tick is locked. If the table saw it as well, it would
            // toggle a current tick cell a second time.
            return true;
        }
        // Jumps straight to a cell with a picker from whichever column is current: Left to column
        // 2, Right to column 4. In the items table the arrows keep their usual meaning.
        if (accounts && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && row >= 0) {
            const int column = key->key() == Qt::Key_Left ? MasterImportRowsModel::kGroupColumn
                                                          : MasterImportRowsModel::kTargetColumn;
            v->setCurrentIndex(model->index(current.row(), column));
            return true;
        }
        if (accounts && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && row >= 0) {
            // On other columns, such as the name where the cursor starts, Enter is used up without
            // effect.
            if (current.column() == MasterImportRowsModel::kGroupColumn)
                keep(state_->pickGroup(row));
            else if (current.column() == MasterImportRowsModel::kTargetColumn)
                keep(state_->pickTarget(row));
            return true;
        }
        // These go straight to the screen's own handler, ahead of what the table would do with
        // them.
        if (key->key() == Qt::Key_Escape ||
            (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ControlModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MasterImportScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ControlModifier) &&
        state_->hasPlan()) {
        // Goes round: from the second of two tabs, (1 + 1) % 2 leads back to tab 0.
        tabs_->setCurrentIndex((tabs_->currentIndex() + 1) % tabs_->count());
        tabs_->currentWidget()->setFocus();
        return;
    }
    // While the state is busy the navigator is not asked, so Escape does not close the screen
    // during the work.
    if (!state_->busy() && NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

// On the start page Tab and Shift+Tab both swap between the two buttons, so the focus does not
// wander off to the app bar. Elsewhere the order set in build() applies.
bool MasterImportScreen::focusNextPrevChild(bool next) {
    QWidget* focused = focusWidget();
    if (pages_ && pages_->currentWidget() == start_ && (focused == template_ || focused == choose_)) {
        (focused == template_ ? choose_ : template_)
            ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void MasterImportScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Sets the focus that refresh() skips while the screen is hidden. A control inside the screen that
// already has it keeps it, so returning here does not lose the user's place.
void MasterImportScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!focusWidget() || !isAncestorOf(focusWidget())) {
        if (pages_->currentWidget() == start_)
            choose_->setFocus();
        else if (pages_->currentWidget() == review_)
            tabs_->currentWidget()->setFocus();
    }
}

}  // namespace orvanta
