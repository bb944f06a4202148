#pragma once
// The section below a TDS payment's grid: the month whose tax it deposits, the note on late
// interest and, on a viewed payment, the challan's line.
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;

namespace orvanta {

class TdsMonthSection final : public QWidget {
    Q_OBJECT
  public:
    explicit TdsMonthSection(QWidget* parent = nullptr);

    // The months offered ("YYYY-MM", shown by their labels), the one shown (none: empty), the
    // note (orange when it is the late-interest one), and the challan line (none: no line).
    void show(const QStringList& months, const std::optional<QString>& month, const QString& note,
              bool late, const std::optional<QString>& challanLine);
    // Runs with the month the user picks.
    void onMonthChosen(std::function<void(const QString&)> chosen) { chosen_ = std::move(chosen); }

  private:
    QComboBox* months_;
    QLabel* note_;
    QLabel* challan_;
    std::function<void(const QString&)> chosen_;
    bool filling_ = false;
};

}  // namespace orvanta
