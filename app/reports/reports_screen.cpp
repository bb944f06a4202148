/*
 * Lists the company's reports as clickable cards between a fixed title bar and footer. build()
 * asks entries() which reports apply and makes one card for each, and it runs again on a language
 * change. Cards have no click handling of their own: eventFilter() catches the mouse release,
 * finds the entry by the card's position and passes it to open(), which pushes the route. This
 * rests on cards_ and shown_ being filled together and in the same order.
 */
#include "reports/reports_screen.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/control_styles.h"
#include "widgets/bars/brand_footer.h"

namespace orvanta {

namespace {

// The order matters: entries() takes the first six as they stand and picks the GST and TDS entries
// by index 6 and 7. A report inserted in between needs those numbers changed too. The two colours
// are the ground of the icon's circle and the ink of the icon and title.
constexpr ReportEntry kEntries[] = {
    {"rpt_ledger_title", "rpt_ledger_desc", ShellGlyph::book, "/ledger_report", 0xFFE3F2FD,
     0xFF1565C0},
    {"rpt_outstanding_title", "rpt_outstanding_desc", ShellGlyph::personRupee,
     "/outstanding_report", 0xFFFFF3E0, 0xFFE65100},
    {"rpt_bank_recon_title", "rpt_bank_recon_desc", ShellGlyph::syncRupee, "/bank_reconciliation",
     0xFFE0F2F1, 0xFF00796B},
    {"rpt_trial_balance_title", "rpt_trial_balance_desc", ShellGlyph::scales, "/trial_balance",
     0xFFEDE7F6, 0xFF5E35B1},
    {"rpt_profit_loss_title", "rpt_profit_loss_desc", ShellGlyph::trendUp, "/profit_loss",
     0xFFE8F5E9, 0xFF2E7D32},
    {"rpt_balance_sheet_title", "rpt_balance_sheet_desc", ShellGlyph::pieChart, "/balance_sheet",
     0xFFFCE4EC, 0xFFC2185B},
    {"rpt_gst_returns_title", "rpt_gst_returns_desc", ShellGlyph::gstBadge, "/gst_returns",
     0xFFFFF8E1, 0xFFF57F17},
    {"rpt_tds_title", "rpt_tds_desc", ShellGlyph::tdsBadge, "/tds_report", 0xFFE8EAF6, 0xFF283593},
};

}  // namespace

ReportsScreen::ReportsScreen(const MakerContact& maker, QString companyId, QWidget* parent)
    : QWidget(parent), companyId_(std::move(companyId)) {
    setObjectName(QStringLiteral("reportsScreen"));
    setAutoFillBackground(true);
    // The selectors go by object name, so this background reaches the screen and the list but not
    // the cards and labels inside them.
    setStyleSheet(QStringLiteral("#reportsScreen, #reportsList { background: ") +
                  QColor::fromRgba(AppColors::background).name() + QStringLiteral("; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("rpt_title"), AppScreen::reports, AppBar::Leading::logo, this);
    column->addWidget(bar_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll);
    list_->setObjectName(QStringLiteral("reportsList"));
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);
    column->addWidget(new BrandFooter(maker, this));
    // Comes last because build() fills list_, which must exist by then.
    build();
}

// With gst false and tds true the result has seven entries, the TDS report standing straight after
// the balance sheet.
std::vector<ReportEntry> ReportsScreen::entries(bool gst, bool tds) {
    std::vector<ReportEntry> out(std::begin(kEntries), std::begin(kEntries) + 6);
    if (gst) out.push_back(kEntries[6]);
    if (tds) out.push_back(kEntries[7]);
    return out;
}

void ReportsScreen::build() {
    // Only direct children are taken, as each card deletes its own labels. They are hidden at
    // once, since deleteLater() leaves them alive until the event loop gets to them and they would
    // show behind the new cards.
    for (QWidget* child : list_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    // A widget holds one layout at a time, so the old one must go before the new column is set on
    // list_. On the first build there is none, and deleting null does nothing.
    delete list_->layout();
    cards_.clear();
    shown_ = entries(isGstApplicableNotifier().value(), isTdsApplicableNotifier().value());
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    const qreal dpr = devicePixelRatioF();
    for (const ReportEntry& entry : shown_) {
        auto* card = new QFrame(list_);
        card->setObjectName(QStringLiteral("reportCard"));
        card->setCursor(Qt::PointingHandCursor);
        card->setStyleSheet(
            QStringLiteral("#reportCard { background: white; border-radius: 12px; "
                           "border: 1px solid #DCE6F2; }"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(14);
        auto* circle = new QLabel(card);
        circle->setFixedSize(50, 50);
        circle->setAlignment(Qt::AlignCenter);
        // The radius is half of the fixed 50 pixel side, which makes the square label a circle;
        // change both together.
        circle->setStyleSheet(QStringLiteral("background: ") +
                              QColor::fromRgba(entry.lightColor).name() +
                              QStringLiteral("; border-radius: 25px;"));
        circle->setPixmap(shellGlyphPixmap(entry.icon, 28, QColor::fromRgba(entry.iconColor), dpr));
        row->addWidget(circle);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* title = new QLabel(AppStrings::of(QString::fromLatin1(entry.titleKey)), card);
        title->setObjectName(QStringLiteral("reportTitle"));
        title->setFont(TextStyle{16, QFont::Bold, entry.iconColor, 0}.font());
        // The title's colour is fitted against white because that is the card's ground, set in the
        // card's style above.
        title->setStyleSheet(
            QStringLiteral("color: ") +
            AppColors::readableOn(QColor::fromRgba(entry.iconColor), Qt::white).name() +
            QStringLiteral("; border: none;"));
        texts->addWidget(title);
        auto* description =
            new QLabel(AppStrings::of(QString::fromLatin1(entry.descriptionKey)), card);
        description->setFont(TextStyle{13, QFont::Normal, AppColors::mutedInk, 0}.font());
        description->setStyleSheet(control_styles::mutedText(QStringLiteral("border: none;")));
        texts->addWidget(description);
        row->addLayout(texts, 1);
        auto* arrow = new QLabel(card);
        arrow->setPixmap(
            shellGlyphPixmap(ShellGlyph::chevronRight, 18, QColor(0x94, 0xA3, 0xB8), dpr));
        arrow->setStyleSheet(QStringLiteral("border: none;"));
        row->addWidget(arrow);
        // A plain label ignores mouse events and Qt passes them on to its parent, so a click on
        // the icon, the texts or the arrow also arrives at the card and this filter.
        card->installEventFilter(this);
        column->addWidget(card);
        cards_.push_back(card);
    }
    // Takes up the spare height, so a short list keeps its cards together at the top.
    column->addStretch(1);
}

// Outside a navigator there is nothing to push onto, and the call does nothing.
void ReportsScreen::open(const ReportEntry& entry) {
    if (NavigatorStack* nav = NavigatorStack::of(this))
        nav->pushNamed(QString::fromLatin1(entry.route),
                       QVariantMap{{QStringLiteral("companyId"), companyId_}});
}

// Acts on the release of the left button and uses the event up; other events go on to the base
// class.
bool ReportsScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (size_t i = 0; i < cards_.size(); ++i)
            if (cards_[i] == watched) {
                // Copied because build() replaces shown_: a reference into it would dangle if the
                // cards were rebuilt while the report is being opened.
                const ReportEntry entry = shown_[i];
                open(entry);
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

// The card texts are looked up once, while a card is made, so a new language needs new cards.
void ReportsScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) build();
    QWidget::changeEvent(event);
}

}  // namespace orvanta
