/*
 * Puts captions over inputs, runs the calendar dialog and draws the states of the action button.
 * Qt parents own the widgets made here, except that the date dialog is handed over to awaitDialog,
 * with the picked day kept in the coroutine. The shorter pickDate only adds the voucher range and
 * passes on to the longer one. An ActionButton has no text until present() is called, which sets
 * its whole look anew each time.
 */
#include "vouchers/common/voucher_form_parts.h"

#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "theme/control_styles.h"
#include "utils/clock.h"
#include "utils/date_text.h"
#include "vouchers/common/dialogs/qt_voucher_dialogs.h"
#include "vouchers/common/picker_dates.h"
#include "widgets/icons/circular_progress_indicator.h"

namespace orvanta::voucher_form {

QWidget* labelled(const QString& text, QWidget* input, QWidget* parent, QLabel** label) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = new QLabel(text, box);
    caption->setStyleSheet(QStringLiteral("color: #1A365D; font-size: 12px; font-weight: 600;"));
    layout->addWidget(caption);
    // The input moves into the box, which from now on deletes it along with the caption.
    input->setParent(box);
    layout->addWidget(input);
    if (label) *label = caption;
    return box;
}

QString shownDate(const QDate& date) {
    return date_text::hyphenated(date);
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate current, QString title) {
    // Named first: GCC 12 frees a temporary with a destructor inside a co_await twice.
    QCoro::Task<std::optional<QDate>> pick = pickDate(
        parent, current, std::move(title), PickerDates::first(), PickerDates::last(Clock::today()));
    co_return co_await std::move(pick);
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QDate current, QString title,
                                           QDate first, QDate last) {
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(title);
    auto* calendar = new QCalendarWidget(dialog.get());
    calendar->setDateRange(first, last);
    // The range is set before this, so a current date outside it is moved to the nearest end: with
    // a first day of 2020-01-01, 2019-06-30 selects 2020-01-01.
    calendar->setSelectedDate(current);
    auto* layout = new QVBoxLayout(dialog.get());
    layout->addWidget(calendar);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog.get(), &QDialog::accept);
    // One click on a day is enough to accept; the calendar changes its selection before it reports
    // the click, so the new day is already in `picked`.
    QObject::connect(calendar, &QCalendarWidget::clicked, dialog.get(), &QDialog::accept);
    // The calendar lives as long as the dialog; read it before the dialog goes.
    QDate picked;
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar,
                     [&picked, calendar] { picked = calendar->selectedDate(); });
    // Clicking the day already selected changes no selection, so without this first read the
    // choice would come back as nothing.
    picked = calendar->selectedDate();
    const bool accepted = co_await awaitDialog(std::move(dialog));
    if (!accepted || !picked.isValid()) co_return std::nullopt;
    co_return picked;
}

ActionButton::ActionButton(QWidget* parent) : QWidget(parent) {
    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("voucherAction"));
    button_->setMinimumHeight(46);
    button_->setCursor(Qt::PointingHandCursor);
    ring_ = new CircularProgressIndicator(22, button_);
    ring_->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
    // A layout inside the button itself, with equal stretches, keeps the ring centred over it.
    auto* inner = new QHBoxLayout(button_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addStretch();
    inner->addWidget(ring_);
    inner->addStretch();
}

void ActionButton::present(const QString& text, bool cancel, bool enabled, bool busy) {
    button_->setStyleSheet(control_styles::colourTile(
        cancel ? QColor(0xC6, 0x28, 0x28) : QColor(0x1A, 0x36, 0x5D),
        QStringLiteral("border-radius: 8px; font-size: 15px; font-weight: 600;")));
    // The text gives way to the ring while busy, as both take the middle of the button.
    button_->setText(busy ? QString() : (cancel ? QStringLiteral("✕  ") : QString()) + text);
    // Busy wins over `enabled`, so a second click cannot start the action again while it runs.
    button_->setEnabled(enabled && !busy);
    ring_->setVisible(busy);
}

bool ActionButton::busy() const {
    return ring_->isVisible();
}

}  // namespace orvanta::voucher_form
