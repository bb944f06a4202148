#pragma once
// A label of fixed width beside its input, on one row: the label 110 px wide, a gap of 8 px,
// the input taking the rest.
#include <QtWidgets/QWidget>

#include <optional>

#include "theme/app_theme.h"

class QLabel;

namespace orvanta {

class LabeledField final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kLabelWidth = 110;
    static constexpr int kGap = 8;

    // Takes ownership of `field`. Without a style the label is 11 px medium navy.
    LabeledField(const QString& label, QWidget* field,
                 std::optional<TextStyle> labelStyle = std::nullopt, QWidget* parent = nullptr);

    static TextStyle defaultLabelStyle() { return {11, QFont::Medium, 0xFF1A365D, 0}; }

    void setLabel(const QString& label);
    QLabel* label() const { return label_; }
    QWidget* field() const { return field_; }

  private:
    QLabel* label_;
    QWidget* field_;
};

}  // namespace orvanta
