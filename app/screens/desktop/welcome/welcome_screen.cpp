/*
 * Builds the start page of a company: a bar with its name and year, a grid of tiles and a wide
 * button, each leading to a route. The constructor makes the widgets, and the first reload() runs
 * from the event loop after it. WelcomeState does the reading, while the year label follows the
 * process-wide notifier on its own. A click goes through open(), which waits until the opened page
 * closes and then calls reload() again, so a company changed or removed meanwhile is noticed.
 */
#include "screens/desktop/welcome/welcome_screen.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "services/config/deployment_settings.h"
#include "services/db/company_books.h"
#include "services/prefs/preference_store.h"
#include "theme/app_theme.h"
#include "theme/control_styles.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/elided_label.h"
#include "widgets/icons/asset_image.h"
#include "widgets/icons/line_icon.h"
#include "widgets/icons/shell_glyphs.h"

namespace orvanta {

namespace {

// The same navy as the "#1A365D" in the caption's style sheet; the two have to change together.
constexpr QRgb kNavy = 0xFF1A365D;

// `withCompany` decides whether the route gets the active company's id as its argument or an
// invalid QVariant.
struct Tile {
    const char* labelKey;
    const char* route;
    bool withCompany;
};

// The position ties everything together: entry i belongs to buttons_[i], and for the first six
// also to tileIcon(i). The last entry is the wide button. Moving a row here means moving its icon
// too.
constexpr Tile kTiles[] = {
    {"welcome_add_account", "/add_account", true},
    {"welcome_add_item", "/add_item", true},
    {"welcome_voucher_numbering", "/voucher_numbering", false},
    {"welcome_transactions", "/transaction", true},
    {"welcome_reports", "/reports", true},
    {"welcome_e_services", "/e_services", true},
    {"welcome_new_bill", "/sales", true},
};

// `index` is a position in kTiles. The default case serves index 5, the last tile with an icon.
// `dpr` is the device pixel ratio for which the pixmap is made.
QPixmap tileIcon(int index, qreal dpr) {
    const QColor color = QColor::fromRgba(kNavy);
    switch (index) {
        case 0:
            return shellGlyphPixmap(ShellGlyph::account, 28, color, dpr);
        case 1:
            return shellGlyphPixmap(ShellGlyph::document, 28, color, dpr);
        case 2:
            return lineIconPixmap(LineIcon::receipt, 28, color, dpr);
        case 3:
            return shellGlyphPixmap(ShellGlyph::syncRupee, 28, color, dpr);
        case 4:
            return shellGlyphPixmap(ShellGlyph::pieChart, 28, color, dpr);
        default:
            return lineIconPixmap(LineIcon::globe, 28, color, dpr);
    }
}

}  // namespace

// The database is asked for through a function, so it is fetched when a load needs it and not when
// the page is built. The function keeps the plain `books` pointer, so the books have to outlive
// the page.
WelcomeScreen::WelcomeScreen(const DesktopSources& sources, QWidget* parent)
    : QWidget(parent),
      database_([books = sources.books]() { return books->database(); }),
      prefs_(sources.prefs) {
    setObjectName(QStringLiteral("welcomeScreen"));
    // The page holds the keys while none of its controls can, but is no Tab stop: nothing
    // shows it focused.
    setFocusPolicy(Qt::ClickFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("welcomeAppBar"));
    bar->setFixedHeight(64);
    bar->setStyleSheet(QStringLiteral("#welcomeAppBar { background: #0F2942; }"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 6, 8, 6);
    auto* logo = new QLabel(bar);
    logo->setFixedSize(28, 28);
    QPixmap image = assetImage(QStringLiteral("assets/orvanta_logo.png"), 28, devicePixelRatioF());
    // A logo that cannot be loaded gives a null pixmap; the receipt icon then keeps the place from
    // being blank.
    if (image.isNull())
        image = lineIconPixmap(LineIcon::receipt, 28, Qt::white, devicePixelRatioF());
    logo->setPixmap(image);
    barRow->addWidget(logo);
    auto* centre = new QVBoxLayout();
    centre->setSpacing(0);
    title_ = new QLabel(bar);
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(TextStyle{18, QFont::Bold, 0xFFFFFFFF, 0.5}.font());
    title_->setStyleSheet(QStringLiteral("color: white;"));
    centre->addWidget(title_);
    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    // This stretch and its twin after the year hold the name and the year together in the middle.
    line->addStretch(1);
    name_ = new ElidedLabel(bar);
    name_->setObjectName(QStringLiteral("welcomeCompanyName"));
    name_->setColor(Qt::white);
    name_->setFont(TextStyle{13, QFont::Medium, 0xFFFFFFFF, 0}.font());
    line->addWidget(name_, 0);
    year_ = new QLabel(bar);
    year_->setObjectName(QStringLiteral("welcomeYear"));
    year_->setStyleSheet(QStringLiteral("color: #CBD5E1;"));
    line->addWidget(year_);
    line->addStretch(1);
    centre->addLayout(line);
    barRow->addLayout(centre, 1);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("welcomeBack"));
    back->setAutoRaise(true);
    back->setIcon(QIcon(lineIconPixmap(LineIcon::back, 22, Qt::white, devicePixelRatioF())));
    back->setIconSize(QSize(22, 22));
    // The navigator is looked up at the click, since the page need not stand on one while it is
    // being built.
    connect(back, &QToolButton::clicked, this, [this]() {
        if (NavigatorStack* nav = NavigatorStack::of(this)) nav->maybePop();
    });
    barRow->addWidget(back);
    column->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    // The tiles take the focus; the area itself is no Tab stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("welcomeBody"));
    body->setStyleSheet(QStringLiteral(
        "#welcomeBody { background: #EEF2F7; } QPushButton#welcomeTile { background: white; "
        "border: 1px solid #DCE6F2; border-radius: 12px; } QPushButton#welcomeTile:focus { "
        "border: 2px solid #1E6BE6; }"));
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(20, 20, 20, 12);
    bodyColumn->setSpacing(14);
    auto* grid = new QGridLayout();
    grid->setSpacing(14);
    // Two columns, filled row by row: i = 3 lands in row 1, column 1.
    for (int i = 0; i < 6; ++i) {
        auto* tile = new QPushButton(body);
        tile->setObjectName(QStringLiteral("welcomeTile"));
        tile->setFixedHeight(100);
        // The icon and the caption are labels laid out inside the button, whose own text stays
        // empty. retranslate() finds the caption again by its object name.
        auto* tileColumn = new QVBoxLayout(tile);
        tileColumn->setSpacing(6);
        auto* circle = new QLabel(tile);
        circle->setFixedSize(48, 48);
        circle->setAlignment(Qt::AlignCenter);
        circle->setStyleSheet(
            QStringLiteral("background: white; border: 1px solid #DCE6F2; "
                           "border-radius: 24px;"));
        circle->setPixmap(tileIcon(i, devicePixelRatioF()));
        tileColumn->addWidget(circle, 0, Qt::AlignHCenter);
        auto* caption = new QLabel(tile);
        caption->setObjectName(QStringLiteral("welcomeTileLabel"));
        caption->setAlignment(Qt::AlignCenter);
        caption->setFont(TextStyle{14, QFont::DemiBold, kNavy, 0}.font());
        caption->setStyleSheet(QStringLiteral("color: #1A365D; border: none;"));
        tileColumn->addWidget(caption);
        grid->addWidget(tile, i / 2, i % 2);
        buttons_.push_back(tile);
    }
    bodyColumn->addLayout(grid);
    auto* newBill = new QPushButton(body);
    newBill->setObjectName(QStringLiteral("welcomeNewBill"));
    newBill->setFixedHeight(56);
    newBill->setStyleSheet(control_styles::colourTile(
        QColor(0x1E, 0x6B, 0xE6),
        QStringLiteral("border-radius: 10px; font-size: 16px; font-weight: bold;")));
    bodyColumn->addWidget(newBill);
    // Added after the six tiles, so that it has index 6 and meets the last row of kTiles.
    buttons_.push_back(newBill);
    bodyColumn->addStretch(1);
    bodyColumn->addWidget(new BrandFooter(sources.deployment().maker, body));
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // The count of buttons must not exceed that of kTiles, which is indexed unchecked. The handler
    // keeps a copy of the row.
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Tile tile = kTiles[i];
        connect(buttons_[i], &QPushButton::clicked, this,
                [this, tile]() { open(this, QString::fromLatin1(tile.route), tile.withCompany); });
    }
    // The year may be set by this page's own load or elsewhere in the process; either way the
    // label follows. The call to showYear() below covers a year that was set before this page
    // existed.
    connect(&activeFYStartYearNotifier(), &ValueNotifierBase::changed, this,
            &WelcomeScreen::showYear);
    retranslate();
    showYear();
    // Loaded once the page stands on its navigator, so that it can give way at once.
    QTimer::singleShot(0, this, &WelcomeScreen::reload);
}

QString WelcomeScreen::shownName() const {
    return name_->text();
}

QString WelcomeScreen::shownYear() const {
    return year_->text();
}

// Ends in one of three ways. An exception is logged and leaves the page as it was, a missing
// company hands the place to the control panel, and otherwise the name is shown.
void WelcomeScreen::reload() {
    bool found = false;
    try {
        found = state_.load(prefs_(), database_);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("WelcomeScreen error: ") + QString::fromUtf8(e.what());
        return;
    }
    if (!found) {
        if (NavigatorStack* nav = NavigatorStack::of(this))
            nav->pushReplacementNamed(QStringLiteral("/control_panel"));
        return;
    }
    name_->setText(state_.shownName());
}

// With no year set, fyText() gives an empty string and the label is blank.
void WelcomeScreen::showYear() {
    year_->setText(WelcomeState::fyText(activeFYStartYearNotifier().value()));
}

void WelcomeScreen::retranslate() {
    title_->setText(AppStrings::of(QStringLiteral("welcome_title")));
    // A tile has a caption label inside and gets its text there. The wide button has none, so its
    // own text is set.
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const QString text = AppStrings::of(QString::fromLatin1(kTiles[i].labelKey));
        if (auto* caption = buttons_[i]->findChild<QLabel*>(QStringLiteral("welcomeTileLabel")))
            caption->setText(text);
        else
            buttons_[i]->setText(text);
    }
    // Before the first successful load there is no company id, and the name stays blank instead of
    // showing the placeholder. Afterwards the name is set again, since the placeholder depends on
    // the language.
    if (!state_.companyId().isEmpty()) name_->setText(state_.shownName());
}

void WelcomeScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Esc does the same as the back button and is not passed on to the parents.
void WelcomeScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (NavigatorStack* nav = NavigatorStack::of(this)) nav->maybePop();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Static with a guarded pointer, because the page may be destroyed while the opened one is up. The
// company id is read before the wait, and `self` is tested again after it.
QCoro::Task<> WelcomeScreen::open(QPointer<WelcomeScreen> self, QString route, bool withCompany) {
    NavigatorStack* nav = NavigatorStack::of(self.data());
    if (!nav) co_return;
    const QVariant argument = withCompany ? QVariant(self->state_.companyId()) : QVariant();
    co_await nav->pushNamedAndWait(route, argument);
    if (self) self->reload();
}

}  // namespace orvanta
