#pragma once
// The outstanding report of a company, optionally of one group and as at a date.
// Not built yet: a placeholder that shows its title and arguments.
#include <optional>

#include "screens/shell/placeholder_screen.h"

namespace orvanta {

class OutstandingScreen final : public PlaceholderScreen {
  public:
    explicit OutstandingScreen(QString companyId, std::optional<QString> groupCode = std::nullopt,
                               std::optional<QString> reportDate = std::nullopt,
                               QWidget* parent = nullptr)
        : PlaceholderScreen(
              QStringLiteral("rpt_outstanding_title"),
              {arg("companyId", companyId), arg("groupCode", groupCode.value_or(QString())),
               arg("reportDate", reportDate.value_or(QString()))},
              parent),
          companyId_(std::move(companyId)),
          groupCode_(std::move(groupCode)),
          reportDate_(std::move(reportDate)) {
        setObjectName(QStringLiteral("outstandingScreen"));
    }

    const QString& companyId() const { return companyId_; }
    const std::optional<QString>& groupCode() const { return groupCode_; }
    const std::optional<QString>& reportDate() const { return reportDate_; }

  private:
    QString companyId_;
    std::optional<QString> groupCode_;
    std::optional<QString> reportDate_;
};

}  // namespace orvanta
