/*
 * Lays out one button per e-service in a scrolling column and keeps each button's look in step
 * with the state object. The constructor makes every card and pencil once; after that the state's
 * changed signal leads to rebuild, which only shows, hides and places them. A tap runs a coroutine
 * that opens the service or the login editor and then rereads the saved logins, which feeds the
 * same signal again. Keys and resizes of the buttons reach the screen through an event filter, so
 * focus moves and pencil positions are handled in one place.
 */
#include "screens/eservices/e_services_screen.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "screens/eservices/e_service_actions.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/icons/line_icon.h"

namespace orvanta {

namespace {

struct EServiceCardColours {
    const char* background;
    const char* text;
};

// The switch has no default, so a type added without colours falls through to the dark pair below.
EServiceCardColours eServiceColoursOf(EServiceType type) {
    switch (type) {
        case EServiceType::gst:
            return {"#e3f2fd", "#0d47a1"};
        case EServiceType::eWayBill:
            return {"#e8f5e9", "#1b5e20"};
        case EServiceType::eFiling:
            return {"#fff3e0", "#a33200"};
        case EServiceType::tdsEFiling:
            return {"#f3e5f5", "#4a148c"};
        case EServiceType::traces:
            return {"#fce4ec", "#880e4f"};
        case EServiceType::computation:
            break;
    }
    return {"#263238", "#ffffff"};  // the computation card alone is dark
}

QString eServiceCardTextKey(EServiceType type) {
    return type == EServiceType::computation ? QStringLiteral("eservice_computation_card")
                                             : titleKey(type);
}

}  // namespace

// The members are initialised in declaration order, so companyId_ copies the identifier before
// state_ takes it by move. The screen keeps the identifier as given, perhaps empty, while state_
// turns an empty one into its effective form.
EServicesScreen::EServicesScreen(ItemBillSources sources, const MakerContact& maker,
                                 QString companyId, QWidget* parent, EServiceLoginStore store)
    : QWidget(parent),
      sources_(std::move(sources)),
      companyId_(companyId),
      state_(std::move(companyId), std::move(store)) {
    setObjectName(QStringLiteral("eServicesScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("eservice_title"), AppScreen::welcome, AppBar::Leading::logo,
                      this);
    root->addWidget(bar_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* holder = new QWidget(scroll);
    list_ = new QVBoxLayout(holder);
    list_->setContentsMargins(24, 16, 24, 16);
    list_->setSpacing(12);
    scroll->setWidget(holder);
    root->addWidget(scroll, 1);
    root->addWidget(new BrandFooter(maker, this));

    for (const EServiceCardConfig& config : eServiceCards()) {
        const EServiceType type = config.type;
        const EServiceCardColours colours = eServiceColoursOf(type);
        auto* card = new QPushButton(holder);
        card->setObjectName(QStringLiteral("eServiceCard_") + serviceType(type));
        card->setMinimumHeight(72);
        card->setFocusPolicy(Qt::StrongFocus);
        card->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                           " border-radius: 10px; font-weight: bold; font-size: "
                                           "16px; } QPushButton:focus { border: 2px solid #ff9800; }")
                                .arg(QLatin1String(colours.background),
                                     QLatin1String(colours.text)));
        card->installEventFilter(this);
        connect(card, &QPushButton::clicked, this, [this, type]() { _onCardTap(type); });
        cards_[type] = card;
        list_->addWidget(card);
        // The computation has no login to edit, so pencils_ holds no entry for it; the tab-order
        // loop checks for that.
        if (type == EServiceType::computation) continue;
        // The card is the pencil's parent: the pencil hides with it, is placed in its coordinates,
        // and lets the key handler find the card from the pencil.
        auto* pencil = new QToolButton(card);
        pencil->setObjectName(QStringLiteral("eServicePencil_") + serviceType(type));
        pencil->setFocusPolicy(Qt::StrongFocus);
        pencil->setFixedSize(28, 28);
        pencil->setText(QStringLiteral("✎"));
        pencil->setStyleSheet(QStringLiteral("QToolButton { background: white; border-radius: 14px;"
                                             " color: #424242; } QToolButton:focus { border: 2px "
                                             "solid #ff9800; }"));
        pencil->installEventFilter(this);
        pencil->hide();
        connect(pencil, &QToolButton::clicked, this, [this, type]() { _onEditTap(type); });
        pencils_[type] = pencil;
    }
    // Tab: each card, then its pencil when it shows.
    QWidget* previous = nullptr;
    // Hidden buttons are chained too. Qt passes over them when Tab is pressed, so the order stays
    // right when cards or pencils appear later.
    for (const EServiceCardConfig& config : eServiceCards()) {
        QWidget* c = cards_[config.type];
        if (previous) setTabOrder(previous, c);
        previous = c;
        if (pencils_.count(config.type)) {
            setTabOrder(c, pencils_[config.type]);
            previous = pencils_[config.type];
        }
    }
    list_->addStretch(1);
    // Connected before the first refresh, so that no answer from the store goes unseen.
    connect(&state_, &EServicesState::changed, this, &EServicesScreen::rebuild);
    retranslate();
    rebuild();
    // Not awaited: the task runs on by itself and the pencils appear as answers arrive.
    state_.refreshSavedStatus();
}

// Ending the state's lifeline makes a refresh that is still waiting stop before it touches
// destroyed members.
EServicesScreen::~EServicesScreen() {
    state_.close();
}

// Asks isHidden rather than isVisible, so a card counts as shown even before its window is on
// screen.
QPushButton* EServicesScreen::card(EServiceType type) const {
    const auto it = cards_.find(type);
    return it != cards_.end() && !it->second->isHidden() ? it->second : nullptr;
}

// The card is checked as well, because a stored login keeps its pencil's own flag set while
// applicability hides the card.
QToolButton* EServicesScreen::pencil(EServiceType type) const {
    const auto it = pencils_.find(type);
    return it != pencils_.end() && !it->second->isHidden() && card(type) ? it->second : nullptr;
}

void EServicesScreen::rebuild() {
    const std::vector<EServiceType> visible = state_.visibleCards();
    for (auto& [type, card] : cards_) {
        const bool show = std::find(visible.begin(), visible.end(), type) != visible.end();
        card->setVisible(show);
    }
    refreshPencils();
}

void EServicesScreen::refreshPencils() {
    for (auto& [type, pencil] : pencils_) {
        pencil->setVisible(state_.showsPencil(type));
        // The pencil is in no layout, so it is placed by hand 6 pixels from the top right corner:
        // on a card 400 wide it goes to x = 400 - 28 - 6 = 366. This must be repeated whenever the
        // card's width changes.
        pencil->move(cards_[type]->width() - pencil->width() - 6, 6);
    }
}

void EServicesScreen::retranslate() {
    // A single & in a button's text marks a shortcut letter and is not drawn; doubling it shows
    // the character itself.
    for (auto& [type, card] : cards_) card->setText(AppStrings::of(eServiceCardTextKey(type)).replace(QLatin1Char('&'), QStringLiteral("&&")));
    for (auto& [type, pencil] : pencils_)
        pencil->setToolTip(AppStrings::of(QStringLiteral("eservice_edit_credentials_tooltip")));
}

void EServicesScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

QCoro::Task<> EServicesScreen::_onCardTap(EServiceType type) {
    // The screen may be destroyed while the service is open; the guarded pointer is tested before
    // any member is used again.
    QPointer<EServicesScreen> self(this);
    QCoro::Task<> opening = openEServiceWith(this, sources_, companyId_, type, state_.store());
    co_await opening;
    if (!self) co_return;
    co_await state_.refreshSavedStatus();
}

QCoro::Task<> EServicesScreen::_onEditTap(EServiceType type) {
    QPointer<EServicesScreen> self(this);
    QCoro::Task<> editing = editEServiceLoginWith(this, sources_, companyId_, type, state_.store());
    co_await editing;
    if (!self) co_return;
    // The login may have been stored or changed meanwhile, so the pencils are read afresh.
    co_await state_.refreshSavedStatus();
}

bool EServicesScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        // The card already has its new width when this event arrives, so the pencils can be placed
        // from it.
        for (auto& [type, card] : cards_)
            if (watched == card) refreshPencils();
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is let through because keypad Enter carries it, as do the arrow keys on
    // macOS. With Shift, Ctrl or Alt held the key keeps its normal meaning.
    if (key->modifiers() & ~Qt::KeypadModifier) return QWidget::eventFilter(watched, event);
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button) return QWidget::eventFilter(watched, event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        button->click();
        return true;
    }
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        std::vector<QPushButton*> shown;
        for (const EServiceCardConfig& config : eServiceCards())
            if (QPushButton* c = card(config.type)) shown.push_back(c);
        // A pencil stands for the card it sits on, so Up and Down from either start at the same
        // place.
        QWidget* from = button->parentWidget() && qobject_cast<QPushButton*>(button->parentWidget())
                            ? button->parentWidget()
                            : button;
        const auto it = std::find(shown.begin(), shown.end(), from);
        if (it == shown.end()) return true;
        // Signed on purpose: Up from the first card gives -1, which the range test rejects. Focus
        // stays put at both ends, and the key is still consumed so that Qt's own arrow handling
        // does not move it.
        const qsizetype at = it - shown.begin() + (key->key() == Qt::Key_Down ? 1 : -1);
        if (at >= 0 && at < qsizetype(shown.size())) shown[at]->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvanta
