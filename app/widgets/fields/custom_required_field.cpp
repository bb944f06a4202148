/*
 * Pairs a line edit with an error label beneath it and feeds the label from two separate errors,
 * one from the check and one from the screen. validate() and setErrorText() each store their own
 * and call refresh(), which shows the one that shownError() picks. Typing takes another path:
 * onEdited() passes the new value through the formatters in turn and writes the outcome back with
 * its selection. The focus ring is painted by this widget, around the edit.
 */
#include "custom_required_field.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "theme/app_colors.h"
#include "theme/app_theme.h"

namespace orvanta {

namespace {

// The focus ring lies this far outside the outline, in the room the field keeps around it.
constexpr int kRingRoom = 3;

}  // namespace

CustomRequiredField::CustomRequiredField(const QString& hintText, const QString& requiredMessage,
                                         std::vector<InputFormatter> inputFormatters,
                                         std::optional<QString> errorText, QWidget* parent)
    : QWidget(parent),
      requiredMessage_(requiredMessage),
      formatters_(std::move(inputFormatters)),
      errorText_(std::move(errorText)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kRingRoom, kRingRoom, kRingRoom, 0);
    column->setSpacing(4);
    edit_ = new QLineEdit(this);
    edit_->installEventFilter(this);
    edit_->setPlaceholderText(hintText);
    column->addWidget(edit_);
    error_ = new QLabel(this);
    error_->setWordWrap(true);
    error_->setFont(TextStyle{12, QFont::Normal, AppTheme::light().error, 0}.font());
    error_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    column->addWidget(error_);
    // textEdited comes from the user's edits and not from setText(), so the write-back in
    // onEdited() does not call it again, and text set by code bypasses the formatters.
    connect(edit_, &QLineEdit::textEdited, this, &CustomRequiredField::onEdited);
    refresh();
}

std::optional<QString> CustomRequiredField::check(const QString& text,
                                                  const QString& requiredMessage) {
    if (text.trimmed().isEmpty()) return requiredMessage;
    return std::nullopt;
}

QString CustomRequiredField::text() const {
    return edit_->text();
}

void CustomRequiredField::setText(const QString& text) {
    edit_->setText(text);
    // The formatters are given last_ as the value before an edit, so it must follow text set by
    // code too.
    last_ = TextEditValue::collapsed(text, static_cast<int>(text.size()));
}

void CustomRequiredField::setErrorText(std::optional<QString> errorText) {
    errorText_ = std::move(errorText);
    refresh();
}

std::optional<QString> CustomRequiredField::validate() {
    validationError_ = check(edit_->text(), requiredMessage_);
    refresh();
    return validationError_;
}

std::optional<QString> CustomRequiredField::shownError() const {
    return validationError_ ? validationError_ : errorText_;
}

void CustomRequiredField::onEdited(const QString& text) {
    TextEditValue value = TextEditValue::collapsed(text, edit_->cursorPosition());
    for (const auto& formatter : formatters_)
        if (formatter) value = formatter(last_, value);
    // Written back only when a formatter changed it: QLineEdit::setText() clears the undo history
    // and moves the cursor to the end.
    if (value.text != text) edit_->setText(value.text);
    const int size = static_cast<int>(value.text.size());
    // A negative base means the end of the text and a negative extent means the base; other values
    // are held inside the text. With size 5, base 9 becomes 5 and extent -1 follows it, which is a
    // plain cursor.
    const int base = value.selectionBase < 0 ? size : qBound(0, value.selectionBase, size);
    const int extent = value.selectionExtent < 0 ? base : qBound(0, value.selectionExtent, size);
    // A selection may run backwards: base 4 and extent 1 give the length -3, which selects to the
    // left and leaves the cursor at 1.
    if (base == extent)
        edit_->setCursorPosition(base);
    else
        edit_->setSelection(base, extent - base);
    last_ = TextEditValue{value.text, base, extent};
}

bool CustomRequiredField::eventFilter(QObject* watched, QEvent* event) {
    // The ring lies on this widget, outside the edit, so a change of the edit's focus must ask for
    // its repaint here.
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void CustomRequiredField::paintEvent(QPaintEvent*) {
    if (!edit_->hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::color(AppColors::focusRing), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(edit_->geometry()).adjusted(-2, -2, 2, 2), 6, 6);
}

// Border and padding add up alike in both looks, 2 + 9 = 1 + 10 and 2 + 11 = 1 + 12, so the text
// stays in place when an error comes or goes.
void CustomRequiredField::refresh() {
    const std::optional<QString> shown = shownError();
    error_->setVisible(shown.has_value());
    error_->setText(shown.value_or(QString()));
    // Black 1 px, red 2 px while an error shows; corner radius 4 either way.
    edit_->setStyleSheet(shown ? QStringLiteral("QLineEdit { border: 2px solid #D32F2F; "
                                                "border-radius: 4px; background: white; "
                                                "padding: 9px 11px; }")
                               : QStringLiteral("QLineEdit { border: 1px solid black; "
                                                "border-radius: 4px; background: white; "
                                                "padding: 10px 12px; }"));
}

}  // namespace orvanta
