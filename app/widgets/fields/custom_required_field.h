#pragma once
// A text input that must not be left empty. Its check runs when the form around it is
// validated (on save) and then shows the blank message under the field; an error text given by
// the screen (a repeated name) shows at all times. While an error shows the outline is red; while
// the input has the focus a ring is drawn around the outline.
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

#include "utils/text/input_formatter.h"

class QLabel;
class QLineEdit;

namespace orvanta {

class CustomRequiredField final : public QWidget {
    Q_OBJECT
  public:
    CustomRequiredField(const QString& hintText, const QString& requiredMessage,
                        std::vector<InputFormatter> inputFormatters = {},
                        std::optional<QString> errorText = std::nullopt, QWidget* parent = nullptr);

    // The blank message when `text` is empty after trimming, else nothing.
    static std::optional<QString> check(const QString& text, const QString& requiredMessage);

    // The edited text and the focus: the line edit itself.
    QLineEdit* lineEdit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);

    // The screen's own error (nothing clears it).
    void setErrorText(std::optional<QString> errorText);
    // Runs the check, keeps its result until the next validation, and returns it.
    std::optional<QString> validate();
    // What shows under the field: the check's message, else the screen's error text.
    std::optional<QString> shownError() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void onEdited(const QString& text);
    void refresh();

    QLineEdit* edit_;
    QLabel* error_;
    QString requiredMessage_;
    std::vector<InputFormatter> formatters_;
    std::optional<QString> errorText_;
    std::optional<QString> validationError_;
    TextEditValue last_;
};

}  // namespace orvanta
