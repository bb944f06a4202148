/*
 * Builds a page of shortcut-key cards from the lists in HelpKeyLists and keeps its wording in step
 * with the interface language. The constructor creates the labels once and records in cardTexts_
 * which string key belongs to which label. retranslate() then fills them from AppStrings, first at
 * the end of the constructor and again on a LanguageChange event, without creating widgets.
 * title(), cardTitle() and cardRows() read the text back from the labels, so they report what the
 * page shows at that moment.
 */
#include "screens/desktop/help/desktop_help_page.h"

#include <QtCore/QEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "manual/help_key_lists.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/pages/page_background.h"
#include "widgets/wrap_row_layout.h"

namespace orvanta {

namespace {

// Two cards side by side with their gap come to 460 + 24 + 460 = 944 pixels.
constexpr int kHelpCardWidth = 460;
constexpr int kHelpCardGap = 24;
constexpr int chipColumn = 150;

// The Maximum policy stops a chip from growing wider than its text and padding, and the object
// name in the selector limits the style to the chip itself.
QLabel* keyChip(const QString& label, QWidget* parent) {
    auto* chip = new QLabel(label, parent);
    chip->setObjectName(QStringLiteral("keyChip"));
    chip->setStyleSheet(
        QStringLiteral("QLabel#keyChip { background: #EEF4FC; border: 1px solid "
                       "#2563EB; border-radius: 5px; padding: 2px 8px; "
                       "font-weight: bold; color: #0F2942; }"));
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

}  // namespace

DesktopHelpPage::DesktopHelpPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("desktopHelpPage"));
    // The page keeps the keys it is given (Esc, the shell keys) but is no Tab stop: it draws no
    // focus of its own.
    setFocusPolicy(Qt::ClickFocus);
    fillWithPageBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("helpScroll"));
    // The body follows the viewport's width, and with the horizontal bar off, long descriptions
    // have to wrap instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("helpBody"));
    fillWithPageBackground(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(32, 24, 32, 32);
    column->setSpacing(20);
    title_ = new QLabel(body);
    title_->setObjectName(QStringLiteral("helpTitle"));
    QFont big = title_->font();
    big = scaledFont(big, 1.6);
    big.setBold(true);
    title_->setFont(big);
    column->addWidget(title_);

    auto* wrapHost = new QWidget(body);
    auto* wrap = new WrapRowLayout(kHelpCardWidth, kHelpCardGap, wrapHost);
    wrap->setObjectName(QStringLiteral("helpCards"));
    // This order is the card index that cardTitle() and cardRows() take: 0 general, 1 voucher, 2
    // bank reconciliation.
    const std::pair<const char*, const QList<HelpKeyRow>*> lists[] = {
        {"dsk_help_general", &HelpKeyLists::general()},
        {"dsk_help_voucher", &HelpKeyLists::voucher()},
        {"rpt_bank_recon_title", &HelpKeyLists::bankRecon()},
    };
    for (const auto& [titleKey, list] : lists) {
        auto* card = new QFrame(wrapHost);
        card->setObjectName(QStringLiteral("helpCard"));
        // QLabel derives from QFrame, so a selector without the object name would also draw the
        // border round the labels and the divider inside the card.
        card->setStyleSheet(
            QStringLiteral("QFrame#helpCard { background: white; border: 1px solid #CBD5E1; "
                           "border-radius: 8px; }"));
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(18, 16, 18, 16);
        cardColumn->setSpacing(8);
        Card texts;
        texts.titleKey = QString::fromLatin1(titleKey);
        texts.title = new QLabel(card);
        QFont bold = texts.title->font();
        bold.setBold(true);
        bold = scaledFont(bold, 1.15);
        texts.title->setFont(bold);
        cardColumn->addWidget(texts.title);
        auto* divider = new QFrame(card);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #CBD5E1;"));
        cardColumn->addWidget(divider);
        for (const HelpKeyRow& row : *list) {
            auto* line = new QHBoxLayout();
            line->setSpacing(12);
            // The chip sits in a box of fixed width, so descriptions line up whatever the length
            // of the key label: each starts 150 + 12 = 162 pixels from the left edge of its row.
            auto* chipBox = new QWidget(card);
            chipBox->setFixedWidth(chipColumn);
            auto* chipLayout = new QHBoxLayout(chipBox);
            chipLayout->setContentsMargins(0, 0, 0, 0);
            QLabel* chip = keyChip(row.keyLabel, chipBox);
            chipLayout->addWidget(chip);
            chipLayout->addStretch(1);
            line->addWidget(chipBox, 0, Qt::AlignVCenter);
            auto* description = new QLabel(card);
            description->setObjectName(QStringLiteral("keyDescription"));
            description->setWordWrap(true);
            line->addWidget(description, 1);
            cardColumn->addLayout(line);
            // rows and stringKeys must grow together, because retranslate() uses one index for
            // both.
            texts.rows.append(std::make_pair(chip, description));
            texts.stringKeys.append(row.stringKey);
        }
        wrap->addWidget(card);
        // cards_ and cardTexts_ are filled in the same pass, so an index means the same card in
        // both.
        cards_.append(card);
        cardTexts_.append(texts);
    }
    column->addWidget(wrapHost);
    column->addStretch(1);
    scroll->setWidget(body);
    retranslate();
}

QString DesktopHelpPage::title() const {
    return title_->text();
}

// `card` must be from 0 to the number of cards less one, as QList::at() does no clamping; the same
// holds for cardRows().
QString DesktopHelpPage::cardTitle(int card) const {
    return cardTexts_.at(card).title->text();
}

QList<std::pair<QString, QString>> DesktopHelpPage::cardRows(int card) const {
    QList<std::pair<QString, QString>> out;
    for (const auto& [chip, description] : cardTexts_.at(card).rows)
        out.append({chip->text(), description->text()});
    return out;
}

// Sets the page title, the card titles and the descriptions; the chips keep the label they were
// created with.
void DesktopHelpPage::retranslate() {
    title_->setText(AppStrings::of(QStringLiteral("dsk_help_shortcuts")));
    for (Card& card : cardTexts_) {
        card.title->setText(AppStrings::of(card.titleKey));
        for (qsizetype i = 0; i < card.rows.size(); ++i)
            card.rows[i].second->setText(HelpKeyLists::oneLine(AppStrings::of(card.stringKeys[i])));
    }
}

void DesktopHelpPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace orvanta
