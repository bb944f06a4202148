/*
 * Draws the statement match as a stack of four pages and turns clicks and keys into calls on the
 * state object it owns. The state emits changed, redraw() picks the page from its view() and, for
 * the lines page, rebuilds the list from its lines, so a tick lives in the state and the widgets
 * only mirror it. confirm() awaits the save and, once that has gone through, pops the page, with a
 * notice if entries were cleared. The constructor must create the widgets before it calls
 * retranslate(), which fills in the texts and ends in the first redraw().
 */
#include "reports/bankrec/bank_recon_ai_match_screen.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>

#include <algorithm>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "theme/control_styles.h"
#include "utils/money.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta {

namespace {

// Builds one page of the stack with the given widgets in a centred column, in list order; the two
// stretches share the spare height. The widgets arrive without a parent and the page takes
// ownership of them.
QWidget* aiCentred(QWidget* parent, std::initializer_list<QWidget*> widgets) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    for (QWidget* w : widgets) {
        w->setParent(page);
        column->addWidget(w, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

QLabel* aiIcon(QStyle* style, QStyle::StandardPixmap which, int size) {
    auto* icon = new QLabel;
    icon->setPixmap(style->standardIcon(which).pixmap(size, size));
    return icon;
}

}  // namespace

BankReconAiMatchScreen::BankReconAiMatchScreen(QString companyId, QString bankCode,
                                               QString toIso, QWidget* parent)
    : ReportPage(QStringLiteral("bankReconAiMatchScreen"), QStringLiteral("brecon_ai_title"),
                 AppScreen::reports, parent, 0, AppBar::Leading::backArrow, Body::fills),
      state_(std::move(companyId), std::move(bankCode), std::move(toIso)) {
    pages_ = new QStackedWidget(body());
    pages_->setObjectName(QStringLiteral("breconAiPages"));
    column()->addWidget(pages_, 1);

    pickText_ = new QLabel;
    pickText_->setStyleSheet(control_styles::mutedText(QStringLiteral("font-size: 15px;")));
    choose_ = new QPushButton;
    choose_->setObjectName(QStringLiteral("breconAiChoose"));
    choose_->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    choose_->setMinimumHeight(40);
    // The filter lets Enter press the button: outside a dialog a QPushButton answers to Space but
    // not to Enter by itself.
    choose_->installEventFilter(this);
    connect(choose_, &QPushButton::clicked, this, [this] { state_.pickAndProcess(); });
    pages_->addWidget(aiCentred(pages_, {aiIcon(style(), QStyle::SP_FileIcon, 96), pickText_,
                                         choose_}));

    progress_ = new CircularProgressIndicator(40);
    reading_ = new QLabel;
    pages_->addWidget(aiCentred(pages_, {progress_, reading_}));

    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("breconAiError"));
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    error_->setStyleSheet(QStringLiteral("color: #B91C1C;"));
    // redraw() measures the wrapped message against this width to find the height it needs.
    error_->setFixedWidth(640);
    tryAgain_ = new QPushButton;
    tryAgain_->setObjectName(QStringLiteral("breconAiTryAgain"));
    tryAgain_->setMinimumHeight(40);
    tryAgain_->installEventFilter(this);
    connect(tryAgain_, &QPushButton::clicked, this, [this] {
        // The changed signal is handled before tryAgain() returns, so the first page is already
        // current when its button takes the focus.
        state_.tryAgain();
        choose_->setFocus(Qt::OtherFocusReason);
    });
    pages_->addWidget(aiCentred(pages_, {aiIcon(style(), QStyle::SP_MessageBoxCritical, 56),
                                         error_, tryAgain_}));

    auto* linesPage = new QWidget(pages_);
    auto* linesColumn = new QVBoxLayout(linesPage);
    linesColumn->setContentsMargins(20, 12, 20, 12);
    summary_ = new QLabel(linesPage);
    summary_->setObjectName(QStringLiteral("breconAiSummary"));
    summary_->setStyleSheet(QStringLiteral(
        "background: #E0F2FE; color: #0C4A6E; padding: 8px; border-radius: 6px;"));
    linesColumn->addWidget(summary_);
    list_ = new QListWidget(linesPage);
    list_->setObjectName(QStringLiteral("breconAiLines"));
    // The lines are widgets of their own, drawn in their own colours over the row: the current
    // row is framed, not filled, so that each of them reads on it as on the others.
    list_->setStyleSheet(QStringLiteral(
        "QListWidget::item:selected { background: white; border: 2px solid #1A365D; }"));
    list_->installEventFilter(this);
    linesColumn->addWidget(list_, 1);
    confirm_ = new QPushButton(linesPage);
    confirm_->setObjectName(QStringLiteral("breconAiConfirm"));
    confirm_->setMinimumHeight(44);
    confirm_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1A365D; color: white; border-radius: 8px; font-weight: 600; }"
        "QPushButton:focus { border: 2px solid #B45309; }"));
    confirm_->installEventFilter(this);
    // The returned task is dropped. A QCoro coroutine starts at once and runs on without its
    // handle, so confirm() has to check for itself that the page still exists.
    connect(confirm_, &QPushButton::clicked, this, [this] { confirm(); });
    linesColumn->addWidget(confirm_);
    pages_->addWidget(linesPage);

    connect(&state_, &BankReconAiMatchState::changed, this, &BankReconAiMatchScreen::redraw);
    // A failed reading shows on the error page through changed. This signal is for a save that did
    // not go through: its message is posted while the lines stay on screen.
    connect(&state_, &BankReconAiMatchState::failed, this, &BankReconAiMatchScreen::postError);
    retranslate();
}

void BankReconAiMatchScreen::retranslate() {
    pickText_->setText(uiText("brecon_ai_pick_statement_file"));
    choose_->setText(uiButtonText("ai_choose_file"));
    reading_->setText(uiText("brecon_ai_reading_statement"));
    tryAgain_->setText(uiButtonText("brecon_ai_try_again"));
    confirm_->setText(uiButtonText("brecon_ai_confirm_save"));
    // The summary and the no-match texts are worded while drawing, so without this they would stay
    // in the former language.
    redraw();
}

void BankReconAiMatchScreen::redraw() {
    // Read before the page is switched, to tell a change of page from a redraw of the same one.
    const int before = pages_->currentIndex();
    const int page = int(state_.view());
    pages_->setCurrentIndex(page);
    if (state_.error()) {
        error_->setText(*state_.error());
        // Centred in its column the label gets its one-line height: a wrapped message needs the
        // height of all its lines at the fixed width.
        error_->setMinimumHeight(error_->heightForWidth(error_->width()));
    }
    if (state_.view() == BankReconAiMatchState::View::lines) {
        summary_->setText(state_.summaryText());
        fillList();
    }
    // Ticking a line also comes through here. Moving the focus without a change of page would pull
    // it away from where the user put it, for example from the confirm button back to the list.
    if (page != before) {
        // The page shown takes the keys: its button, or the list of lines.
        QWidget* next = nullptr;
        switch (state_.view()) {
            case BankReconAiMatchState::View::pickFile:
                next = choose_;
                break;
            case BankReconAiMatchState::View::busy:
                // The busy page has no button or list to take the focus, so the screen itself
                // does.
                next = this;
                break;
            case BankReconAiMatchState::View::error:
                next = tryAgain_;
                break;
            case BankReconAiMatchState::View::lines:
                // With no lines there is nothing to tick, so the focus goes to the confirm button,
                // which then saves nothing and closes the page.
                next = state_.lines().empty() ? static_cast<QWidget*>(confirm_) : list_;
                break;
        }
        if (next && isVisible()) next->setFocus(Qt::OtherFocusReason);
    }
}

void BankReconAiMatchScreen::fillList() {
    // clear() drops the current row, so it is read first and put back at the end.
    const int current = list_->currentRow();
    list_->clear();
    const auto& lines = state_.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const BankStatementLine& l = lines[i];
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 6, 8, 6);
        auto* tick = new QCheckBox(row);
        tick->setObjectName(QStringLiteral("breconAiTick%1").arg(i));
        // A click on the tick leaves the focus where it was, so Space on the list goes on toggling
        // the current row.
        tick->setFocusPolicy(Qt::NoFocus);
        // Set before the signal is connected. Otherwise building a ticked row would call
        // setSelected(), which emits changed and starts another fillList() inside this one.
        tick->setChecked(l.selected && l.match);
        tick->setEnabled(l.match.has_value());
        connect(tick, &QCheckBox::toggled, this,
                [this, i](bool on) { state_.setSelected(int(i), on); });
        h->addWidget(tick);
        auto* text = new QVBoxLayout();
        auto* title = new QLabel(l.date + QStringLiteral(" — ") + l.description, row);
        text->addWidget(title);
        auto* match = new QLabel(row);
        if (l.match) {
            match->setText(QStringLiteral("Matched: ") + l.match->voucherType + QStringLiteral(" ") +
                           l.match->voucherNo + QStringLiteral(" (") + l.match->otherLabel +
                           QStringLiteral(")"));
            match->setStyleSheet(QStringLiteral("color: #1D4ED8;"));
        } else {
            match->setText(uiText("brecon_ai_no_match_found"));
            match->setStyleSheet(control_styles::mutedText());
        }
        text->addWidget(match);
        h->addLayout(text, 1);
        auto* amount = new QLabel((l.isCredit ? QStringLiteral("+") : QStringLiteral("-")) +
                                      QStringLiteral("₹") + money::fixedText(l.amount),
                                  row);
        amount->setStyleSheet(l.isCredit ? QStringLiteral("font-weight: 700; color: #166534;")
                                         : QStringLiteral("font-weight: 700; color: #991B1B;"));
        h->addWidget(amount);
        auto* item = new QListWidgetItem(list_);
        // The item has no text of its own, so it must be told the size of the widget laid over it.
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);
    }
    // On the first fill there is no current row and -1 becomes 0; if row 5 was current and 3 lines
    // are left, row 2 is taken. The empty check is required, because clamp() needs an upper bound
    // that is not below the lower one.
    if (!lines.empty()) list_->setCurrentRow(std::clamp(current, 0, int(lines.size()) - 1));
}

QCoro::Task<> BankReconAiMatchScreen::confirm() {
    QPointer<BankReconAiMatchScreen> self(this);
    QCoro::Task<std::optional<int>> saving = state_.confirmAndSave();
    const std::optional<int> count = co_await std::move(saving);
    // No count means that the save failed and its message went out through failed; the page then
    // stays open with its ticks. A count of 0 goes on and closes the page without a notice.
    if (!self || !count) co_return;
    if (*count > 0) {
        if (NoticeBar* bar = NoticeBar::of(this))
            bar->post(AppStrings::template_(QStringLiteral("brecon_ai_entries_cleared_template"),
                                            {{QStringLiteral("count"), QString::number(*count)}}),
                      NoticeBar::Tone::success);
    }
    // The pop comes last, so that nothing here touches the page once it has left the stack.
    if (NavigatorStack* nav = NavigatorStack::of(this)) nav->pop();
}

bool BankReconAiMatchScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == list_ && key->key() == Qt::Key_Space) {
            const int row = list_->currentRow();
            // setSelected() ignores a line without a match, so Space on such a line changes
            // nothing.
            if (row >= 0 && row < int(state_.lines().size()))
                state_.setSelected(row, !state_.lines()[size_t(row)].selected);
            // Consumed even when there is no current row, so the list does not act on Space
            // itself.
            return true;
        }
        if (watched == list_ && enter) {
            // Enter on the list only moves to the confirm button, so saving from the list takes a
            // second Enter.
            confirm_->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (enter) {
            // A disabled button is not clicked; its key goes on to the base class.
            if (auto* button = qobject_cast<QPushButton*>(watched); button && button->isEnabled()) {
                button->click();
                return true;
            }
        }
    }
    return ReportPage::eventFilter(watched, event);
}

}  // namespace orvanta
