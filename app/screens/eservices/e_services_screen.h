#pragma once
// The e-services screen of a company: one card per portal (following GST and TDS
// applicability) and the income-tax computation, a pencil on each card whose login is stored.
// Cards and pencils take Tab, Up/Down move between cards, Enter or Space presses.
#include <qcoro/qcorotask.h>
#include <QtWidgets/QWidget>

#include <map>

#include "models/e_service_type.h"
#include "screens/eservices/e_services_state.h"
#include "vouchers/common/item_bill_sources.h"

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvanta {

class AppBar;
struct MakerContact;

class EServicesScreen final : public QWidget {
    Q_OBJECT
  public:
    // The portals and the computation open over `sources`; the footer shows the contacts of
    // `maker`.
    EServicesScreen(ItemBillSources sources, const MakerContact& maker, QString companyId,
                    QWidget* parent = nullptr,
                    EServiceLoginStore store = EServiceLoginStore::repository());
    ~EServicesScreen() override;

    // The identifier the route gave (empty when none).
    const QString& companyId() const { return companyId_; }
    EServicesState& state() { return state_; }
    // The card of a type and its pencil; none while hidden.
    QPushButton* card(EServiceType type) const;
    QToolButton* pencil(EServiceType type) const;

    QCoro::Task<> _onCardTap(EServiceType type);
    QCoro::Task<> _onEditTap(EServiceType type);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void rebuild();
    void refreshPencils();
    void retranslate();

    ItemBillSources sources_;
    QString companyId_;
    EServicesState state_;
    AppBar* bar_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    std::map<EServiceType, QPushButton*> cards_;
    std::map<EServiceType, QToolButton*> pencils_;
};

}  // namespace orvanta
