/*
 * Shows the state of a spreadsheet import on one of three pages and passes the user's clicks and
 * keys back to that state. When the state emits `changed`, refresh picks the start, busy or review
 * page and draws it again. Steps that wait for something, such as choosing a file or running the
 * import, are coroutine tasks, which keep holds until they are done. The state asks its questions
 * through the dialogs object it is given, so another set of dialogs can take the place of the
 * standard one.
 */
#include "screens/imports/master_import_screen.h"

#include <qcoro/qcorosignal.h>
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
#include "navigation/navigator_stack.h"
#include "platform/message_channel.h"
#include "screens/imports/import_preview_model.h"
#include "screens/imports/import_preview_page.h"
#include "screens/imports/target_picker_dialog.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/pages/dialog_wait.h"

namespace orvanta {

namespace {

using Tone = MasterImportScreenState::Tone;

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
    return {{"filters", Json::array({{{"name", "Excel / CSV"},
                                      {"extensions", Json::array({"xlsx", "csv"})}}})}};
}
Json saveDialogArgs(const QString& proposed) {
    return {{"proposedName", proposed.toStdString()},
            {"filters", Json::array({{{"name", "Excel"}, {"extensions", Json::array({"xlsx"})}}})}};
}

// There are three outcomes: a failed call throws DataError into the awaiting coroutine, a reply
// that is no string or is empty means nothing was chosen, and anything else is the path.
std::optional<QString> chosenPath(const ChannelResult& r) {
    if (!r.ok) throw DataError(QStringLiteral("The file dialog failed: ") + r.errorMessage);
    if (!r.value.is_string()) return std::nullopt;
    const QString path = QString::fromStdString(r.value.get<std::string>());
    if (path.isEmpty()) return std::nullopt;
    return path;
}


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
        // Read before the dialog opens, and held in a QPointer because the widget may be gone by
        // the time the message is closed; the focus is then left alone. The dialog deletes itself
        // on closing, so it must not be touched after openAndWait.
        QPointer<QWidget> back = parent_->window()->focusWidget();
        co_await openAndWait(dialog);
        if (back) {
            back->window()->activateWindow();
            back->setFocus();
        }
    }
    QCoro::Task<std::optional<QString>> pick(QString title, std::vector<Option> options,
                                             bool withCreateNew) override {
        auto asking = TargetPickerDialog::ask(parent_, std::move(title), std::move(options),
                                              withCreateNew, true);
        co_return co_await std::move(asking);
    }

  private:
    // Becomes null by itself when the widget is destroyed, so showMessage can tell that there is
    // nothing left to open over.
    QPointer<QWidget> parent_;
};


// The account tab's columns a user changes by keys: the group (where the file named none) and
// the target.
constexpr int kGroupColumn = 2;
// Column 0 is the tick, so the cells built in masterAccountRows start at column 1: name 1, group
// 2, opening 3, target 4, remark 5. If the cells there change places, both constants have to
// follow, or the keys will act on the wrong column.
constexpr int kTargetColumn = 4;

// The lambdas keep a reference to `state`, so it must outlive the model built from these rows.
// Cells and headers are matched by position: five of each, in the same order.
ImportPreviewModel::Rows masterAccountRows(MasterImportScreenState& state) {
    ImportPreviewModel::Rows rows = ImportPreviewModel::listedBy(
        [&state]() -> const std::vector<int>& { return state.shownAccounts(); });
    rows.row = [&state](int row) {
        const auto r = state.accountRow(row);
        // The arrow marks a cell that can be opened. The target gets it on a clickable row; the
        // group must be a box as well, and turns red when that box has its group missing.
        const QString arrow = r.clickable ? QStringLiteral("  ▾") : QString();
        ImportPreviewCell group{r.groupIsBox ? QString(r.group + arrow) : r.group};
        if (r.groupIsBox && r.groupMissing) {
            group.foreground = toneColor(Tone::red);
            group.background = QColor(0xFF, 0xEB, 0xEE);
        }
        ImportPreviewCell target{QString(r.target + arrow)};
        if (r.targetNew) {
            target.foreground = toneColor(Tone::green);
            target.background = QColor(0xE8, 0xF5, 0xE9);
        }
        ImportPreviewCell remark{r.remark};
        remark.foreground = toneColor(r.remarkTone);
        return ImportPreviewRow{r.tickOn, r.tickEnabled, {{r.name}, group, {r.opening}, target, remark}};
    };
    rows.headers = [] {
        return QStringList{uiText("bimp_col_file_name"), uiText("bimp_col_group"),
                           uiText("bimp_col_opening"), uiText("bimp_col_orvanta"),
                           uiText("mimp_col_remark")};
    };
    rows.setTick = [&state](int row, bool on) { state.setAccountTick(row, on); };
    rows.textTips = true;
    return rows;
}

// Six cells and six headers, again matched by position. There are no arrows here, since the tick
// is the one thing the keys change on an item row.
ImportPreviewModel::Rows masterItemRows(MasterImportScreenState& state) {
    ImportPreviewModel::Rows rows = ImportPreviewModel::listedBy(
        [&state]() -> const std::vector<int>& { return state.shownItems(); });
    rows.row = [&state](int row) {
        const auto r = state.itemRow(row);
        ImportPreviewCell remark{r.remark};
        remark.foreground = toneColor(r.remarkTone);
        return ImportPreviewRow{r.tickOn, r.tickEnabled,
                                {{r.name}, {r.unit}, {r.hsn}, {r.gstRate}, {r.salePrice}, remark}};
    };
    rows.headers = [] {
        return QStringList{uiText("bimp_col_item"), QStringLiteral("Unit"), QStringLiteral("HSN"),
                           QStringLiteral("GST %"), uiText("bimp_col_price"), uiText("mimp_col_remark")};
    };
    rows.setTick = [&state](int row, bool on) { state.setItemTick(row, on); };
    return rows;
}

}  // namespace

std::unique_ptr<MasterImportDialogs> MasterImportScreen::standardDialogs(QWidget* parent) {
    return std::make_unique<StandardMasterImportDialogs>(parent);
}

// Passes no dialogs, since the standard ones take the screen itself as their parent and are
// therefore made in the other constructor.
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
    // The state comes first because build hands it to the models and, through retranslate, already
    // calls refresh. `changed` is connected after build, when the widgets that refresh draws on
    // exist.
    state_ = new MasterImportScreenState(companyId_, std::move(dialogs), this);
    build();
    connect(state_, &MasterImportScreenState::changed, this, [this] { refresh(); });
    refresh();
}

MasterImportScreen::~MasterImportScreen() = default;

// Finished tasks are swept out first, so running_ does not grow with each click, and one already
// done on arrival is not stored. A task that ends later stays in the list until the next call.
void MasterImportScreen::keep(QCoro::Task<> task) {
    std::erase_if(running_, [](const QCoro::Task<>& t) { return t.isReady(); });
    if (!task.isReady()) running_.push_back(std::move(task));
}

void MasterImportScreen::build() {
    pages_ = ImportPreviewPage::screenPages(this, QStringLiteral("mimp_title"));

    // Start page.
    start_ = new QWidget(pages_);
    auto* startOuter = new QHBoxLayout(start_);
    auto* startBox = new QWidget(start_);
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
    // Both frames are as thick plain as focused (the ring only changes their colour), so that
    // the text keeps its room when the focus comes.
    choose_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1A365D; color: white; padding: 8px 18px; border-radius: 6px; "
        "border: 2px solid #1A365D; }"
        "QPushButton:focus { background: #1A365D; color: white; border-color: #F59E0B; }"));
    template_->setStyleSheet(QStringLiteral(
        "QPushButton { border: 2px solid #1A365D; color: #1A365D; padding: 8px 18px; "
        "border-radius: 6px; background: white; } "
        "QPushButton:focus { background: white; color: #1A365D; border-color: #F59E0B; }"));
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
    // The box gets three parts of the width in five: about 600 of 1000 pixels. On a wider screen
    // it stops at 620 and the two sides share the rest.
    startOuter->addWidget(startBox, 3);
    startOuter->addStretch(1);
    setTabOrder(choose_, template_);
    connect(template_, &QPushButton::clicked, this, [this] { keep(state_->saveTemplate()); });
    connect(choose_, &QPushButton::clicked, this, [this] { keep(state_->chooseFile()); });
    pages_->addWidget(start_);

    busyPage_ = ImportPreviewPage::busyPage(pages_, "masterImportReading", &busyText_);
    pages_->addWidget(busyPage_);

    review_ = new ImportPreviewPage("masterImport", 220, pages_);
    search_ = review_->search();
    onlyNew_ = review_->onlyNew();
    // textEdited comes from the user's editing and not from setText, so refresh can write the
    // search text back without setSearch being called again.
    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_->setSearch(t); });
    connect(onlyNew_, &QCheckBox::toggled, this, [this](bool on) { state_->setOnlyNew(on); });
    tabs_ = review_->tabs();
    // The screen is the model's parent, as a table view does not own its model, and also the
    // filter for the view's keys. The order of the two addTab calls makes accounts tab 0 and items
    // tab 1, which refresh relies on for the titles.
    accountsView_ = review_->addTab(new ImportPreviewModel(masterAccountRows(*state_), this),
                                    "Accounts", 44, this);
    itemsView_ = review_->addTab(new ImportPreviewModel(masterItemRows(*state_), this), "Items", 40, this);

    other_ = review_->addButton("OtherFile");
    other_->setFlat(true);
    import_ = review_->addButton("Run", true);
    connect(other_, &QPushButton::clicked, this, [this] { state_->chooseAnotherFile(); });
    connect(import_, &QPushButton::clicked, this, [this] { keep(state_->runImport()); });
    // Tab runs search, Only new, the shown tab's rows, Choose another file, Import.
    setTabOrder(search_, onlyNew_);
    setTabOrder(onlyNew_, accountsView_);
    // Both tables are in the chain; the one on the hidden tab is not visible, so Tab passes over
    // it. The calls must stay in this order, since each places its second widget after its first.
    setTabOrder(accountsView_, itemsView_);
    setTabOrder(itemsView_, other_);
    setTabOrder(other_, import_);
    pages_->addWidget(review_);
    retranslate();
}

void MasterImportScreen::retranslate() {
    intro_->setText(uiText("mimp_intro"));
    steps_->setText(uiText("mimp_step_1") + u'\n' + uiText("mimp_step_2") + u'\n' +
                    uiText("mimp_step_3"));
    template_->setText(uiButtonText("mimp_template"));
    choose_->setText(uiButtonText("mimp_choose_file"));
    // A few pixels beyond the size the style asks for: it counts the text's advance and the
    // icon's gap tighter than they are drawn, and the text's last letter would be cut.
    for (QPushButton* b : {template_, choose_}) {
        // Measured after setText, as the hint follows the text: a hint of 150 gives a minimum of
        // 158. It is worked out again for a new language, so the button can shrink as well as
        // grow.
        b->setMinimumWidth(0);
        b->setMinimumWidth(b->sizeHint().width() + 8);
    }
    review_->note()->setText(uiText("mimp_note"));
    other_->setText(uiButtonText("mimp_other_file"));
    // The tab titles and the count on the Import button are put together in refresh, so a language
    // change has to go through it.
    refresh();
}

// Busy wins over a plan: with both, the busy page shows; with a plan alone, the review; with
// neither, the start page. A call before build has made the pages does nothing.
void MasterImportScreen::refresh() {
    if (!pages_) return;
    const bool busy = state_->busy();
    QWidget* page = busy ? busyPage_ : (state_->hasPlan() ? review_ : start_);
    // Must be compared before the switch below, after which the two are equal.
    const bool pageChanged = pages_->currentWidget() != page;
    pages_->setCurrentWidget(page);
    busyText_->setText(state_->busyText());
    if (state_->hasPlan()) {
        review_->drawFilters(state_->summaryText(), state_->search(), state_->onlyNew());
        tabs_->setTabText(0, state_->accountsTabText());
        tabs_->setTabText(1, state_->itemsTabText());
        import_->setText(uiButtonText("bimp_import") + QStringLiteral(" (") +
                         QString::number(state_->toSave()) + u')');
        import_->setEnabled(state_->canImport());
    }
    // Stands outside the plan check, so the tables are also reloaded when the state has no plan
    // any more.
    review_->drawRows();
    // repaint paints at once, where update would wait for the event loop. wasBusy_ limits this to
    // the first refresh of a busy spell.
    if (busy && !wasBusy_) repaint();  // drawn before the slow step starts
    wasBusy_ = busy;
    // The focus moves only with the page; moving it on each refresh could pull the cursor out of
    // the search field. On the busy page the screen itself takes it, so that keys still reach
    // keyPressEvent. While the screen is hidden, this is left to showEvent.
    if (pageChanged && isVisible()) {
        if (page == start_)
            choose_->setFocus();
        else if (page == review_)
            tabs_->currentWidget()->setFocus();
        else
            setFocus();
    }
}

// Sees the keys of both tables before the tables do. True uses a key up; what falls through goes
// on to the table.
bool MasterImportScreen::eventFilter(QObject* watched, QEvent* event) {
    auto* v = qobject_cast<QTableView*>(watched);
    if (v && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* model = static_cast<ImportPreviewModel*>(v->model());
        const QModelIndex current = v->currentIndex();
        const int row = model->planRow(current.row());
        const bool accounts = v == accountsView_;
        if (key->key() == Qt::Key_Space && review_->flipTick(v)) return true;
        if (accounts && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && row >= 0) {
            const int column = key->key() == Qt::Key_Left ? kGroupColumn
                                                          : kTargetColumn;
            v->setCurrentIndex(model->index(current.row(), column));
            return true;
        }
        // Enter opens the picker of the current column and is used up in the other columns too.
        // drawRows starts a table at column 1, so Enter does nothing there until Left moves to
        // column 2 or Right to column 4.
        if (accounts && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && row >= 0) {
            if (current.column() == kGroupColumn)
                keep(state_->pickGroup(row));
            else if (current.column() == kTargetColumn)
                keep(state_->pickTarget(row));
            return true;
        }
        // Handed over directly because QTabWidget has a Ctrl+Tab of its own, which would turn the
        // tab without turnTab putting the focus on the rows.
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
        review_->turnTab(false);
        return;
    }
    // popOnEscape is not tried while busy, so Escape does not leave the screen from here in the
    // middle of a step.
    if (!state_->busy() && NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

// Qt passes Tab from the focused button up through its parents, so it gets here before the window
// walks its own chain. With two buttons, next and previous are the same one and just the focus
// reason differs. Focus on another control takes the usual way.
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

// refresh moves no focus while the screen is hidden, so the first focus is given here. A control
// of the screen that was already focused keeps its place when the screen is shown again. On the
// busy page neither branch applies.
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
