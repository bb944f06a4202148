#pragma once
// The item master screen: a new item, or the one `item` names, of one company. Its rules are
// AddItemScreenState's; this widget draws them and turns keys and clicks into state calls.
#include <qcoro/qcorotask.h>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "screens/masters/add_item_state.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace orvanta {

class CustomRequiredField;
class DuplicateNameGuard;

class AddItemScreen final : public QWidget {
    Q_OBJECT
  public:
    // Receives the saved name.
    using OnSaved = std::function<void(const QString& name)>;

    // `sources` are the books the items are read from and saved in.
    AddItemScreen(ItemBillSources sources, QString companyId, QString initialName = QString(),
                  OnSaved onSaved = {}, std::optional<QString> item = std::nullopt,
                  QWidget* parent = nullptr);
    ~AddItemScreen() override;

    const QString& companyId() const { return companyId_; }
    const QString& initialName() const { return initialName_; }
    const std::optional<QString>& item() const { return item_; }
    AddItemScreenState& state() { return *state_; }

    // The long-press list of the company's items (opened by a press held on the page).
    QCoro::Task<> showExistingItems();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void refresh();
    QCoro::Task<> updateHsnOptions(QString text);
    void updateUnitOptions();
    void pickHsn(int row);
    void pickUnit(int row);
    void runSave();
    void itemActions(const QVariantMap& row);

    QString companyId_;
    QString initialName_;
    std::optional<QString> item_;
    AddItemScreenState* state_ = nullptr;  // child
    DuplicateNameGuard* nameGuard_ = nullptr;
    CustomRequiredField* name_ = nullptr;
    QLineEdit* hsn_ = nullptr;
    QLabel* hsnCheck_ = nullptr;
    QLabel* hsnError_ = nullptr;
    QListWidget* hsnList_ = nullptr;
    std::vector<HsnSearchResult> hsnOptions_;
    QLineEdit* unit_ = nullptr;
    QLabel* unitError_ = nullptr;
    QListWidget* unitList_ = nullptr;
    QLineEdit* purchase_ = nullptr;
    QLineEdit* selling_ = nullptr;
    QLabel* purchaseNote_ = nullptr;  // under each price: a figure too large
    QLabel* sellingNote_ = nullptr;
    QLineEdit* gstRate_ = nullptr;
    QLabel* autoBadge_ = nullptr;
    QLabel* gstError_ = nullptr;
    QPushButton* save_ = nullptr;
    QTimer* longPress_ = nullptr;
    bool validated_ = false;
};

}  // namespace orvanta
