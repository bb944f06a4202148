/*
 * Keeps a month box, a note and a challan line in step with what the owner passes to show(), and
 * reports a picked month through the stored callback. Each box entry carries its month key as item
 * data beside the visible label, so the callback receives the key.
 */
#include "vouchers/bank/tds_month_section.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "vouchers/bank/payment_tds.h"

namespace orvanta {

TdsMonthSection::TdsMonthSection(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tdsMonthSection"));
    auto* label = new QLabel(AppStrings::of(QStringLiteral("payment_tds_month_label")), this);
    months_ = new QComboBox(this);
    months_->setObjectName(QStringLiteral("tdsMonth"));
    months_->setMinimumWidth(140);
    label->setBuddy(months_);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("note"));
    note_->setWordWrap(true);
    challan_ = new QLabel(this);
    challan_->setObjectName(QStringLiteral("challan"));
    challan_->setStyleSheet(QStringLiteral("font-weight: 700;"));
    challan_->hide();

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(months_);
    row->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(row);
    outer->addWidget(note_);
    outer->addWidget(challan_);

    // The activated signal comes from the user's choice, not from setCurrentIndex; filling_ also
    // keeps a refill from being reported. Until a callback is set, a pick has no effect.
    connect(months_, &QComboBox::activated, this, [this](int index) {
        if (!filling_ && chosen_ && index >= 0) chosen_(months_->itemData(index).toString());
    });
}

// This overload hides QWidget::show(), so code holding this type uses setVisible(true) to display
// the widget.
void TdsMonthSection::show(const QStringList& months, const std::optional<QString>& month,
                           const QString& note, bool late,
                           const std::optional<QString>& challanLine) {
    filling_ = true;
    months_->clear();
    for (const QString& m : months) months_->addItem(PaymentTds::monthLabel(m), m);
    // An index of -1 leaves the box blank, both without a month and when indexOf does not find it.
    // With 2024-04 and 2024-05 offered, 2024-05 selects index 1.
    months_->setCurrentIndex(month ? int(months.indexOf(*month)) : -1);
    filling_ = false;
    note_->setText(note);
    note_->setStyleSheet(late ? QStringLiteral("color: #B45309;")
                              : QStringLiteral("color: #2E7D32;"));
    challan_->setVisible(challanLine.has_value());
    if (challanLine) challan_->setText(*challanLine);
}

}  // namespace orvanta
