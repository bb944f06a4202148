#pragma once
// The account master screen: a new account, or the one `accountCode` names.
// Not built yet: a placeholder that shows its title and arguments.
#include <functional>
#include <optional>

#include "screens/placeholder_screen.h"

namespace orvanta {

class AddAccountScreen final : public PlaceholderScreen {
  public:
    // Receives the saved name.
    using OnSaved = std::function<void(const QString& name)>;

    AddAccountScreen(QString companyId, QString initialName = QString(), OnSaved onSaved = {},
                     std::optional<QString> accountCode = std::nullopt, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("welcome_add_account"),
                            {arg("companyId", companyId), arg("initialName", initialName),
                             arg("onSaved", onSaved ? QStringLiteral("given") : QString()),
                             arg("accountCode", accountCode.value_or(QString()))},
                            parent),
          companyId_(std::move(companyId)),
          initialName_(std::move(initialName)),
          onSaved_(std::move(onSaved)),
          accountCode_(std::move(accountCode)) {
        setObjectName(QStringLiteral("addAccountScreen"));
    }

    const QString& companyId() const { return companyId_; }
    const QString& initialName() const { return initialName_; }
    const OnSaved& onSaved() const { return onSaved_; }
    const std::optional<QString>& accountCode() const { return accountCode_; }

  private:
    QString companyId_;
    QString initialName_;
    OnSaved onSaved_;
    std::optional<QString> accountCode_;
};

}  // namespace orvanta
