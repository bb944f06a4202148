/*
 * Builds the profile page as a column of section headings and cards and turns each click into a
 * call on ProfileState or on a service it holds. Widgets are made once without texts; retranslate
 * fills those in, at the end of construction and again at each language change. Settings flow one
 * way: a click changes the state, then the switch is set from what the state now holds. The
 * language and logout actions are coroutines that open a modal dialog and wait for it to finish.
 * Logout closes the company first, then clears the session, and last resets the outermost
 * navigator to the control panel.
 */
#include "screens/company/profile_screen.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/home_shell_link.h"
#include "navigation/navigator_stack.h"
#include "services/prefs/app_language_store.h"
#include "theme/app_colors.h"
#include "theme/control_styles.h"
#include "widgets/bars/brand_footer.h"

namespace orvanta {

namespace {

// The card's texts live in labels named "title", "subtitle" and "trailing".
void setCardTexts(QPushButton* card, const QString& title, const QString& subtitle,
                  const QString& trailing = QString()) {
    // Title and subtitle are used without a null check, so the card must come from
    // _buildActionCard.
    card->findChild<QLabel*>(QStringLiteral("title"))->setText(title);
    card->findChild<QLabel*>(QStringLiteral("subtitle"))->setText(subtitle);
    // An absent label is normal here: the saver card has had its own replaced by a switch. An
    // empty text leaves the label alone, which keeps the "›" the constructor gave the security and
    // API cards.
    if (auto* end = card->findChild<QLabel*>(QStringLiteral("trailing"));
        end && !trailing.isEmpty())
        end->setText(trailing);
    card->setAccessibleName(title);
}

// The outermost stack of pages around `widget`: the window's root navigator.
NavigatorStack* rootNavigator(QWidget* widget) {
    NavigatorStack* found = nullptr;
    // The walk goes on after a match, so the last one found wins: for a page in a stack that
    // itself sits in another stack, the outer one is returned. The result is null when no ancestor
    // is a NavigatorStack.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* nav = qobject_cast<NavigatorStack*>(w)) found = nav;
    return found;
}

}  // namespace

ProfileScreen::ProfileScreen(const DesktopSources& sources, QWidget* parent)
    : ProfileScreen(ProfileServices::defaults(sources), parent) {}

// A caller that sets closeCompany keeps its own function; otherwise one is put in that looks for a
// home shell around this page and falls back to closeOutsideShell. The lookup happens when the
// company is closed, not here, because the page may not yet have its final parent during
// construction.
ProfileScreen::ProfileScreen(ProfileServices services, QWidget* parent)
    : QWidget(parent), state_([&] {
          if (!services.closeCompany)
              services.closeCompany = [this]() -> QCoro::Task<> {
                  // By the time this runs the constructor's parameter has been moved from, so the
                  // fallback is read through state_.
                  if (HomeShellLink* shell = HomeShellLink::of(this))
                      co_await shell->closeCompany();
                  else if (state_.services().closeOutsideShell)
                      state_.services().closeOutsideShell();
              };
          return std::move(services);
      }()) {
    setObjectName(QStringLiteral("profileScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("pf_title"), AppScreen::welcome, AppBar::Leading::logo, this);
    root->addWidget(bar_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    // The section and card builders append to this layout and take their parent from it, so it
    // must exist, installed on the body, before the first of them is called.
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(20, 16, 20, 16);
    column_->setSpacing(10);
    scroll->setWidget(body);
    root->addWidget(scroll, 1);
    root->addWidget(new BrandFooter(state_.services().maker, this));

    // The build order is the order on screen, since each builder adds its widget at the end of the
    // column.
    languageHeading_ = _buildSectionTitle();
    languageCard_ = _buildActionCard("languageCard", "#00796B", QStringLiteral("Aअ"));
    securityHeading_ = _buildSectionTitle();
    securityCard_ = _buildActionCard("securityCard", "#303F9F", QStringLiteral("⛨"));
    saverCard_ = _buildActionCard("saverCard", "#303F9F", QStringLiteral("▣"));
    aiHeading_ = _buildSectionTitle();
    apiCard_ = _buildActionCard("apiCard", "#FF8F00", QStringLiteral("⚙"));

    // The saver card ends with its switch instead of a text.
    auto* trailing = saverCard_->findChild<QLabel*>(QStringLiteral("trailing"));
    saverSwitch_ = new QCheckBox(saverCard_);
    saverSwitch_->setObjectName(QStringLiteral("saverSwitch"));
    // The switch takes no keyboard focus: the card around it does, and pressing the card toggles
    // the same setting, so the pair is one tab stop.
    saverSwitch_->setFocusPolicy(Qt::NoFocus);
    // The layout hands back the label's item, which is ours to delete.
    delete saverCard_->layout()->replaceWidget(trailing, saverSwitch_);
    // Replacing the label in the layout leaves it a child of the card. Deleting it keeps it from
    // showing there unplaced and makes later searches for "trailing" on this card find nothing.
    delete trailing;
    for (auto* card : {securityCard_, apiCard_})
        card->findChild<QLabel*>(QStringLiteral("trailing"))->setText(QStringLiteral("›"));

    logout_ = new QPushButton(body);
    logout_->setObjectName(QStringLiteral("logoutButton"));
    logout_->setAutoDefault(true);
    logout_->setMinimumHeight(44);
    // Focused, it turns red with white text: a light tint would be too faint a change on white.
    logout_->setStyleSheet(QStringLiteral(
        "QPushButton { color: #C62828; border: 1.5px solid #C62828; border-radius: 8px; "
        "background: white; font-weight: bold; } "
        "QPushButton:focus { background: #C62828; color: white; }"));
    column_->addSpacing(12);
    column_->addWidget(logout_);
    column_->addStretch(1);

    // A QCoro task starts at once and runs on when the returned object is dropped, so these slots
    // can ignore it.
    connect(languageCard_, &QPushButton::clicked, this, [this] { _pickLanguage(); });
    connect(securityCard_, &QPushButton::clicked, this, [this] { _changeSecurityPassword(); });
    // The card asks for the opposite of the stored state, while the switch below passes the value
    // it has already flipped to.
    connect(saverCard_, &QPushButton::clicked, this,
            [this] { _toggleScreenSaver(!state_.screenSaverOn()); });
    // The signal is clicked, not toggled: setChecked does not emit clicked, so setting the switch
    // from code cannot start another write.
    connect(saverSwitch_, &QCheckBox::clicked, this, [this](bool on) { _toggleScreenSaver(on); });
    connect(apiCard_, &QPushButton::clicked, this, [this] {
        // The route table hands the key page the program's preferences.
        if (auto* nav = NavigatorStack::of(this)) nav->pushNamed(QStringLiteral("/api_config"));
    });
    connect(logout_, &QPushButton::clicked, this, [this] { _confirmLogout(); });
    // With this page as context object, the connection to the longer-lived notifier ends when the
    // page is destroyed.
    connect(&AppLanguageNotifier::instance(), &AppLanguageNotifier::changed, this,
            [this] { retranslate(); });

    // The stored switch value is read before the page is first shown, so it does not appear in one
    // position and then jump.
    _loadProfileData();
    retranslate();
}

QLabel* ProfileScreen::_buildSectionTitle() {
    auto* l = new QLabel(column_->parentWidget());
    l->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: 15px; color: #37474F; "
                       "margin-top: 8px;"));
    column_->addWidget(l);
    return l;
}

// The whole card is one push button with labels laid out inside it, which gives it click, keyboard
// and focus behaviour for free. Callers reach the labels later by object name, so the names
// "title", "subtitle" and "trailing" must stay unique within a card.
QPushButton* ProfileScreen::_buildActionCard(const char* objectName, const char* colour,
                                             const QString& glyph) {
    auto* card = new QPushButton(column_->parentWidget());
    card->setObjectName(QString::fromLatin1(objectName));
    card->setAutoDefault(true);
    card->setMinimumHeight(68);
    // The focus is a ring: the card's texts and sign keep the ground they are chosen for.
    const QColor ground(0xF5, 0xF5, 0xF5);
    // The unfocused border has the ground's colour and the same 2px width as the focus ring, so
    // gaining focus changes a colour and moves nothing.
    card->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %3; border: 2px solid %1; "
                       "border-radius: 10px; text-align: left; } "
                       "QPushButton:focus { background: %1; border-color: %2; }")
            .arg(ground.name(), AppColors::color(AppColors::focusRing).name(),
                 AppColors::readableOn(QColor(0x21, 0x21, 0x21), ground).name()));
    auto* h = new QHBoxLayout(card);
    h->setContentsMargins(14, 8, 14, 8);
    auto* icon = new QLabel(glyph, card);
    // Room for the tallest sign's line (a symbol face's line is taller than its glyph).
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    // The given colour is a wish: readableOn decides what is drawn, with the card's ground as the
    // background to be read against.
    icon->setStyleSheet(
        QStringLiteral("color: %1; font-size: 22px;")
            .arg(AppColors::readableOn(QColor(QLatin1String(colour)), ground).name()));
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(card);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    auto* subtitle = new QLabel(card);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(control_styles::mutedText(QStringLiteral("font-size: 12px;")));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    auto* trailing = new QLabel(card);
    trailing->setObjectName(QStringLiteral("trailing"));
    trailing->setStyleSheet(
        QStringLiteral("font-weight: bold; color: %1; font-size: 14px;")
            .arg(AppColors::readableOn(QColor(0x00, 0x79, 0x6B), ground).name()));
    h->addWidget(icon);
    h->addLayout(texts, 1);
    h->addWidget(trailing);
    // Without this the labels would be the widgets under the mouse; passing the events through
    // lets a press anywhere on the card reach the button.
    for (auto* l : card->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    column_->addWidget(card);
    return card;
}

void ProfileScreen::_loadProfileData() {
    state_.load();
    // If the read failed, the state still holds its earlier value, and that is what the switch
    // shows.
    saverSwitch_->setChecked(state_.screenSaverOn());
}

// Safe to repeat, since it only sets texts. It needs every heading and card in place, so the
// constructor calls it last; a new card with translated text needs a line here too.
void ProfileScreen::retranslate() {
    languageHeading_->setText(uiText("pf_language_section"));
    securityHeading_->setText(uiText("pf_security_section"));
    aiHeading_->setText(uiText("pf_ai_config_section"));
    setCardTexts(languageCard_, uiText("pf_change_language_title"), uiText("pf_change_language_subtitle"),
                 ProfileState::languageName(AppLanguageNotifier::instance().value()));
    setCardTexts(securityCard_, uiText("pf_security_password_title"),
                 uiText("pf_security_password_subtitle"));
    setCardTexts(saverCard_, uiText("ssaver_title"), uiText("ssaver_subtitle"));
    setCardTexts(apiCard_, uiText("pf_change_api_key_title"), uiText("pf_change_api_key_subtitle"));
    logout_->setText(QStringLiteral("↪  ") + uiText("logout"));
}

void ProfileScreen::changeEvent(QEvent* event) {
    // Runs beside the notifier's signal, so a language change that reaches the page as a Qt event
    // refreshes the texts as well.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Shows the languages in a modal dialog and stores the picked one. The texts on this page are not
// touched here; they follow through retranslate.
QCoro::Task<> ProfileScreen::_pickLanguage() {
    QPointer<ProfileScreen> self(this);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("languageDialog"));
    dialog->setWindowTitle(uiText("pf_change_language_title"));
    auto* v = new QVBoxLayout(dialog);
    auto* heading = new QLabel(uiText("pf_change_language_title"), dialog);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    v->addWidget(heading);
    auto* choices = new QListWidget(dialog);
    choices->setObjectName(QStringLiteral("languageChoices"));
    // The row number stands for the language both ways: the current enum value selects the row,
    // and the chosen row indexes this array. Its order must therefore match the enum's values, and
    // a fourth language also means raising the limit of 2 checked below.
    const AppLanguage languages[] = {AppLanguage::english, AppLanguage::hindi,
                                     AppLanguage::punjabi};
    for (AppLanguage l : languages) choices->addItem(ProfileState::languageName(l));
    choices->setCurrentRow(static_cast<int>(AppLanguageNotifier::instance().value()));
    v->addWidget(choices);
    // Enter on a row chooses it; Esc closes the dialog without a choice.
    connect(choices, &QListWidget::itemActivated, dialog, [dialog] { dialog->accept(); });
    // On many platforms activation takes a double click or Enter; this makes a single click
    // enough.
    connect(choices, &QListWidget::itemClicked, dialog, [dialog] { dialog->accept(); });
    dialog->setModal(true);
    dialog->open();
    choices->setFocus();
    // open() returns at once, so the coroutine is suspended here, without a nested event loop,
    // until the dialog is accepted or rejected.
    const int result = co_await qCoro(dialog, &QDialog::finished);
    const int row = choices->currentRow();
    dialog->deleteLater();
    // Row -1 means that no row is current.
    if (!self || result != QDialog::Accepted || row < 0 || row > 2) co_return;
    AppLanguageStore::set(languages[row]);
}

QCoro::Task<> ProfileScreen::_changeSecurityPassword() {
    // The id is read at each click, so the dialog is for the company open now, not the one open
    // when the page was built.
    const QString companyId = ProfileState::securityCompanyId();
    if (companyId.isEmpty() || !state_.services().changeSecurity) co_return;
    co_await state_.services().changeSecurity(this, companyId);
}

void ProfileScreen::_toggleScreenSaver(bool on) {
    state_.setScreenSaver(on);
    // After a failed write the state keeps its old value, and this puts back a switch the user's
    // click has already flipped.
    saverSwitch_->setChecked(state_.screenSaverOn());
}

QCoro::Task<> ProfileScreen::_confirmLogout() {
    QPointer<ProfileScreen> self(this);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("logoutDialog"));
    dialog->setWindowTitle(uiText("pf_logout_confirm_title"));
    auto* v = new QVBoxLayout(dialog);
    auto* title = new QLabel(uiText("pf_logout_confirm_title"), dialog);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    v->addWidget(title);
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(uiText("cancel"), dialog);
    cancel->setObjectName(QStringLiteral("logoutCancel"));
    auto* confirm = new QPushButton(uiText("logout"), dialog);
    confirm->setObjectName(QStringLiteral("logoutConfirm"));
    confirm->setStyleSheet(
        QStringLiteral("QPushButton { background: #C62828; color: white; padding: 6px 14px; "
                       "border-radius: 6px; }"));
    // Cancel is both the default button and the focused one, so a stray Enter does not log out.
    cancel->setDefault(true);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(confirm);
    v->addLayout(row);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->setModal(true);
    dialog->open();
    cancel->setFocus();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    dialog->deleteLater();
    if (!self || result != QDialog::Accepted) co_return;

    // The root is found before the company closes: closing may take this page off its stack.
    QPointer<NavigatorStack> root = rootNavigator(this);
    // The page may be gone after this await, so what follows uses the local pointer and no member.
    co_await state_.logout();
    if (!root) co_return;
    // Popping down to the first page and then replacing that one leaves the control panel as the
    // only page, with nothing from the closed company to go back to.
    root->popToFirst();
    root->pushReplacementNamed(QStringLiteral("/control_panel"));
}

}  // namespace orvanta
