#pragma once
// The TDS report screen.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/shell/placeholder_screen.h"

namespace orvanta {

class TdsReportScreen final : public PlaceholderScreen {
  public:
    explicit TdsReportScreen(QString companyId, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("rpt_tds_title"), {arg("companyId", companyId)}, parent),
          companyId_(std::move(companyId)) {
        setObjectName(QStringLiteral("tdsReportScreen"));
    }

    const QString& companyId() const { return companyId_; }

  private:
    QString companyId_;
};

}  // namespace orvanta
