/*
 * Shows a popup in which a party's bills are ticked and given amounts, working directly on a
 * BillWiseAllocation owned by the caller. Control runs in a loop: a tick or Enter changes or
 * confirms the allocation, redraw() copies its rows and foot back into the widgets, and onEdited
 * tells the caller. The widgets hold no figures of their own, and there is no cancel path: edits
 * are in the allocation at once, however the popup closes. run() shows the dialog and suspends
 * until it finishes.
 */
#include "vouchers/common/dialogs/bill_by_bill_dialog.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include "language/app_strings.h"
#include "vouchers/common/amounts/amount_text.h"
#include "vouchers/common/dialogs/bill_wise_allocation.h"

namespace orvanta {

namespace {

// Settled leaves the switch and shares the green return at the end, which also serves a value
// outside the enum.
QString colour(AllocationFoot::Tone tone) {
    switch (tone) {
        case AllocationFoot::Tone::OnAccount:
            return QStringLiteral("#B45309");  // an orange dark enough for text on white
        case AllocationFoot::Tone::Over:
            return QStringLiteral("#C62828");
        case AllocationFoot::Tone::Settled:
            break;
    }
    return QStringLiteral("#2E7D32");
}

}  // namespace

BillByBillDialog::BillByBillDialog(BillWiseAllocation& allocation, const QString& partyName,
                                   QWidget* parent, std::function<void()> onEdited)
    : QDialog(parent), allocation_(allocation), onEdited_(std::move(onEdited)) {
    setObjectName(QStringLiteral("billByBillDialog"));
    // A popup closes at a click beside it, as the dialog should; it has no title bar, so the
    // title is drawn as the first line.
    setWindowFlags(Qt::Popup);
    const QString title = AppStrings::of(QStringLiteral("dsk_bill_by_bill_title")) +
                          QStringLiteral(" — ") + partyName;
    setWindowTitle(title);
    // The selector uses the object name set above, so the border and background apply to the
    // dialog alone and not to the widgets inside it.
    setStyleSheet(
        QStringLiteral("#billByBillDialog { background: white; border: 1px solid #94A3B8; }"));

    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("title"));
    heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    outer->addWidget(heading);

    auto* strip = new QLabel(
        QStringLiteral("Bill-by-bill Adjustment (FIFO auto-suggested — editable)"), this);
    strip->setStyleSheet(QStringLiteral("background: #E6EFFB; padding: 6px; font-weight: 600;"));
    outer->addWidget(strip);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    build(rows);
    rows->addStretch();
    scroll->setWidget(body);
    scroll->setFixedWidth(560);
    // Needs build() to have filled lines_. Three bills give 56 * 3 + 8 = 176 pixels; seven would
    // give 400 and are held at 360, with the rest reached by scrolling.
    scroll->setMinimumHeight(std::min<int>(360, 56 * int(lines_.size()) + 8));
    outer->addWidget(scroll, 1);

    auto* foot = new QHBoxLayout;
    allocated_ = new QLabel(this);
    allocated_->setObjectName(QStringLiteral("allocated"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    foot->addWidget(allocated_);
    foot->addWidget(status_, 1);
    outer->addLayout(foot);

    auto* ok = new QPushButton(AppStrings::of(QStringLiteral("dsk_ok")), this);
    ok->setObjectName(QStringLiteral("ok"));
    // Otherwise Enter in an amount field would also press this button and close the dialog,
    // instead of only confirming the amount.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    outer->addLayout(buttons);
    redraw();
    ok->setFocus();
}

// Makes one line of widgets per allocation row. The handlers keep the index i, and redraw() pairs
// lines_[i] with row i, so rows must not be added, removed or reordered while the dialog is open.
void BillByBillDialog::build(QVBoxLayout* rows) {
    const auto& allocation = allocation_.rows();
    for (size_t i = 0; i < allocation.size(); ++i) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(4, 2, 4, 2);
        auto* tick = new QCheckBox(row);
        tick->setObjectName(QStringLiteral("tick"));
        auto* texts = new QVBoxLayout;
        auto* ref = new QLabel(allocation[i].refNo, row);
        ref->setStyleSheet(QStringLiteral("font-weight: 600;"));
        auto* due = new QLabel(row);
        due->setStyleSheet(QStringLiteral("color: #475569;"));
        texts->addWidget(ref);
        texts->addWidget(due);
        auto* amount = new QLineEdit(row);
        amount->setObjectName(QStringLiteral("amount"));
        amount->setAlignment(Qt::AlignRight);
        amount->setFixedWidth(130);
        amount->installEventFilter(this);
        h->addWidget(tick);
        h->addLayout(texts, 1);
        h->addWidget(amount);
        rows->addWidget(row);
        lines_.push_back({tick, due, amount});

        // Listens to clicked rather than toggled, because setChecked() in redraw() would emit
        // toggled and lead back here.
        connect(tick, &QCheckBox::clicked, this, [this, i](bool checked) {
            allocation_.tick(i, checked);
            redraw();
            if (onEdited_) onEdited_();
        });
        // Doesn't redraw, since that would rewrite the field during typing: a typed 5 would turn
        // into 5.00 with the cursor behind it. The foot and onEdited wait for Enter.
        connect(amount, &QLineEdit::textEdited, this,
                [this, i](const QString& text) { allocation_.typeAmount(i, text); });
        connect(amount, &QLineEdit::returnPressed, this, [this] {
            redraw();
            if (onEdited_) onEdited_();
        });
    }
}

void BillByBillDialog::redraw() {
    const auto& rows = allocation_.rows();
    for (size_t i = 0; i < lines_.size() && i < rows.size(); ++i) {
        const AllocationRow& r = rows[i];
        const Line& l = lines_[i];
        l.tick->setChecked(r.selected);
        l.due->setText(r.refDate + QStringLiteral(" • Due: ₹") +
                       amount_text::twoDecimals(r.balanceDue) + QLatin1Char(' ') + r.drCr);
        l.amount->setText(amount_text::twoDecimals(r.allocated));
        l.amount->setCursorPosition(int(l.amount->text().size()));
        // An amount can be typed only on a ticked bill.
        l.amount->setReadOnly(!r.selected);
    }
    const AllocationFoot foot = allocation_.foot();
    allocated_->setText(foot.allocated);
    status_->setText(foot.status);
    status_->setStyleSheet(QStringLiteral("color: ") + colour(foot.tone) + QStringLiteral(";"));
}

// Space in an amount field flips that row's tick, even when the field is read-only. click() emits
// clicked, so the change takes the same path as the mouse, and returning true keeps the space out
// of the text.
bool BillByBillDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        for (const Line& l : lines_) {
            if (l.amount != watched) continue;
            l.tick->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The allocation is held by reference across the suspension, so it must outlive the task; the name
// and callback are taken by value.
QCoro::Task<void> BillByBillDialog::run(BillWiseAllocation& allocation, QString partyName,
                                        QWidget* parent, std::function<void()> onEdited) {
    // The parent may delete the dialog during the wait, so the pointer is checked again before
    // deleteLater().
    QPointer<BillByBillDialog> dialog(
        new BillByBillDialog(allocation, partyName, parent, std::move(onEdited)));
    if (parent) {
        const QRect area = parent->window()->geometry();
        // Sizes the dialog first, because centring uses its rect().
        dialog->adjustSize();
        dialog->move(area.center() - dialog->rect().center());
    }
    dialog->show();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) dialog->deleteLater();
}

}  // namespace orvanta
