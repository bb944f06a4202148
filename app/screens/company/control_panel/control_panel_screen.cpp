/*
 * Builds the company control panel as a Qt widget, either as a home page of six cards or as a
 * single desktop view (a company list or the backup page), and acts as the host through which its
 * state object reaches the user. Clicks go to the state, and the state answers by calling
 * changed(), which pulls rows, banner, progress and backup status back out of it and redraws.
 * Questions, notices and page pushes requested by the state arrive through the host methods at the
 * end, many of them coroutines that resume once a dialog is done. The widgets hold no business
 * data of their own, so a language change can throw the page away and rebuild() it from the state.
 * The state is shared and can outlive the screen for a while, which is why the destructor detaches
 * it.
 */
#include "screens/company/control_panel/control_panel_screen.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/home_shell_link.h"
#include "navigation/navigator_stack.h"
#include "screens/company/control_panel/control_panel_dialogs.h"
#include "screens/desktop/companies/desktop_company_list_page.h"
#include "screens/desktop/years/closed_year_changes_dialog.h"
#include "screens/security/company_security_service.h"
#include "services/company/company_data_store.h"
#include "services/vouchers/voucher_lock_helper.h"
#include "theme/app_colors.h"
#include "theme/control_styles.h"
#include "vouchers/common/dialogs/qt_voucher_dialogs.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"

namespace orvanta {

namespace {

// Enter and Return click the focused card, as Space does.
class EnterClicks final : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Installed on each button that should react to Enter. Returning true swallows the key, so it
    // reaches neither the button's own handler nor the dialog or page behind it, and one press
    // gives one click. Everything other than an Enter or Return press passes through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (auto* b = qobject_cast<QPushButton*>(watched)) b->click();
        return true;
    }
};

// The home shell as the panel's state sees it; the widget is watched, so a shell that has gone
// is asked nothing.
class ShellLink final : public PanelShellLink {
  public:
    // The cast finds the widget behind the interface so that a QPointer can watch it. If the
    // object is no QWidget, widget_ starts out null and the link counts as gone from the
    // beginning.
    explicit ShellLink(HomeShellLink* shell)
        : widget_(dynamic_cast<QWidget*>(shell)), shell_(shell) {}
    bool alive() const override { return !widget_.isNull(); }
    // An empty id stands both for a vanished shell and for whatever the shell itself reports as
    // empty; alive() tells the two apart.
    QString openCompanyId() const override { return widget_ ? shell_->openCompanyId() : QString(); }
    QCoro::Task<> companyOpened() override {
        // The check comes right before the call and shell_ is not touched after the wait, so the
        // shell may go while its own task is running. With no shell the task completes at once and
        // the caller carries on.
        if (widget_) co_await shell_->companyOpened();
    }
    QCoro::Task<> companyDeleted(QString companyId) override {
        if (widget_) co_await shell_->companyDeleted(companyId);
    }
    QCoro::Task<> restoreOpenCompanyPrefs() override {
        if (widget_) co_await shell_->restoreOpenCompanyPrefs();
    }

  private:
    // Becomes null by itself when the shell widget is destroyed. shell_ is a plain pointer that
    // does not, so each use of it has to be preceded by a test of widget_.
    QPointer<QWidget> widget_;
    HomeShellLink* shell_;
};

}  // namespace

// The order in the body matters. books_ is taken before sources is moved into the state; the
// progress line and state_ must both exist before rebuild(), because rebuild() ends in changed(),
// which uses them without a null check; start() comes last so that a page is already there to show
// the results.
ControlPanelScreen::ControlPanelScreen(ControlPanelSources sources, MakerContact maker,
                                       std::optional<ControlPanelDesktopView> desktopView,
                                       QWidget* parent)
    : QWidget(parent), desktopView_(desktopView), maker_(std::move(maker)), books_(sources.books) {
    setObjectName(QStringLiteral("controlPanelScreen"));
    // The page keeps the keys it is given but is no Tab stop (its cards and lists are): it draws
    // no focus of its own.
    setFocusPolicy(Qt::ClickFocus);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // Above the page, so that a rebuild (a language change) keeps it.
    progressLine_ = new QLabel(this);
    progressLine_->setObjectName(QStringLiteral("yearToolProgress"));
    progressLine_->setStyleSheet(
        QStringLiteral("background: #FFF8E1; color: #5D4037; padding: 6px 12px; "
                       "font-weight: 600;"));
    // Hidden until changed() finds a progress text, so that it takes no room in the layout.
    progressLine_->hide();
    root->addWidget(progressLine_);
    // The screen passes itself as the state's host, so the state can call back into it from here
    // on.
    state_ = std::make_shared<ControlPanelState>(this, std::move(sources));
    rebuild();
    // Started and left to run: it redraws the screen when the rows are in.
    state_->start();
}

ControlPanelScreen::~ControlPanelScreen() {
    // A running deletion holds its own reference to the state (see showConfirmDelete), so dropping
    // state_ need not destroy it. Detaching first cuts its tie to this host while the screen's
    // members are still intact.
    state_->detach();
}

// The inverse of viewNamed(): no view gives an empty string, and a view gives its name. A new view
// needs a case here and an entry in the list of viewNamed(), or its name will not convert back.
QString ControlPanelScreen::viewName(std::optional<ControlPanelDesktopView> view) {
    if (!view) return QString();
    switch (*view) {
        case ControlPanelDesktopView::openCompany:
            return QStringLiteral("openCompany");
        case ControlPanelDesktopView::editCompany:
            return QStringLiteral("editCompany");
        case ControlPanelDesktopView::deleteCompany:
            return QStringLiteral("deleteCompany");
        case ControlPanelDesktopView::backup:
            return QStringLiteral("backup");
    }
    // Reached only by a value outside the four enumerators; the switch has no default, so a
    // compiler can warn when a new one is left out.
    return QString();
}

// Compares against viewName(), so the spellings live in one place. The match is exact: "backup"
// gives the backup view, while "Backup", an unknown name or an empty one gives nullopt, which the
// constructor takes as the card layout.
std::optional<ControlPanelDesktopView> ControlPanelScreen::viewNamed(const QString& name) {
    for (const ControlPanelDesktopView view :
         {ControlPanelDesktopView::openCompany, ControlPanelDesktopView::editCompany,
          ControlPanelDesktopView::deleteCompany, ControlPanelDesktopView::backup})
        if (!name.isEmpty() && viewName(view) == name) return view;
    return std::nullopt;
}

QString ControlPanelScreen::nextCompanyId() {
    return CompanyDataStore::nextCompanyId();
}

// ---- building --------------------------------------------------------------------------------

void ControlPanelScreen::rebuild() {
    // deleteLater() postpones the deletion to the event loop, so a handler still running on a
    // widget of the old page does not lose it midway. The old page therefore exists for a moment
    // beside the new one.
    if (content_) {
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    // Cleared before building because each layout sets only what it has: the cards leave list_
    // null, the company lists leave banner_ null and the backup page leaves both null. changed()
    // relies on those nulls to know what to fill, and a stale pointer would lead it into the old
    // page.
    list_ = nullptr;
    banner_ = nullptr;
    cards_.clear();
    backupCards_.clear();
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    if (desktopView_)
        buildDesktop(column);
    else
        buildCards(column);
    // The constructor put the progress line into this layout first, so the page lands beneath it.
    layout()->addWidget(content_);
    // Fills the new page at once with what the state already holds, so that a rebuild after
    // loading does not wait for another load.
    changed();
}

// The backup view is a page with one card and returns early, without a list or a focus proxy. The
// other three views share one list page and differ in the subtitle here and in what onListSelect()
// does with the chosen row.
void ControlPanelScreen::buildDesktop(QVBoxLayout* column) {
    if (*desktopView_ == ControlPanelDesktopView::backup) {
        auto* page = new QWidget(content_);
        page->setObjectName(QStringLiteral("backupPage"));
        page->setStyleSheet(QStringLiteral("#backupPage { background: #F5F7FA; }"));
        auto* inner = new QVBoxLayout(page);
        inner->setContentsMargins(28, 24, 28, 24);
        auto* title = new QLabel(uiText("cp_backup_restore_title"), page);
        title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 600;"));
        inner->addWidget(title);
        QWidget* card = buildBackupCard(page);
        card->setMaximumWidth(720);
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
        inner->addWidget(card);
        inner->addStretch(1);
        column->addWidget(page);
        return;
    }
    // The same text keys label the cards in buildCards(). There a line break in the text suits a
    // tile; here it is turned into a space so that the subtitle stays on one line.
    const char* subtitle =
        *desktopView_ == ControlPanelDesktopView::openCompany   ? "cp_menu_select_company"
        : *desktopView_ == ControlPanelDesktopView::editCompany ? "cp_menu_edit_company"
                                                                : "cp_menu_delete_company";
    // The list starts with no rows and a loading sign; changed() supplies both the rows and the
    // end of loading.
    list_ = new DesktopCompanyListPage(
        {}, uiText(subtitle).replace(QLatin1Char('\n'), QLatin1Char(' ')),
        [this](const DesktopCompanyRow& r) { onListSelect(r.id); }, content_);
    list_->setLoading(true);
    column->addWidget(list_);
    // The page draws no focus, so focus given to the screen is handed on to the list and its keys
    // work straight away.
    setFocusProxy(list_);
}

void ControlPanelScreen::onListSelect(const QString& companyId) {
    // The list passes back only an id, and the row is looked up afresh in the state. If the
    // company has gone since the list was drawn, the choice does nothing.
    const std::optional<CompanyRow> row = state_->row(companyId);
    if (!row) return;
    // desktopView_ can be dereferenced without a test because the list that calls this is created
    // only by buildDesktop(), which runs only when a view is set.
    switch (*desktopView_) {
        case ControlPanelDesktopView::deleteCompany:
            state_->deleteFromList(*row);
            break;
        case ControlPanelDesktopView::editCompany:
            state_->editFromList(companyId);
            break;
        case ControlPanelDesktopView::openCompany:
            state_->showOpenFYDialog(*row);
            break;
        // This view has no list and so never gets here; the case is present to complete the
        // switch.
        case ControlPanelDesktopView::backup:
            break;
    }
}

// Stacks the header, the active company banner and the card grid in a scroll area, with the footer
// outside it so that the footer stays in place while the cards scroll.
void ControlPanelScreen::buildCards(QVBoxLayout* column) {
    auto* scroll = new QScrollArea(content_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(0, 0, 0, 16);
    inner->setSpacing(14);

    auto* header = new QWidget(body);
    header->setObjectName(QStringLiteral("cpHeader"));
    header->setStyleSheet(QStringLiteral("#cpHeader { background: #0D2F5E; }"));
    auto* headerColumn = new QVBoxLayout(header);
    auto* title = new QLabel(uiText("cp_header_title"), header);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: 700;"));
    headerColumn->addWidget(title);
    auto* brand = new QLabel(QStringLiteral("🛡\nOrvanta"), header);
    brand->setAlignment(Qt::AlignCenter);
    brand->setStyleSheet(QStringLiteral(
        "background: #2E7D32; color: white; font-size: 16px; font-weight: 600; padding: 8px; "
        "border-radius: 8px;"));
    headerColumn->addWidget(brand, 0, Qt::AlignHCenter);
    inner->addWidget(header);

    auto* bannerBox = new QWidget(body);
    bannerBox->setObjectName(QStringLiteral("cpBanner"));
    bannerBox->setStyleSheet(
        QStringLiteral("#cpBanner { background: #E8F5E9; border-radius: 8px; margin: 0 16px; }"));
    auto* bannerColumn = new QVBoxLayout(bannerBox);
    auto* bannerLabel = new QLabel(uiText("cp_active_company_label"), bannerBox);
    bannerLabel->setStyleSheet(QStringLiteral("color: #555; font-size: 11px;"));
    bannerColumn->addWidget(bannerLabel);
    // Left without text here; changed() writes it, both at the end of rebuild() and on later
    // changes.
    banner_ = new QLabel(bannerBox);
    banner_->setObjectName(QStringLiteral("activeCompanyBanner"));
    banner_->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    bannerColumn->addWidget(banner_);
    inner->addWidget(bannerBox);

    struct Card {
        const char* key;
        const char* colour;
        const char* glyph;
        std::function<void()> action;
    };
    // The order of the table is the order on the screen, and the first entry also receives the
    // focus. Each key serves twice, as the text key and as the object name of its button, so
    // changing one renames the widget too.
    const Card cards[] = {
        {"cp_menu_add_company", "#1565C0", "➕", [this]() { state_->onAddCompany(); }},
        {"cp_menu_select_company", "#2E7D32", "✔", [this]() { onSelectCompany(); }},
        {"cp_menu_edit_company", "#EF6C00", "✎", [this]() { onEditCompany(); }},
        {"cp_menu_delete_company", "#C62828", "🗑", [this]() { onDeleteCompany(); }},
        {"cp_menu_profile", "#6A1B9A", "👤",
         [this]() {
             // Without a navigator above this screen the click has no effect.
             if (NavigatorStack* nav = NavigatorStack::of(this))
                 nav->pushNamed(QStringLiteral("/profile"));
         }},
        {"cp_menu_backup_restore", "#00838F", "☁", [this]() { showBackupSheet(); }},
    };
    auto* grid = new QGridLayout;
    grid->setContentsMargins(16, 0, 16, 0);
    grid->setSpacing(14);
    auto* enter = new EnterClicks(this);
    int i = 0;
    for (const Card& c : cards) {
        auto* b = new QPushButton(
            QString::fromUtf8(c.glyph) + QStringLiteral("\n") + uiButtonText(c.key), body);
        b->setObjectName(QString::fromLatin1(c.key));
        b->setMinimumHeight(110);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setStyleSheet(control_styles::colourTile(
            QColor(QString::fromLatin1(c.colour)),
            QStringLiteral("font-size: 15px; font-weight: 600; border-radius: 10px;")));
        // cards[] is local and has gone by the time of a click, so each connection carries its own
        // copy of the action.
        const std::function<void()> action = c.action;
        connect(b, &QPushButton::clicked, this, [action]() { action(); });
        b->installEventFilter(enter);
        // Two cards per row, filled from left to right: the third card (i = 2) goes to row 1,
        // column 0 and the sixth (i = 5) to row 2, column 1.
        grid->addWidget(b, i / 2, i % 2);
        cards_.push_back(b);
        ++i;
    }
    inner->addLayout(grid);
    inner->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    column->addWidget(new BrandFooter(maker_, content_));
    // The table above is not empty, so front() has a card to return; focus given to the screen
    // starts there and Tab leads on to the others.
    setFocusProxy(cards_.front());
}

// Used by both the desktop backup page and the sheet of the card layout. The widgets are created
// without their changing texts, and refreshBackupCards() finds them again by object name and uses
// them without a null check, so a name changed here has to be changed there as well.
QWidget* ControlPanelScreen::buildBackupCard(QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("backupCard"));
    card->setStyleSheet(QStringLiteral(
        "#backupCard { background: white; border: 1px solid #DDD; border-radius: 10px; }"));
    auto* column = new QVBoxLayout(card);
    auto* info = new QLabel(QStringLiteral("☁  ") + uiText("cp_backup_restore_info"), card);
    info->setWordWrap(true);
    column->addWidget(info);
    auto* line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    // The status line scrolls sideways when the card is narrow.
    auto* scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* statusRow = new QWidget(scroll);
    auto* status = new QHBoxLayout(statusRow);
    status->setContentsMargins(0, 0, 0, 0);
    auto* drive = new QLabel(statusRow);
    drive->setObjectName(QStringLiteral("driveStatus"));
    auto* sync = new QLabel(statusRow);
    sync->setObjectName(QStringLiteral("syncStatus"));
    status->addWidget(drive);
    status->addSpacing(24);
    status->addWidget(sync);
    status->addStretch(1);
    scroll->setWidget(statusRow);
    // The height is fixed from the row's size hint plus 16, so a hint of 18 gives 34. It is
    // measured while the labels are still empty, and with the vertical bar switched off the
    // content has to fit this one line.
    scroll->setFixedHeight(statusRow->sizeHint().height() + 16);
    column->addWidget(scroll);
    // Why the saves are not going up and what to do, on the card itself.
    auto* hold = new QLabel(card);
    hold->setObjectName(QStringLiteral("driveHold"));
    hold->setWordWrap(true);
    column->addWidget(hold);
    auto* takeOver = new QPushButton(card);
    takeOver->setObjectName(QStringLiteral("takeOverBackup"));
    connect(takeOver, &QPushButton::clicked, this, [this]() { state_->takeOverDriveBackup(); });
    column->addWidget(takeOver, 0, Qt::AlignLeft);
    auto* link = new QPushButton(card);
    link->setObjectName(QStringLiteral("linkGoogleAccount"));
    connect(link, &QPushButton::clicked, this, [this]() { state_->linkDriveAccount(); });
    column->addWidget(link, 0, Qt::AlignLeft);
    // Stored as a guarded pointer: the card belongs to its parent, and when the sheet closes and
    // deletes it the entry turns null instead of dangling.
    backupCards_.emplace_back(card);
    // Must follow the registration above, since only registered cards are refreshed. It gives the
    // new card its texts and button states before it is first shown.
    refreshBackupCards();
    return card;
}

// Reads the view once and applies it to each registered card that still exists, so all of them
// show the same moment. It is called for a new card and again on every changed().
void ControlPanelScreen::refreshBackupCards() {
    const BackupCardView v = state_->backupCard();
    const QString grey = AppColors::color(AppColors::mutedInk).name();
    const QString driveColour = v.driveGreen ? QStringLiteral("#2E7D32") : grey;
    // Three outcomes: no tone gives grey, success gives green, and the remaining tones share an
    // orange that readableOn() adapts to the white card.
    const QString syncColour =
        !v.syncTone ? grey
        : *v.syncTone == PanelTone::success
            ? QStringLiteral("#2E7D32")
            : AppColors::readableOn(QColor(0xEF, 0x6C, 0x00), Qt::white).name();
    for (const QPointer<QWidget>& card : backupCards_) {
        // A card whose sheet has been closed leaves a null entry behind, which is skipped.
        if (!card) continue;
        // The label shows rich text, so the texts are escaped; a value such as "A<B" would
        // otherwise be read as the start of a tag. The colour is filled in before the pieces are
        // joined, so a "%1" inside a translated label is not taken for a placeholder.
        card->findChild<QLabel*>(QStringLiteral("driveStatus"))
            ->setText(QStringLiteral("<span style='color:%1'>🔗 ").arg(driveColour) +
                      uiText("cp_drive_label").toHtmlEscaped() +
                      QStringLiteral("<b>%1</b></span>").arg(v.driveText.toHtmlEscaped()));
        card->findChild<QLabel*>(QStringLiteral("syncStatus"))
            ->setText(QStringLiteral("<span style='color:%1'>⟳ ").arg(syncColour) +
                      uiText("cp_syncing_label").toHtmlEscaped() +
                      QStringLiteral("<b>%1</b></span>").arg(v.syncText.toHtmlEscaped()));
        auto* link = card->findChild<QPushButton*>(QStringLiteral("linkGoogleAccount"));
        // While a link runs a ring stands for the icon and the button does not react.
        link->setText((v.linking ? QStringLiteral("◌  ") : QStringLiteral("🔗  ")) +
                      uiText("csetup_link_google_account"));
        // Disabled while a link is running, so that a second click cannot start another one
        // alongside it.
        link->setEnabled(!v.linking);
        link->setVisible(v.showLinkButton);
        auto* hold = card->findChild<QLabel*>(QStringLiteral("driveHold"));
        hold->setText(v.holdText);
        hold->setStyleSheet(QStringLiteral("color:%1").arg(
            AppColors::readableOn(QColor(0xEF6C00), QColor(Qt::white)).name()));
        // An empty hold text hides the label altogether, so it leaves no gap in the card.
        hold->setVisible(!v.holdText.isEmpty());
        auto* takeOver = card->findChild<QPushButton*>(QStringLiteral("takeOverBackup"));
        takeOver->setText((v.takingOver ? QStringLiteral("◌  ") : QStringLiteral("⇪  ")) + uiText("cp_drive_take_over"));
        // The same rule as for the link button: no second take-over from here while one is
        // running.
        takeOver->setEnabled(!v.takingOver);
        takeOver->setVisible(v.showTakeOverButton);
    }
}

// The single way from state to widgets, called by the state as well as by rebuild(). It reads
// everything anew instead of being told what changed, so calling it once too often does no harm
// beyond the redraw.
void ControlPanelScreen::changed() {
    if (list_) {
        std::vector<DesktopCompanyRow> rows;
        for (const CompanyRow& r : state_->rows())
            rows.push_back({r.value(QStringLiteral("id")), r.value(QStringLiteral("name")),
                            ControlPanelState::fySpanLabel(r), r.value(QStringLiteral("gstin"))});
        list_->setRows(std::move(rows));
        // The loading sign follows the state, so an empty list before loading is done is not shown
        // as a finished, empty result.
        list_->setLoading(!state_->loaded());
    }
    if (banner_) banner_->setText(state_->bannerText());
    const QString& progress = state_->progressLine();
    // Acts only if the text differs or the visibility does not fit it. An empty text on a hidden
    // line gives false == true, so nothing happens; a text on a hidden line gives false == false,
    // so the line is shown. This spares needless repaints on frequent calls.
    if (progressLine_->text() != progress || progressLine_->isVisible() == progress.isEmpty()) {
        progressLine_->setText(progress);
        progressLine_->setVisible(!progress.isEmpty());
        // The books may be prepared inside one long step: drawn now, not after it.
        if (progressLine_->isVisible()) progressLine_->repaint();
    }
    refreshBackupCards();
}

void ControlPanelScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The texts are put into the widgets while building, so the page is built again to pick up the
    // new language. The state stays, and with it the loaded rows.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

void ControlPanelScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Only a screen with another one beneath it goes back on Esc. At depth 1, or without a
        // navigator, the key takes the usual Qt route to the parent.
        if (NavigatorStack* nav = NavigatorStack::of(this); nav && nav->depth() > 1) {
            nav->maybePop();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// ---- the card layout's dialogs ------------------------------------------------------------

void ControlPanelScreen::showCompanyChooser(const char* objectName, const QString& title, bool red,
                                            const std::function<void(const QString&)>& pick) {
    // The shared list of companies for editing and deleting in the card layout; red chooses the
    // look of the deletion. It returns as soon as the dialog is open, and the choice arrives later
    // through pick.
    auto* d = new QDialog(this);
    d->setObjectName(QString::fromLatin1(objectName));
    d->setWindowTitle(title);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setMinimumWidth(420);
    auto* column = new QVBoxLayout(d);
    auto* heading = new QLabel(title, d);
    heading->setStyleSheet(
        red ? QStringLiteral("font-size: 16px; font-weight: 600; color: #C62828;")
            : QStringLiteral("font-size: 16px; font-weight: 600;"));
    column->addWidget(heading);
    auto* enter = new EnterClicks(d);
    for (const CompanyRow& r : state_->rows()) {
        const QString id = r.value(QStringLiteral("id"));
        const bool active = id == state_->activeCompanyId();
        QString text = (red ? QStringLiteral("🗑  ") : QStringLiteral("✎  ")) +
                       r.value(QStringLiteral("name")) + QStringLiteral("\nID: ") + id +
                       QLatin1Char(' ') + (active ? uiText("cp_active_tag") : QString());
        auto* b = new QPushButton(text, d);
        b->setObjectName(QStringLiteral("pick_") + id);
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
        b->installEventFilter(enter);
        // The lambda outlives this call, so it copies pick, which came in as a reference. The
        // chooser closes before pick runs, so that a dialog opened by pick does not sit on top of
        // it; WA_DeleteOnClose deletes d through the event loop, which leaves the lambda valid
        // until it returns.
        connect(b, &QPushButton::clicked, d, [d, id, pick]() {
            d->accept();
            pick(id);
        });
        column->addWidget(b);
    }
    auto* close = new QPushButton(uiText("close"), d);
    connect(close, &QPushButton::clicked, d, &QDialog::reject);
    column->addWidget(close, 0, Qt::AlignRight);
    // open() makes the dialog window modal without a nested event loop, so control goes back at
    // once. That is why the handlers above own copies of what they need and no local is used by
    // reference.
    d->open();
}

void ControlPanelScreen::onEditCompany() {
    // With nothing to list, a notice takes the place of an empty chooser; the delete and select
    // cards follow the same rule.
    if (state_->rows().empty()) {
        notice(uiText("cp_no_company_to_edit"), PanelTone::warning);
        return;
    }
    showCompanyChooser("editChooser", uiText("cp_select_company_edit_title"), false,
                       [this](const QString& id) { state_->editFromList(id); });
}

void ControlPanelScreen::onDeleteCompany() {
    if (state_->rows().empty()) {
        notice(uiText("cp_no_company_to_delete"), PanelTone::warning);
        return;
    }
    showCompanyChooser("deleteChooser", uiText("cp_select_company_delete_title"), true,
                       [this](const QString& id) {
                           // The rows may have changed while the chooser was open, so the id is
                           // looked up again and a company that has gone is ignored.
                           if (auto row = state_->row(id)) state_->confirmDeleteOf(*row);
                       });
}

void ControlPanelScreen::onSelectCompany() {
    if (state_->rows().empty()) {
        notice(uiText("cp_add_company_first"), PanelTone::warning);
        return;
    }
    showSelectCompanyDialog();
}

void ControlPanelScreen::showSelectCompanyDialog() {
    // One card per company, with several ways to open it: the shown year, an older year from the
    // menu or the next year. All of them lead through pickFY; only the close action for a year
    // goes a way of its own.
    auto* d = new QDialog(this);
    d->setObjectName(QStringLiteral("selectCompanyDialog"));
    d->setWindowTitle(uiText("cp_select_company_title"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setMinimumWidth(480);
    auto* column = new QVBoxLayout(d);
    auto* heading = new QLabel(uiText("cp_select_company_title"), d);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    column->addWidget(heading);
    QPointer<QDialog> guard(d);
    // A closed dialog may exist a little longer until its deferred deletion, so visibility is
    // tested as well as existence. Together they let the state ask, after a wait, whether the user
    // still has the dialog open.
    auto alive = [guard]() { return !guard.isNull() && guard->isVisible(); };
    auto dismiss = [guard]() {
        if (guard) guard->accept();
    };
    // A choice does not close the dialog by itself. The state receives alive and dismiss along
    // with the choice and so decides when to close it, which lets the dialog stay up while the
    // opening is in progress.
    auto pickFY = [this, alive, dismiss](const QString& id, const QString& name, int year) {
        state_->openCompany(id, name, year, alive, dismiss);
    };
    for (const CompanyCard& c : state_->cards()) {
        auto* card = new QFrame(d);
        card->setObjectName(QStringLiteral("card_") + c.id);
        // The rule is bound to this card's object name so that the border does not spread to the
        // labels inside: id "c1" gives the name "card_c1" and the selector "#card_c1". The id
        // enters the selector as it stands, so it must consist of characters that a style sheet
        // name allows.
        card->setStyleSheet(
            c.active
                ? QStringLiteral("#card_%1 { background: #E8F5E9; border: 2px solid #2E7D32; "
                                 "border-radius: 8px; }")
                      .arg(c.id)
                : QStringLiteral(
                      "#card_%1 { background: white; border: 1px solid #CCC; border-radius: 8px; }")
                      .arg(c.id));
        auto* rows = new QVBoxLayout(card);
        auto* top = new QHBoxLayout;
        auto* badge = new QLabel(c.badge, card);
        badge->setObjectName(QStringLiteral("badge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(40, 40);
        badge->setStyleSheet(
            QStringLiteral("border-radius: 20px; color: white; font-weight: 700; background: %1;")
                .arg(AppColors::groundUnderWhite(QColor(c.active ? 0x2E7D32 : 0x9E9E9E)).name()));
        top->addWidget(badge);
        auto* text =
            new QLabel(AppStrings::template_(QStringLiteral("cp_company_name_label_template"),
                                             {{QStringLiteral("name"), c.name}}) +
                           QStringLiteral("\n") + c.gstLine,
                       card);
        text->setObjectName(QStringLiteral("nameAndGst"));
        top->addWidget(text, 1);
        if (c.active) top->addWidget(new QLabel(QStringLiteral("✔"), card));
        auto* chip = new QPushButton(ControlPanelState::fyLabel(c.year), card);
        chip->setObjectName(QStringLiteral("chip"));
        // The click comes after this loop has ended, so the handlers take copies instead of
        // referring to c.
        const QString id = c.id;
        const QString name = c.name;
        const int year = c.year;
        connect(chip, &QPushButton::clicked, d,
                [pickFY, id, name, year]() { pickFY(id, name, year); });
        top->addWidget(chip);
        // Without other years there is no menu, and the button is left out instead of opening an
        // empty one.
        if (!c.otherYears.empty()) {
            auto* history = new QToolButton(card);
            history->setText(QStringLiteral("🕘"));
            history->setToolTip(uiText("cp_switch_older_fy"));
            history->setPopupMode(QToolButton::InstantPopup);
            auto* menu = new QMenu(history);
            for (int y : c.otherYears)
                menu->addAction(ControlPanelState::fyLabel(y), d,
                                [pickFY, id, name, y]() { pickFY(id, name, y); });
            history->setMenu(menu);
            top->addWidget(history);
        }
        rows->addLayout(top);
        // Present only when the state offers a following year. The text names the year that is
        // ending, c.year, while the button names and opens the one in switchTo.
        if (c.switchTo) {
            auto* soon = new QHBoxLayout;
            soon->addWidget(
                new QLabel(AppStrings::template_(
                               QStringLiteral("cp_fy_ending_soon_template"),
                               {{QStringLiteral("range"), ControlPanelState::fyLabel(c.year)}}),
                           card),
                1);
            auto* sw = new QPushButton(
                AppStrings::template_(
                    QStringLiteral("cp_switch_new_fy_template"),
                    {{QStringLiteral("range"), ControlPanelState::fyLabel(*c.switchTo)}}),
                card);
            const int next = *c.switchTo;
            connect(sw, &QPushButton::clicked, d,
                    [pickFY, id, name, next]() { pickFY(id, name, next); });
            soon->addWidget(sw);
            rows->addLayout(soon);
        }
        // One warning line per year, so a company with two such years gets two lines, each with
        // its own button bound to its own y.
        for (int y : c.neverClosed) {
            auto* line = new QHBoxLayout;
            auto* warn =
                new QLabel(QStringLiteral("⚠ ") +
                               AppStrings::template_(
                                   QStringLiteral("cp_fy_never_closed_template"),
                                   {{QStringLiteral("range"), ControlPanelState::fyLabel(y)}}),
                           card);
            warn->setStyleSheet(QStringLiteral("color: %1;").arg(
                AppColors::readableOn(QColor(0xE65100), QColor(Qt::white)).name()));
            auto* closeNow = new QPushButton(uiText("cp_close_now"), card);
            // Unlike the year buttons this passes neither alive nor dismiss, so the state is given
            // no means here of closing this dialog.
            connect(closeNow, &QPushButton::clicked, d,
                    [this, id, y]() { state_->closeFYNow(id, y); });
            line->addWidget(warn, 1);
            line->addWidget(closeNow);
            rows->addLayout(line);
        }
        column->addWidget(card);
    }
    auto* close = new QPushButton(uiText("close"), d);
    connect(close, &QPushButton::clicked, d, &QDialog::reject);
    column->addWidget(close, 0, Qt::AlignRight);
    d->open();
}

// Each opening builds a new card, which registers itself for refreshes; closing the sheet deletes
// it together with the dialog.
void ControlPanelScreen::showBackupSheet() {
    auto* d = new QDialog(this);
    d->setObjectName(QStringLiteral("backupSheet"));
    d->setWindowTitle(uiText("cp_backup_restore_title"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setMinimumWidth(520);
    auto* column = new QVBoxLayout(d);
    auto* handle = new QFrame(d);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* title = new QLabel(uiText("cp_backup_restore_title"), d);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    column->addWidget(title);
    column->addWidget(buildBackupCard(d));
    d->open();
}

// ---- ControlPanelHost ---------------------------------------------------------------------

bool ControlPanelScreen::isMounted() const {
    return true;  // the state is detached when the screen goes
}

void ControlPanelScreen::notice(const QString& text, PanelTone tone) {
    // Success and error map to their own tones, and whatever remains becomes a warning.
    const NoticeBar::Tone bar = tone == PanelTone::success ? NoticeBar::Tone::success
                                : tone == PanelTone::error ? NoticeBar::Tone::error
                                                           : NoticeBar::Tone::warning;
    NoticeBar::of(this)->post(text, bar);
}

QCoro::Task<bool> ControlPanelScreen::confirmUser(QString companyId, QString reason) {
    // books_ is kept as a member for this call, because the constructor moves the sources into the
    // state. The task can only be moved, not copied, hence the std::move when the named local is
    // awaited.
    QCoro::Task<bool> check = CompanySecurityService::confirm(*books_, this, companyId, reason);
    co_return co_await std::move(check);
}

QCoro::Task<> ControlPanelScreen::showChangeReport(std::shared_ptr<SqliteDatabase> db,
                                                   QString companyId, int startYear) {
    // db and companyId are parameters by value, so they live in the coroutine's frame and the
    // database stays open at least until the dialog is finished with.
    co_await ClosedYearChangesDialog::checkAndShow(this, db, companyId, startYear, true);
}

QCoro::Task<> ControlPanelScreen::showClosingSummary(FyClosingResult result) {
    // A local of the coroutine, so it remains valid throughout the wait on the next line and is
    // gone once the summary has been dealt with.
    QtVoucherDialogs dialogs(this);
    co_await VoucherLockHelper::showClosingSummaryDialog(dialogs, result);
}

QCoro::Task<std::optional<FyAnswer>> ControlPanelScreen::chooseOpenYear(QString name,
                                                                        OpenFyChoice choice) {
    co_return co_await ControlPanelDialogs::chooseOpenYear(this, name, choice);
}

std::shared_ptr<PanelShellLink> ControlPanelScreen::shell() {
    // Looked up on each call instead of stored. No shell gives nullptr, which the caller has to
    // expect; otherwise it gets a new link that notices by itself when the shell goes.
    HomeShellLink* shell = HomeShellLink::of(this);
    if (!shell) return nullptr;
    return std::make_shared<ShellLink>(shell);
}

void ControlPanelScreen::pushWelcome() {
    if (NavigatorStack* nav = NavigatorStack::of(this)) nav->pushNamed(QStringLiteral("/welcome"));
}

QCoro::Task<> ControlPanelScreen::openSetup(QString companyId) {
    NavigatorStack* nav = NavigatorStack::of(this);
    // Without a navigator the task ends at once, and the caller cannot tell this from a setup that
    // was opened and left.
    if (!nav) co_return;
    // route and argument are locals in the coroutine's frame, so they stay valid for as long as
    // the wait lasts.
    const QString route = QStringLiteral("/setup");
    const QVariant argument = companyId;
    co_await nav->pushNamedAndWait(route, argument);
}

QCoro::Task<std::optional<DeleteKind>> ControlPanelScreen::askDeleteKind(QString name) {
    co_return co_await ControlPanelDialogs::askDeleteKind(this, name);
}

QCoro::Task<> ControlPanelScreen::showConfirmDelete(QString companyId, QString name) {
    // The dialog keeps the deletion function for as long as it is up. A weak reference prevents
    // that function from keeping the state alive after the screen has gone.
    std::weak_ptr<ControlPanelState> weak = state_;
    auto deletion = [weak, companyId, name](std::function<bool()> alive,
                                            std::function<void()> dismiss) -> QCoro::Task<bool> {
        // From here the strong reference holds the state until runDeletion() has finished, even if
        // the screen is destroyed meanwhile. If the state had already gone, nothing is deleted and
        // the answer is false.
        auto st = weak.lock();
        if (!st) co_return false;
        co_return co_await st->runDeletion(companyId, name, alive, dismiss);
    };
    co_await ControlPanelDialogs::confirmDelete(this, name, deletion);
}

QCoro::Task<bool> ControlPanelScreen::askDeleteFromThisComputer(bool shared) {
    co_return co_await ControlPanelDialogs::askDeleteFromThisComputer(this, shared);
}

QCoro::Task<std::optional<int>> ControlPanelScreen::askSingleYear(SingleYearQuestion question) {
    co_return co_await ControlPanelDialogs::askSingleYear(this, question);
}

QCoro::Task<> ControlPanelScreen::showMessage(QString text) {
    // The title is fixed to the text for deleting a single year, so a message on another subject
    // needs a host method of its own, as showLinkFailed() has.
    const QString title = uiText("cp_delete_single_fy");
    co_await ControlPanelDialogs::showText(this, title, text);
}

QCoro::Task<> ControlPanelScreen::showLinkFailed(QString reason) {
    const QString title = uiText("csetup_google_signin_failed");
    // The last argument asks for the red variant, which showMessage() leaves at its default of
    // false.
    co_await ControlPanelDialogs::showText(this, title, reason, true);
}

}  // namespace orvanta
