#pragma once
// The debit note (purchase return) screen.
// Not built yet: a placeholder that shows its title and arguments.
#include <optional>

#include "screens/shell/placeholder_screen.h"

namespace orvanta {

class DebitNoteScreen final : public PlaceholderScreen {
  public:
    // `mode` "add" or "view" ("view" shows the saved voucher `voucherId` read-only).
    DebitNoteScreen(QString companyId, QString mode, std::optional<int> voucherId,
                    QWidget* parent = nullptr)
        : PlaceholderScreen(
              QStringLiteral("vtype_debit_note"),
              {arg("companyId", companyId), arg("mode", mode), arg("voucherId", voucherId)},
              parent),
          companyId_(std::move(companyId)),
          mode_(std::move(mode)),
          voucherId_(voucherId) {
        setObjectName(QStringLiteral("debitNoteScreen"));
    }

    const QString& companyId() const { return companyId_; }
    const QString& mode() const { return mode_; }
    std::optional<int> voucherId() const { return voucherId_; }

  private:
    QString companyId_;
    QString mode_;
    std::optional<int> voucherId_;
};

}  // namespace orvanta
