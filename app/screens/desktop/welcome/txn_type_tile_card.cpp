/*
 * Puts the transaction types on a card as a grid of coloured tiles and, when one is clicked, lays
 * a sheet of choices over the page the card stands on. The card builds its buttons once from the
 * tile table, then lays them out again on each resize and takes their texts again on a language
 * change. A click goes to onTile(), which pairs each choice with an action and hands both to a new
 * sheet. The chosen action builds its page and gives it to pushAndReload(), which waits on the
 * navigator and then asks the dashboard to reload.
 */
#include "screens/desktop/welcome/txn_type_tile_card.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "language/app_strings.h"
#include "navigation/named_routes.h"
#include "navigation/navigator_stack.h"
#include "screens/assets/buy_asset_screen.h"
#include "screens/assets/depreciation_schedule_screen.h"
#include "screens/assets/sell_asset_screen.h"
#include "screens/desktop/welcome/transactions_screen.h"
#include "services/config/deployment_settings.h"
#include "theme/app_colors.h"
#include "vouchers/common/list/txn_type_tile.h"
#include "vouchers/common/list/voucher_list_screen.h"

namespace orvanta {

namespace {
// Used both for the tile width and for the steps between tiles, so that two tiles and one gap fill
// the card's width.
constexpr int kGap = 12;

// Drops the alpha and gives the form a style sheet takes: 0xFF1A365D becomes "#1a365d".
QString colorName(QRgb argb) {
    return QColor::fromRgba(argb).name(QColor::HexRgb);
}
}  // namespace

// ---- the sheet ----------------------------------------------------------------------------

TxnOptionSheet::TxnOptionSheet(QWidget* page, const TxnTypeTile& tile, QString heading,
                               std::vector<Entry> entries)
    : QWidget(page) {
    setObjectName(QStringLiteral("txnOptionSheet"));
    // Without a focus policy the sheet would not be a place for the keyboard focus, and Esc has to
    // reach keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("txnOptionSheetPanel"));
    // Lets a plain QWidget paint the background and rounded corners of its style sheet.
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setStyleSheet(
        QStringLiteral("#txnOptionSheetPanel { background: white; "
                       "border-top-left-radius: 16px; "
                       "border-top-right-radius: 16px; }"));
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(4);
    heading_ = new QLabel(heading, panel_);
    heading_->setObjectName(QStringLiteral("txnSheetHeading"));
    heading_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 16px;")
                                .arg(colorName(tile.accentColor)));
    column->addWidget(heading_);
    auto* line = new QFrame(panel_);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    // Taken by non-const reference because each action is moved out of its entry into the click
    // handler.
    for (Entry& entry : entries) {
        auto* button = new QPushButton(AppStrings::of(entry.textKey), panel_);
        button->setObjectName(entry.textKey);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px; "
                                             "color: %1; font-size: 14px; }")
                                  .arg(colorName(tile.accentColor)));
        QPointer<TxnOptionSheet> self(this);
        // The sheet closes before the action runs, so that it does not stay over the page left
        // behind. It goes by deleteLater() because the button whose click is being handled is its
        // child.
        connect(button, &QPushButton::clicked, this, [self, action = std::move(entry.action)]() {
            if (!self) return;
            self->hide();
            self->deleteLater();
            if (action) action();
        });
        column->addWidget(button);
        buttons_.push_back(button);
    }
    // The sheet is in no layout of the page, so it learns of the page's new size by watching its
    // events.
    page->installEventFilter(this);
    // Placed before it is shown, then raised over its siblings in the page and given the focus for
    // Esc.
    place();
    show();
    raise();
    setFocus();
}

QString TxnOptionSheet::heading() const {
    return heading_->text();
}

// The sheet covers the whole page and the panel stands at its lower edge, as high as its contents
// ask. On a page 600 high, a panel with a hint of 180 starts at y = 420.
void TxnOptionSheet::place() {
    QWidget* page = parentWidget();
    setGeometry(page->rect());
    const int height = panel_->sizeHint().height();
    panel_->setGeometry(0, page->height() - height, page->width(), height);
}

// Only looks on: the event is passed to the base and still reaches the page.
bool TxnOptionSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void TxnOptionSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 90));  // the scrim over the page
}

// A press on the panel beside its buttons does nothing. The event is not ignored in either case,
// so it does not go on to the page below.
void TxnOptionSheet::mousePressEvent(QMouseEvent* event) {
    if (!panel_->geometry().contains(event->position().toPoint())) {
        hide();
        deleteLater();
    }
}

// Esc stops here, so that the page below does not also act on it; other keys take the default way.
void TxnOptionSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        deleteLater();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- the card -----------------------------------------------------------------------------

TxnTypeTileCard::TxnTypeTileCard(const DesktopSources& sources, QString companyId, QWidget* parent)
    : QWidget(parent), sources_(sources), companyId_(std::move(companyId)) {
    setObjectName(QStringLiteral("txnTypeTileCard"));
    // Stands until the first resize, when layoutTiles() works out the height from the rows.
    setMinimumHeight(200);
    // The click handlers keep a reference to `tile`, so the table behind txnTypeTiles() has to
    // outlive the card.
    for (const TxnTypeTile& tile : txnTypeTiles()) {
        auto* button = new QPushButton(this);
        button->setObjectName(tile.labelKeyText());
        button->setCursor(Qt::PointingHandCursor);
        // The label in a deeper shade of the accent, darkened further where it would not read
        // on the tile's tint (its smoothed edges over the tint read less than its core). Focused,
        // the tile keeps its colours (the theme's focused navy would lie under the label) and
        // wears a ring in the accent.
        const QString ink = AppColors::readableOn(QColor::fromRgba(tile.accentColor).darker(150),
                                                  QColor::fromRgba(tile.tileColor))
                                .name();
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid %1; "
                           "border-radius: 12px; font-weight: 600; font-size: 15px; }"
                           "QPushButton:focus { background: %1; color: %2; border-color: %2; }")
                .arg(colorName(tile.tileColor), ink));
        connect(button, &QPushButton::clicked, this, [this, &tile]() { onTile(tile); });
        tiles_.push_back(button);
    }
    retranslate();
}

// A card 412 wide gives (412 - 12) / 2 = 200 and 200 / 1.6 = 125. Both values are cut to whole
// pixels.
QSize TxnTypeTileCard::tileSize(int width) {
    const int w = (width - kGap) / 2;
    return {w, static_cast<int>(w / 1.6)};
}

// With nine tiles at width 412, the last has i = 8: row 4, x = (412 - 200) / 2 = 106 and y = 4 *
// (125 + 12) = 548.
void TxnTypeTileCard::layoutTiles() {
    const QSize size = tileSize(width());
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const int row = static_cast<int>(i / 2);
        const bool alone = i + 1 == tiles_.size() && tiles_.size() % 2 == 1;
        const int x =
            alone ? (width() - size.width()) / 2 : static_cast<int>(i % 2) * (size.width() + kGap);
        tiles_[i]->setGeometry(x, row * (size.height() + kGap), size.width(), size.height());
    }
    // As high as its rows of tiles at this width, so that the page scrolls to the last ones
    // (and to a focused one) instead of cutting them off.
    const int rows = static_cast<int>((tiles_.size() + 1) / 2);
    // Nine tiles of 200 by 125 need 5 * 125 + 4 * 12 = 673. The height does not enter tileSize(),
    // so raising it here does not change the tiles in turn.
    setMinimumHeight(std::max(200, rows * size.height() + (rows - 1) * kGap));
}

void TxnTypeTileCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutTiles();
}

// Relies on tiles_ having the order of the table, as the constructor fills it.
void TxnTypeTileCard::retranslate() {
    // The tile keeps the label's line break.
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        tiles_[i]->setText(AppStrings::of(txnTypeTiles()[i].labelKeyText()));
}

void TxnTypeTileCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Climbs until the parent is a NavigatorStack or there is no parent. The sheet then covers the
// whole page and not just the card.
QWidget* TxnTypeTileCard::sheetPage() const {
    // The page of the nearest navigator, else the window.
    const QWidget* w = this;
    while (w->parentWidget() && !qobject_cast<NavigatorStack*>(w->parentWidget()))
        w = w->parentWidget();
    return const_cast<QWidget*>(w);
}

// Takes over `page`; a null one ends the call. Static with a guarded pointer, because the card may
// be destroyed while the pushed page is open, and only a living card may emit the signal.
QCoro::Task<> TxnTypeTileCard::pushAndReload(QPointer<TxnTypeTileCard> self, QWidget* page) {
    NavigatorStack* nav = self ? NavigatorStack::of(self) : nullptr;
    if (!page) co_return;
    if (!nav) {
        // No navigator takes the page over, so it has to be freed here.
        delete page;
        co_return;
    }
    co_await nav->pushAndWait(page);
    if (self) Q_EMIT self->reloadRequested();
}

// The sheet is a child of the page, not of the card, so the actions hold copies and a guarded
// pointer instead of `this`. Each page is built only when its entry is chosen.
void TxnTypeTileCard::onTile(const TxnTypeTile& tile) {
    if (sheet_) sheet_->deleteLater();
    QPointer<TxnTypeTileCard> self(this);
    const QString companyId = companyId_;
    CompanyBooks* const books = sources_.books;
    std::vector<TxnOptionSheet::Entry> entries;
    QString heading;
    if (tile.isFixedAssets()) {
        heading = AppStrings::of(QStringLiteral("fixed_assets"));
        const ReportSources report{sources_.books, sources_.prefs, sources_.deployment().maker};
        entries = {
            {QStringLiteral("buy_asset"),
             [self, books, companyId]() {
                 pushAndReload(self, new BuyAssetScreen(*books, companyId));
             }},
            {QStringLiteral("sell_asset"),
             [self, books, companyId]() {
                 pushAndReload(self, new SellAssetScreen(*books, companyId));
             }},
            {QStringLiteral("view_depreciation_schedule"),
             [self, report, companyId]() {
                 pushAndReload(self, new DepreciationScheduleScreen(report, companyId));
             }},
        };
    } else {
        heading = tile.oneLineLabel();
        entries = {
            {QStringLiteral("txn_add_new"),
             [self, companyId, &tile]() {
                 QWidget* page = buildRoute(
                     tile.routeText(),
                     route_args::voucher(companyId, tile.accentColor, QStringLiteral("add")));
                 pushAndReload(self, page);
             }},
            {QStringLiteral("txn_month_wise_list"),
             [self, books, maker = sources_.deployment().maker, companyId, &tile]() {
                 pushAndReload(
                     self, TransactionsScreen::voucherListScreen(*books, maker, companyId, tile));
             }},
        };
    }
    // sheet_ is a QPointer and turns null by itself once the sheet has deleted itself.
    sheet_ = new TxnOptionSheet(sheetPage(), tile, heading, std::move(entries));
}

}  // namespace orvanta
