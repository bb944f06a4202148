/*
 * Builds one row from a caption label and an input widget, which becomes a child of the row; the
 * caption can be replaced afterwards.
 */
#include "labeled_field.h"

#include <QtGui/QColor>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace orvanta {

LabeledField::LabeledField(const QString& label, QWidget* field,
                           std::optional<TextStyle> labelStyle, QWidget* parent)
    : QWidget(parent), field_(field) {
    const TextStyle style = labelStyle.value_or(defaultLabelStyle());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    label_ = new QLabel(label, this);
    label_->setFixedWidth(kLabelWidth);
    label_->setWordWrap(true);
    label_->setFont(style.font());
    // HexArgb writes the colour as #AARRGGBB, so the alpha survives into the style sheet: the
    // default 0xFF1A365D gives "color: #ff1a365d;".
    label_->setStyleSheet(QStringLiteral("color: ") +
                          QColor::fromRgba(style.color).name(QColor::HexArgb) +
                          QStringLiteral(";"));
    row->addWidget(label_, 0, Qt::AlignVCenter);
    field_->setParent(this);
    row->addWidget(field_, 1);
}

void LabeledField::setLabel(const QString& label) {
    label_->setText(label);
}

}  // namespace orvanta
