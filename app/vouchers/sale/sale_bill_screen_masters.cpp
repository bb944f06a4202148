// The account and item master screens as the sale bill opens them in place.
#include <QtCore/QPointer>

#include "screens/masters/account/add_account_screen.h"
#include "screens/masters/add_item_screen.h"
#include "navigation/navigator_stack.h"
#include "vouchers/sale/sale_bill_masters.h"

namespace orvanta {

namespace {

// The account and item masters as pages over the bill.
class QtSaleBillMasters final : public SaleBillMasters {
  public:
    // The screen is watched, not owned: screen_ turns null once the widget is destroyed.
    QtSaleBillMasters(QWidget* screen, ItemBillSources sources)
        : screen_(screen), sources_(std::move(sources)) {}

    // Pushes the account page and resumes when it closes. Without a screen or a navigator it
    // returns an empty Outcome at once.
    QCoro::Task<Outcome> openAccount(QString companyId, QString initialName,
                                     std::optional<QString> accountCode) override {
        NavigatorStack* nav = screen_ ? NavigatorStack::of(screen_) : nullptr;
        if (!nav) co_return Outcome{};
        // Shared by the page's callback and this coroutine, so the value lasts until both have let
        // go. It stays empty if the page never reports a save.
        auto name = std::make_shared<std::optional<QString>>();
        auto* page = new AddAccountScreen(
            sources_, std::move(companyId), std::move(initialName),
            [name](const QString& saved) { *name = saved; }, std::move(accountCode));
        const QVariant result = co_await nav->pushAndWait(page);
        // A page closed without a result gives an invalid QVariant, which counts as false. The
        // name is read after the wait, so the last one reported wins.
        co_return Outcome{result.isValid() && result.toBool(), *name};
    }

    // Works as openAccount does, with the item page. sources_ is passed without a move, so the
    // next opening still has it.
    QCoro::Task<Outcome> openItem(QString companyId, QString initialName,
                                  std::optional<QString> itemName) override {
        NavigatorStack* nav = screen_ ? NavigatorStack::of(screen_) : nullptr;
        if (!nav) co_return Outcome{};
        auto name = std::make_shared<std::optional<QString>>();
        auto* page = new AddItemScreen(
            sources_, std::move(companyId), std::move(initialName),
            [name](const QString& saved) { *name = saved; }, std::move(itemName));
        const QVariant result = co_await nav->pushAndWait(page);
        co_return Outcome{result.isValid() && result.toBool(), *name};
    }

  private:
    QPointer<QWidget> screen_;
    ItemBillSources sources_;
};

}  // namespace

// Callers get only the interface; the Qt class stays private to these lines.
std::shared_ptr<SaleBillMasters> screenSaleBillMasters(QWidget* screen, ItemBillSources sources) {
    return std::make_shared<QtSaleBillMasters>(screen, std::move(sources));
}

}  // namespace orvanta
