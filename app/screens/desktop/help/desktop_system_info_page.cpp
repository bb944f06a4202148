/*
 * Shows system information as cards, with a progress indicator in their place until the data is
 * there. The constructor builds the frame and leaves loading to a zero-delay timer, which calls
 * start() from the event loop. start() hooks onLoaded into the shared state and begins the load;
 * when the state answers, rebuild() turns its sections into cards and loaded() is emitted. A
 * language change afterwards rewrites only the page title and the card headings.
 */
#include "screens/desktop/help/desktop_system_info_page.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "screens/desktop/help/desktop_system_info_state.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/control_styles.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/pages/page_background.h"
#include "widgets/wrap_row_layout.h"

namespace orvanta {

namespace {
// Two cards side by side with their gap come to 520 + 24 + 520 = 1064 pixels.
constexpr int kInfoCardWidth = 520;
constexpr int kInfoCardGap = 24;
constexpr int labelColumn = 190;
}  // namespace

// Uses the provider for the computer the program runs on; the other constructor accepts any
// provider, so the page can be shown with different data.
DesktopSystemInfoPage::DesktopSystemInfoPage(const DesktopSources& sources, QWidget* parent)
    : DesktopSystemInfoPage(sources, SystemInfoProvider::forThisComputer(), parent) {}

DesktopSystemInfoPage::DesktopSystemInfoPage(const DesktopSources& sources,
                                             std::shared_ptr<SystemInfoProvider> provider,
                                             QWidget* parent)
    : QWidget(parent),
      state_(std::make_shared<DesktopSystemInfoState>(sources, std::move(provider))) {
    setObjectName(QStringLiteral("desktopSystemInfoPage"));
    // The page keeps the keys it is given (Esc, the shell keys) but is no Tab stop: it draws no
    // focus of its own.
    setFocusPolicy(Qt::ClickFocus);
    fillWithPageBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The body follows the viewport's width, and with the horizontal bar off, long values wrap
    // instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* body = new QWidget();
    fillWithPageBackground(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(32, 24, 32, 32);
    column->setSpacing(0);
    title_ = new QLabel(body);
    title_->setObjectName(QStringLiteral("sysInfoTitle"));
    QFont big = title_->font();
    big = scaledFont(big, 1.6);
    big.setBold(true);
    title_->setFont(big);
    column->addWidget(title_);
    column->addSpacing(24);
    progress_ = new CircularProgressIndicator(36, body);
    column->addSpacing(40);
    column->addWidget(progress_, 0, Qt::AlignHCenter);
    // The host stays empty until rebuild() adds the cards, so cards() returns an empty list before
    // the load has finished.
    cardHost_ = new QWidget(body);
    cardsLayout_ = new WrapRowLayout(kInfoCardWidth, kInfoCardGap, cardHost_);
    column->addWidget(cardHost_);
    column->addStretch(1);
    scroll->setWidget(body);
    // Only the title gets its text here, as cardTitles_ has no entries yet.
    retranslate();
    // The window's facts are read once it is shown.
    QTimer::singleShot(0, this, [this]() { start(); });
}

// The state is held by a shared pointer and can outlive the page. Its callback captures `this`, so
// it has to be removed here, or a load that finishes later would call into a deleted page.
DesktopSystemInfoPage::~DesktopSystemInfoPage() {
    state_->open = false;
    state_->onLoaded = nullptr;
}

// The timer that calls this has the page as its context object, so the call is dropped if the page
// is deleted first.
void DesktopSystemInfoPage::start() {
    // The callback must be in place before _load(), so that an answer cannot come before there is
    // anyone to receive it. loaded() follows rebuild(), so its receivers already find the cards.
    state_->onLoaded = [this]() {
        rebuild();
        Q_EMIT loaded();
    };
    state_->_load();
}

// Looks only at direct children of the host, in the order they were created, which is the order of
// the state's sections.
QList<QWidget*> DesktopSystemInfoPage::cards() const {
    return cardHost_->findChildren<QWidget*>(QStringLiteral("sysInfoCard"),
                                             Qt::FindDirectChildrenOnly);
}

void DesktopSystemInfoPage::rebuild() {
    progress_->hide();
    cardTitles_.clear();
    for (const auto& [key, rows] : state_->sections()) {
        auto* card = new QFrame(cardHost_);
        card->setObjectName(QStringLiteral("sysInfoCard"));
        // QLabel derives from QFrame, so without the object name the border would also appear
        // round the labels and the divider in the card.
        card->setStyleSheet(
            QStringLiteral("QFrame#sysInfoCard { background: white; border: 1px solid #CBD5E1; "
                           "border-radius: 8px; }"));
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(18, 16, 18, 16);
        cardColumn->setSpacing(8);
        auto* heading = new QLabel(card);
        QFont bold = heading->font();
        bold.setBold(true);
        bold = scaledFont(bold, 1.15);
        heading->setFont(bold);
        cardColumn->addWidget(heading);
        // The heading has no text yet; it is stored with its string key so that retranslate() can
        // fill it below and again after a language change. Row labels and values keep the text
        // they get here.
        cardTitles_.append({heading, key});
        auto* divider = new QFrame(card);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #CBD5E1;"));
        cardColumn->addWidget(divider);
        auto* grid = new QGridLayout();
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(6);
        grid->setColumnMinimumWidth(0, labelColumn);
        grid->setColumnStretch(1, 1);
        int r = 0;
        for (const auto& [label, value] : rows) {
            auto* l = new QLabel(label, card);
            // The fixed width matches the column's minimum, so values start at the same place in
            // each card: 190 + 8 = 198 pixels from the grid's left edge.
            l->setFixedWidth(labelColumn);
            l->setStyleSheet(control_styles::mutedText());
            auto* v = new QLabel(value, card);
            v->setObjectName(QStringLiteral("sysInfoValue"));
            v->setWordWrap(true);
            // Values can be selected with mouse or keyboard, so that they can be copied.
            v->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            // Top alignment keeps a label level with the first line of a value that wraps over
            // several lines.
            grid->addWidget(l, r, 0, Qt::AlignTop);
            grid->addWidget(v, r, 1, Qt::AlignTop);
            ++r;
        }
        cardColumn->addLayout(grid);
        cardsLayout_->addWidget(card);
    }
    retranslate();
    // The host's size needs have changed with the new cards, so the surrounding column is told to
    // lay itself out again.
    cardHost_->updateGeometry();
}

void DesktopSystemInfoPage::retranslate() {
    title_->setText(AppStrings::of(QStringLiteral("dsk_help_system_info")));
    for (const auto& [label, key] : cardTitles_) label->setText(AppStrings::of(key));
}

void DesktopSystemInfoPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace orvanta
