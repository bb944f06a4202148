/*
 * Lays headings and fields into a grid and runs the calendar behind each date box. The bar keeps
 * no chosen date: a box's text comes from its read callback, and a picked date goes out through
 * its choose callback, so after a change the owner calls refresh() to update the boxes. A click,
 * or Enter turned into a click by the event filter, starts pick(), which waits for the calendar
 * without blocking.
 */
#include "reports/report_date_bar.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include "theme/control_styles.h"
#include "utils/report_format.h"
#include "vouchers/common/voucher_form_parts.h"
#include "widgets/icons/style_icon.h"

namespace orvanta {

ReportDateBar::ReportDateBar(Flow flow, QWidget* parent)
    : QWidget(parent),
      flow_(flow),
      grid_(new QGridLayout(this)),
      shown_([](const QDate& d) { return ReportFormat::_display(d); }) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(16);
    grid_->setVerticalSpacing(flow == Flow::stacked ? 8 : 4);
}

// The number of headings so far gives the next position, so dates and other fields share one
// numbering, the one setHeading() takes. Stacked, a column uses two grid rows: the third (at = 2)
// has its heading in row 4 and its field in row 5.
QLabel* ReportDateBar::addColumn(QWidget* field, const QString& heading) {
    auto* label = new QLabel(heading, this);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    const int at = static_cast<int>(headings_.size());
    if (field->parentWidget() != this) field->setParent(this);
    if (flow_ == Flow::sideBySide) {
        grid_->addWidget(label, 0, at);
        grid_->addWidget(field, 1, at);
    } else {
        grid_->addWidget(label, 2 * at, 0);
        grid_->addWidget(field, 2 * at + 1, 0);
    }
    headings_.push_back(label);
    return label;
}

QPushButton* ReportDateBar::addDate(const QString& objectName, const QString& heading, Read read,
                                    Choose choose) {
    auto* box = new QPushButton(this);
    box->setObjectName(objectName);
    box->setIcon(styleIcon(this, QStyle::SP_FileDialogContentsView));
    box->setMinimumHeight(38);
    box->setStyleSheet(control_styles::fieldBox());
    box->installEventFilter(this);
    QLabel* label = addColumn(box, heading);
    // The click handler captures the position, not a reference, because a later push_back may move
    // the entries of dates_.
    const size_t index = dates_.size();
    dates_.push_back({box, label, std::move(read), std::move(choose)});
    connect(box, &QPushButton::clicked, this, [this, index] { pick(index); });
    // read() is called at once, so the state behind it must already hold its date when the box is
    // added.
    box->setText(shown_(dates_.back().read()));
    return box;
}

void ReportDateBar::addField(QWidget* field, const QString& heading) {
    field->setMinimumHeight(38);
    addColumn(field, heading);
}

void ReportDateBar::setBounds(QDate first, QDate last) {
    first_ = first;
    last_ = last;
}

void ReportDateBar::setShown(Shown shown) {
    shown_ = std::move(shown);
    refresh();
}

void ReportDateBar::setHeading(int column, const QString& text) {
    // at() throws std::out_of_range for a column that has not been added, a negative one included.
    headings_.at(static_cast<size_t>(column))->setText(text);
}

void ReportDateBar::refresh() {
    for (const DateBox& d : dates_) d.box->setText(shown_(d.read()));
}

QCoro::Task<> ReportDateBar::pick(size_t index) {
    // The bar can be destroyed while the calendar is open; the guarded pointer tells so after the
    // wait, before any member is touched.
    QPointer<ReportDateBar> self(this);
    const DateBox& date = dates_[index];
    QCoro::Task<std::optional<QDate>> picking =
        voucher_form::pickDate(this, date.read(), date.heading->text(), first_, last_);
    const std::optional<QDate> chosen = co_await std::move(picking);
    if (!self) co_return;
    // The state may redraw the page from choose(): the box is read again after it.
    if (chosen) dates_[index].choose(*chosen);
    // choose() runs the owner's code, which may destroy the bar, hence the second check. The focus
    // returns to the box after a cancelled pick too.
    if (self) dates_[index].box->setFocus(Qt::OtherFocusReason);
}

bool ReportDateBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        auto* box = qobject_cast<QPushButton*>(watched);
        if (enter && key->modifiers() == Qt::NoModifier && box && box->isEnabled()) {
            box->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvanta
