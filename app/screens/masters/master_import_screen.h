#pragma once
// The spreadsheet import of masters.
// Not built yet: a placeholder that shows its title and arguments.
#include "screens/shell/placeholder_screen.h"

namespace orvanta {

class MasterImportScreen final : public PlaceholderScreen {
  public:
    explicit MasterImportScreen(QString companyId, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("dsk_help_import_data"), {arg("companyId", companyId)},
                            parent),
          companyId_(std::move(companyId)) {
        setObjectName(QStringLiteral("masterImportScreen"));
    }

    const QString& companyId() const { return companyId_; }

  private:
    QString companyId_;
};

}  // namespace orvanta
