#pragma once
// The item master screen: a new item, or the one `item` names.
// Not built yet: a placeholder that shows its title and arguments.
#include <functional>
#include <optional>

#include "screens/placeholder_screen.h"

namespace orvanta {

class AddItemScreen final : public PlaceholderScreen {
  public:
    // Receives the saved name.
    using OnSaved = std::function<void(const QString& name)>;

    AddItemScreen(QString companyId, QString initialName = QString(), OnSaved onSaved = {},
                  std::optional<QString> item = std::nullopt, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("welcome_add_item"),
                            {arg("companyId", companyId), arg("initialName", initialName),
                             arg("onSaved", onSaved ? QStringLiteral("given") : QString()),
                             arg("item", item.value_or(QString()))},
                            parent),
          companyId_(std::move(companyId)),
          initialName_(std::move(initialName)),
          onSaved_(std::move(onSaved)),
          item_(std::move(item)) {
        setObjectName(QStringLiteral("addItemScreen"));
    }

    const QString& companyId() const { return companyId_; }
    const QString& initialName() const { return initialName_; }
    const OnSaved& onSaved() const { return onSaved_; }
    const std::optional<QString>& item() const { return item_; }

  private:
    QString companyId_;
    QString initialName_;
    OnSaved onSaved_;
    std::optional<QString> item_;
};

}  // namespace orvanta
