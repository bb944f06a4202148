/*
 * Draws the card with the taxable amount, the three GST fields and the round-off, and reports what
 * the user types in them. Data runs both ways: draw copies the totals and the texts of the bill's
 * lines into the widgets, and an edit goes out through onEdited with the field's number. The card
 * computes no tax itself and has no title or captions until the first draw.
 */
#include "vouchers/common/item_bill_tax_summary.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "models/notifiers/app_notifiers.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "vouchers/common/item_lines_part.h"

namespace orvanta {

QString ItemBillTaxSummary::twoDecimals(double value) {
    const double r = money::round(value, 2);
    // A tiny negative such as -0.001 can round to negative zero, which would print as "-0.00"; it
    // compares equal to 0 and is replaced by a plain 0.0.
    return QString::number(r == 0 ? 0.0 : r, 'f', 2);
}

// QLineEdit::setText moves the cursor to the end, so writing the same text back would disturb a
// user typing in the middle of a figure.
void ItemBillTaxSummary::setTextIfChanged(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

ItemBillTaxSummary::ItemBillTaxSummary(const QString& prefix,
                                       std::function<void(int, const QString&)> onEdited,
                                       QWidget* parent)
    : QFrame(parent) {
    // The name is set first because the style sheet's selector is built from it; the selector
    // keeps the border off the child widgets.
    setObjectName(prefix + QStringLiteral("Summary"));
    setStyleSheet(QStringLiteral("#%1 { border: 1px solid #C5CAE9; border-radius: 8px; "
                                 "background: white; }")
                      .arg(objectName()));
    auto* box = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px; color: #1A365D;"));
    box->addWidget(title_);
    // Gives back the wrapper widget, so that draw can hide a caption and its field together.
    const auto row = [&](QLabel* label, QWidget* value) {
        auto* w = new QWidget;
        auto* r = new QHBoxLayout(w);
        r->setContentsMargins(0, 2, 0, 2);
        r->addWidget(label);
        r->addStretch(1);
        r->addWidget(value);
        box->addWidget(w);
        return w;
    };
    taxableLabel_ = new QLabel;
    taxableValue_ = new QLabel;
    taxableValue_->setObjectName(prefix + QStringLiteral("Taxable"));
    row(taxableLabel_, taxableValue_);
    const char* labels[] = {"CGST", "SGST", "IGST", "Rounded Off"};
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit;
        edit->setObjectName(prefix + QStringLiteral("Tax%1").arg(i));
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(120);
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        edit->setMaxLength(figure_limits::kMaxLength);
        fields_[i] = edit;
        // textEdited fires for the user's typing and not for setText, so draw filling the fields
        // does not come back through onEdited.
        connect(edit, &QLineEdit::textEdited, this, [onEdited, i](const QString& t) {
            if (onEdited) onEdited(i, t);
        });
        QWidget* w = row(new QLabel(QString::fromUtf8(labels[i])), edit);
        // The round-off row, number 3, is not kept, as draw never hides it.
        if (i < 3) taxRows_[i] = w;
    }
}

QLineEdit* ItemBillTaxSummary::field(int which) const {
    return which >= 0 && which < 4 ? fields_[which] : nullptr;
}

void ItemBillTaxSummary::draw(const PurchaseTotals& t, const ItemLinesPart& lines) {
    const bool gst = isGstApplicableNotifier().value();
    title_->setText(gst ? QStringLiteral("Tax Summary") : QStringLiteral("Bill Summary"));
    taxableLabel_->setText(gst ? QStringLiteral("Taxable Amt") : QStringLiteral("Sub Total"));
    taxableValue_->setText(twoDecimals(t.taxable));
    // Tested in whole paise, so a remainder such as 0.004 does not bring up the tax rows. Within a
    // state CGST and SGST show, otherwise IGST; hidden fields are still filled below, so they are
    // current when their row appears.
    const bool taxRows = gst && money::toPaise(t.taxable) > 0;
    taxRows_[0]->setVisible(taxRows && lines._isIntraState);
    taxRows_[1]->setVisible(taxRows && lines._isIntraState);
    taxRows_[2]->setVisible(taxRows && !lines._isIntraState);
    setTextIfChanged(fields_[0], lines._cgstController);
    setTextIfChanged(fields_[1], lines._sgstController);
    setTextIfChanged(fields_[2], lines._igstController);
    setTextIfChanged(fields_[3], lines._roundOffController);
}

}  // namespace orvanta
