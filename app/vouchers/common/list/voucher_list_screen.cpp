/*
 * Shows a company's vouchers of one type on a stack of three pages: progress, a text for no
 * vouchers, and the list with its filter chips. The constructor builds the widgets and queues a
 * single load, which fills state_ and then calls rebuildChips and showState. A chip or a change of
 * language comes back through showState, which picks the page and resets the model from state_. A
 * click or Enter on a row gets the voucher's id from the model and passes it to openAction_.
 */
#include "vouchers/common/list/voucher_list_screen.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "navigation/named_routes.h"
#include "navigation/navigator_stack.h"
#include "services/db/company_books.h"
#include "theme/app_theme.h"
#include "utils/data_error.h"
#include "vouchers/common/list/txn_type_tile.h"
#include "vouchers/common/list/voucher_list_model.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/smart_navigation.h"
#include "widgets/icons/asset_image.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta {

namespace {
// These are positions in body_, so they must follow the order in which the constructor adds the
// pages.
enum Page { loadingPage = 0, emptyPage = 1, listPage = 2 };
}

VoucherListScreen::VoucherListScreen(CompanyBooks& books, const MakerContact& maker,
                                     QString companyId, QString voucherType, QString titleKey,
                                     QRgb accentColor, OpenAction openAction, QWidget* parent)
    : QWidget(parent),
      books_(books),
      companyId_(std::move(companyId)),
      voucherType_(std::move(voucherType)),
      titleKey_(std::move(titleKey)),
      accentColor_(accentColor),
      openAction_(std::move(openAction)) {
    setObjectName(QStringLiteral("voucherListScreen"));
    setAutoFillBackground(true);
    // The screen can hold the focus itself, so keyPressEvent gets Escape even when no child has
    // it.
    setFocusPolicy(Qt::StrongFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("voucherListBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 8, 16, 8);
    auto* logo = new QLabel(bar);
    logo->setPixmap(assetImage(QStringLiteral("assets/orvanta_logo.png"), 32, devicePixelRatioF()));
    barRow->addWidget(logo);
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("voucherListTitle"));
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    titleFont = scaledFont(titleFont, 1.3);
    title_->setFont(titleFont);
    barRow->addWidget(title_, 1);
    barRow->addWidget(new SmartNavigation(AppScreen::welcome, bar));
    column->addWidget(bar);

    body_ = new QStackedWidget(this);
    auto* loadingBox = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loadingBox);
    loadingLayout->addWidget(new CircularProgressIndicator(36, loadingBox), 0, Qt::AlignCenter);
    body_->addWidget(loadingBox);
    empty_ = new QLabel(body_);
    empty_->setObjectName(QStringLiteral("voucherListEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    body_->addWidget(empty_);

    auto* listBox = new QWidget(body_);
    auto* listColumn = new QVBoxLayout(listBox);
    listColumn->setContentsMargins(0, 4, 0, 0);
    auto* chipScroll = new QScrollArea(listBox);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(44);
    chips_ = new QWidget(chipScroll);
    chips_->setObjectName(QStringLiteral("voucherListChips"));
    chipLayout_ = new QHBoxLayout(chips_);
    chipLayout_->setContentsMargins(12, 4, 12, 4);
    chipScroll->setWidget(chips_);
    listColumn->addWidget(chipScroll);
    // The group keeps one chip checked at a time. Each button's id is its position in
    // state_.chips(), which is what idClicked hands to selectChip.
    chipGroup_ = new QButtonGroup(this);
    chipGroup_->setExclusive(true);
    connect(chipGroup_, &QButtonGroup::idClicked, this, &VoucherListScreen::selectChip);

    list_ = new QListView(listBox);
    list_->setObjectName(QStringLiteral("voucherList"));
    // The view takes one row's size for them all, so headings and cards must keep the same height
    // in the delegate's sizeHint.
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    model_ = new VoucherListModel(this);
    list_->setModel(model_);
    list_->setItemDelegate(new VoucherListDelegate(QColor::fromRgba(accentColor_), list_));
    // The filter sees Enter before the list does and opens the current voucher with it.
    list_->installEventFilter(this);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const qint64 id = model_->voucherIdAt(index.row());
        // A heading gives -1 and opens nothing.
        if (id >= 0) open(static_cast<int>(id));
    });
    listColumn->addWidget(list_, 1);
    body_->addWidget(listBox);
    column->addWidget(body_, 1);
    column->addWidget(new BrandFooter(maker, this));

    // Month headings are made in a given language, so new title texts are not enough: showState
    // resets the model to have the groups built again.
    connect(&appLanguageNotifier(), &AppLanguageNotifier::changed, this, [this] {
        retranslate();
        showState();
    });
    retranslate();
    // The progress page stays up until the queued load reaches showState. The timer is tied to
    // this screen, so a screen destroyed before then is not loaded.
    body_->setCurrentIndex(loadingPage);
    // Built first, so the progress shows; loaded once, right after.
    QTimer::singleShot(0, this, &VoucherListScreen::load);
}

VoucherListScreen::~VoucherListScreen() = default;

// The tile label may hold a line break, which becomes a blank before it goes into the title
// template.
QString VoucherListScreen::title() const {
    return AppStrings::template_(
        QStringLiteral("vlist_title_template"),
        {{QStringLiteral("label"),
          AppStrings::of(titleKey_).replace(QLatin1Char('\n'), QLatin1Char(' '))}});
}

VoucherListScreen* VoucherListScreen::ofTile(CompanyBooks& books, const MakerContact& maker,
                                             const QString& companyId, const TxnTypeTile& tile) {
    // Route and accent are copied for the open action, which runs long after this call and so must
    // not hold on to `tile`. The screen is made without a parent, so the caller has to give it one
    // or delete it.
    const QString route = tile.routeText();
    const QRgb accent = tile.accentColor;
    return new VoucherListScreen(
        books, maker, companyId, tile.typeCodeText(), tile.labelKeyText(), accent,
        [companyId, route, accent](QWidget* context, int voucherId) {
            // The navigator is looked up from the screen at the moment of opening; outside a
            // navigator stack nothing happens.
            if (NavigatorStack* nav = NavigatorStack::of(context))
                nav->pushNamed(route, route_args::voucher(companyId, accent, QStringLiteral("view"),
                                                          voucherId));
        });
}

void VoucherListScreen::open(int voucherId) {
    // A screen given an empty action still lists its vouchers, but opening one does nothing.
    if (openAction_) openAction_(this, voucherId);
}

void VoucherListScreen::load() {
    try {
        // The shared pointer keeps the database alive while the state reads from it.
        const std::shared_ptr<SqliteDatabase> db = books_.database();
        state_.load(*db, companyId_, voucherType_);
    } catch (const std::exception& e) {
        // A failure is recorded in the state and then takes the same way as a success, through
        // rebuildChips and showState.
        state_.loadFailed(voucherType_, QString::fromUtf8(e.what()));
    }
    rebuildChips();
    showState();
}

void VoucherListScreen::rebuildChips() {
    // buttons() returns a copy, so removing from the group inside the loop is sound. The buttons
    // are deleted at once, so this must not run from a chip's own click; selectChip leaves them
    // standing. The loop after this one takes out what the layout still holds, such as the stretch
    // of an earlier build.
    for (QAbstractButton* b : chipGroup_->buttons()) {
        chipGroup_->removeButton(b);
        delete b;
    }
    while (QLayoutItem* item = chipLayout_->takeAt(0)) delete item;
    // The scroll area puts chips_ inside its viewport, so two parents up is the scroll area
    // itself, and the whole strip is shown or hidden.
    chips_->parentWidget()->parentWidget()->setVisible(state_.hasChips());
    const auto chips = state_.chips();
    for (int i = 0; i < static_cast<int>(chips.size()); ++i) {
        auto* chip = new QToolButton(chips_);
        chip->setText(chips[static_cast<size_t>(i)].label);
        chip->setCheckable(true);
        chip->setFocusPolicy(Qt::StrongFocus);
        // Checked from the state's filter, so a rebuild marks the filter in force and not the
        // first chip.
        chip->setChecked(chips[static_cast<size_t>(i)].filter == state_.filter());
        chip->setStyleSheet(
            QStringLiteral("QToolButton { border: 1px solid #CBD5E1; border-radius: 14px; "
                           "padding: 4px 12px; background: white; }"
                           "QToolButton:checked { background: #E6EFFB; border-color: #2563EB; "
                           "font-weight: bold; }"));
        chipGroup_->addButton(chip, i);
        chipLayout_->addWidget(chip);
    }
    // The stretch takes the spare width, which keeps the chips together at the left.
    chipLayout_->addStretch(1);
}

void VoucherListScreen::selectChip(int index) {
    const auto chips = state_.chips();
    if (index < 0 || index >= static_cast<int>(chips.size())) return;
    // A click has already checked its chip; this makes a direct call with an index look the same.
    if (QAbstractButton* b = chipGroup_->button(index)) b->setChecked(true);
    // The rows are rebuilt only when setFilter returns true.
    if (state_.setFilter(chips[static_cast<size_t>(index)].filter)) showState();
}

void VoucherListScreen::showState() {
    // Loading is tested first, or a state that has no entries yet would show the text for no
    // vouchers.
    if (state_.loading()) {
        body_->setCurrentIndex(loadingPage);
        return;
    }
    if (state_.entries().empty()) {
        body_->setCurrentIndex(emptyPage);
        return;
    }
    // Reset before the page is turned, so the list does not come up with rows of an earlier state.
    model_->reset(state_, appLanguageNotifier().value());
    body_->setCurrentIndex(listPage);
}

void VoucherListScreen::retranslate() {
    title_->setText(title());
    empty_->setText(AppStrings::of(QStringLiteral("vlist_no_vouchers_found")));
}

bool VoucherListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // With no current row this asks for row -1 and gets -1 back.
            const qint64 id = model_->voucherIdAt(list_->currentIndex().row());
            if (id >= 0) open(static_cast<int>(id));
            // Plain Enter ends here even on no voucher, so the list does not act on it as well.
            // Enter with a modifier goes on to the list.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VoucherListScreen::keyPressEvent(QKeyEvent* event) {
    // A key that popOnEscape does not take goes on to the usual handling.
    if (NavigatorStack::popOnEscape(this, event)) return;
    QWidget::keyPressEvent(event);
}

void VoucherListScreen::changeEvent(QEvent* event) {
    // Only the title and the text for no vouchers are renewed here; the rows follow
    // appLanguageNotifier through showState.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void VoucherListScreen::showEvent(QShowEvent* event) {
    // The focus is taken only when a navigator stack is the direct parent; under another parent it
    // is left where it was.
    QWidget::showEvent(event);
    // The list takes the keys, so Up, Down and Enter work it at once; Tab reaches the chips.
    if (qobject_cast<NavigatorStack*>(parentWidget())) list_->setFocus();
}

}  // namespace orvanta
