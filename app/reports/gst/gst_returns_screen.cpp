/*
 * Lays out a card for each of the two returns and connects its date boxes and View button to the
 * state object. A click on a date box starts a coroutine that waits for the picker and hands the
 * result to the state, whose changed signal makes refresh() rewrite the box texts. View asks the
 * state for an opening and pushes the matching summary screen when one comes back. The widget
 * arrays are filled by _returnCard(), so both cards have to be built before the tab order,
 * retranslate() or refresh() uses them.
 */
#include "reports/gst/gst_returns_screen.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "reports/gst/gst_summary_page.h"
#include "reports/gst/gstr1_summary_screen.h"
#include "reports/gst/gstr9_summary_screen.h"
#include "theme/control_styles.h"
#include "vouchers/common/voucher_form_parts.h"
#include "widgets/bars/notice_bar.h"

namespace orvanta {

namespace {

// Two slots per card, starting before ending: GSTR-1 has 0 and 1, GSTR-9 has 2 and 3, so the
// GSTR-9 ending date is 1 * 2 + 1 = 3. The box, text and label arrays are indexed with it.
std::size_t grSlot(GstReturnsScreenState::Return card, bool starting) {
    return std::size_t(card) * 2 + (starting ? 0 : 1);
}

const char* grObjectName(GstReturnsScreenState::Return card, bool starting) {
    if (card == GstReturnsScreenState::Return::gstr1)
        return starting ? "gstr1StartDate" : "gstr1EndDate";
    return starting ? "gstr9StartDate" : "gstr9EndDate";
}

}  // namespace

GstReturnsScreen::GstReturnsScreen(ReportSources sources, QString companyId, QWidget* parent)
    : ReportPage(QStringLiteral("gstReturnsScreen"), QStringLiteral("gst_returns_title"),
                 AppScreen::reports, parent, 20),
      sources_(std::move(sources)),
      state_(std::move(companyId)) {
    QWidget* body = this->body();
    QVBoxLayout* column = this->column();
    column->addWidget(_returnCard(Return::gstr1, body), 0, Qt::AlignHCenter);
    column->addWidget(_returnCard(Return::gstr9, body), 0, Qt::AlignHCenter);
    addFooter(sources_.maker);

    // Links each widget after the first to the one before it, which gives one Tab chain of six
    // stops through both cards.
    QWidget* previous = nullptr;
    for (Return card : {Return::gstr1, Return::gstr9})
        for (QWidget* next : {static_cast<QWidget*>(dateBox(card, true)),
                              static_cast<QWidget*>(dateBox(card, false)),
                              static_cast<QWidget*>(viewButton(card))}) {
            // The filter sees key events before the button does, so eventFilter() can turn Enter
            // into a click.
            next->installEventFilter(this);
            if (previous) setTabOrder(previous, next);
            previous = next;
        }

    connect(&state_, &GstReturnsScreenState::changed, this, [this] { refresh(); });
    connect(&state_, &GstReturnsScreenState::noticed, this, [this](const QString& text) {
        if (NoticeBar* bar = NoticeBar::of(this)) bar->post(text, NoticeBar::Tone::plain);
    });
    // The labels and View buttons were created without text; this call fills them and the date
    // boxes.
    retranslate();
}

QWidget* GstReturnsScreen::_returnCard(Return card, QWidget* parent) {
    auto* frame = new QFrame(parent);
    // The style below selects by this name, so the border and background stay on the frame and do
    // not reach the labels inside it.
    frame->setObjectName(QStringLiteral("gstReturnCard"));
    frame->setStyleSheet(QStringLiteral(
        "#gstReturnCard { background: white; border: 1px solid #CBD5E1; border-radius: 12px; }"));
    frame->setMinimumWidth(560);
    frame->setMaximumWidth(760);
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(12);
    auto* chip = new QLabel(GstReturnsScreenState::title(card), frame);
    chip->setObjectName(QStringLiteral("gstReturnChip"));
    chip->setStyleSheet(QStringLiteral("background: #1A365D; color: white; font-weight: 700;"
                                       " border-radius: 12px; padding: 4px 14px;"));
    v->addWidget(chip, 0, Qt::AlignLeft);

    auto* dates = new QHBoxLayout;
    dates->setSpacing(16);
    for (bool starting : {true, false}) {
        const std::size_t slot = grSlot(card, starting);
        auto* field = new QVBoxLayout;
        field->setSpacing(4);
        boxLabels_[slot] = new QLabel(frame);
        boxLabels_[slot]->setStyleSheet(QStringLiteral("color: #475569;"));
        field->addWidget(boxLabels_[slot]);
        // The box: the date (or the placeholder) at the left, the calendar at the right end.
        auto* box = new QPushButton(frame);
        box->setObjectName(QString::fromLatin1(grObjectName(card, starting)));
        box->setMinimumHeight(42);
        box->setStyleSheet(QStringLiteral(
            "QPushButton { background: white; border: 1px solid #94A3B8; border-radius: 6px; }"
            "QPushButton:focus { border: 2px solid #B45309; }"));
        auto* inside = new QHBoxLayout(box);
        inside->setContentsMargins(12, 0, 10, 0);
        auto* text = new QLabel(box);
        // The label covers part of the button; mouse events go past it, so a click on the text
        // presses the button.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(text, 1);
        auto* calendar = new QLabel(box);
        calendar->setAttribute(Qt::WA_TransparentForMouseEvents);
        calendar->setPixmap(gstIcon(GstIcon::calendar, QColor(0x1A, 0x36, 0x5D)).pixmap(20, 20));
        inside->addWidget(calendar);
        boxes_[slot] = box;
        boxTexts_[slot] = text;
        field->addWidget(box);
        dates->addLayout(field, 1);
        // The card and side are captured by value because the loop variables are gone when the
        // click arrives. keep() takes the task, since the picker may still be open when
        // _pickDate() first returns.
        connect(box, &QPushButton::clicked, this,
                [this, card, starting] { keep(_pickDate(card, starting)); });
    }
    v->addLayout(dates);

    auto* view = new QPushButton(frame);
    view->setObjectName(card == Return::gstr1 ? QStringLiteral("gstr1View")
                                              : QStringLiteral("gstr9View"));
    view->setMinimumHeight(44);
    view->setStyleSheet(
        QStringLiteral("QPushButton { background: #1A365D; color: white; border: 2px solid #1A365D;"
                       " border-radius: 8px; font-weight: 600; }"
                       "QPushButton:focus { border: 2px solid #B45309; }"));
    views_[size_t(card)] = view;
    v->addWidget(view);
    connect(view, &QPushButton::clicked, this, [this, card] { open(card); });
    return frame;
}

QPushButton* GstReturnsScreen::dateBox(Return card, bool starting) const {
    return boxes_[grSlot(card, starting)];
}

QString GstReturnsScreen::dateBoxText(Return card, bool starting) const {
    return boxTexts_[grSlot(card, starting)]->text();
}

// The state supplies both the text and whether a date is set; the colour follows the latter, since
// an unset box has text too, the placeholder.
void GstReturnsScreen::refresh() {
    for (Return card : {Return::gstr1, Return::gstr9})
        for (bool starting : {true, false}) {
            QLabel* text = boxTexts_[grSlot(card, starting)];
            const bool set = state_.date(card, starting).has_value();
            text->setText(state_.boxText(card, starting));
            text->setStyleSheet(set ? QStringLiteral("color: #0F172A;")
                                    : control_styles::mutedText());
        }
}

// Fills in the texts that depend on the language, then leaves the date boxes to refresh(), because
// their texts come from the state.
void GstReturnsScreen::retranslate() {
    for (Return card : {Return::gstr1, Return::gstr9}) {
        boxLabels_[grSlot(card, true)]->setText(uiText("gst_returns_starting_date"));
        boxLabels_[grSlot(card, false)]->setText(uiText("gst_returns_ending_date"));
        views_[size_t(card)]->setText(
            AppStrings::template_(QStringLiteral("gst_returns_view_button_template"),
                                  {{QStringLiteral("title"), GstReturnsScreenState::title(card)}}));
    }
    refresh();
}

QCoro::Task<> GstReturnsScreen::_pickDate(Return card, bool starting) {
    QPointer<GstReturnsScreen> self(this);
    QString title = boxLabels_[grSlot(card, starting)]->text();
    QCoro::Task<std::optional<QDate>> picking = voucher_form::pickDate(
        this, GstReturnsScreenState::pickerStart(), std::move(title),
        GstReturnsScreenState::firstPickable(), GstReturnsScreenState::lastPickable());
    const std::optional<QDate> picked = co_await std::move(picking);
    // The screen may have been closed while the picker was open, and state_ goes with it.
    if (!self) co_return;
    state_.choose(card, starting, picked);
}

void GstReturnsScreen::open(Return card) {
    // Without both dates the state has already emitted its notice, which the constructor's
    // connection posts, so nothing more is needed here.
    const std::optional<GstReturnsScreenState::Opening> opening = state_.open(card);
    if (!opening) return;
    NavigatorStack* nav = NavigatorStack::of(this);
    if (!nav) return;
    if (card == Return::gstr1)
        nav->push(new Gstr1SummaryScreen(sources_, opening->companyId, opening->from, opening->to));
    else
        nav->push(new Gstr9SummaryScreen(sources_, opening->companyId, opening->from, opening->to,
                                         opening->fyLabel));
}

// An event that clickOnEnter() handles is consumed; the base class sees the rest.
bool GstReturnsScreen::eventFilter(QObject* watched, QEvent* event) {
    return clickOnEnter(watched, event) || ReportPage::eventFilter(watched, event);
}

// Finished tasks are swept out at each call, so the list does not grow with every date picked. A
// task that is already done on arrival is not stored.
void GstReturnsScreen::keep(QCoro::Task<> task) {
    std::erase_if(running_, [](const QCoro::Task<>& t) { return t.isReady(); });
    if (!task.isReady()) running_.push_back(std::move(task));
}

}  // namespace orvanta
