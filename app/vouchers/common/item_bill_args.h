#pragma once
// The arguments an item bill's screen is opened with, as the sale bill, the purchase bill and
// the two notes keep them: what the state is handed (its books, preferences and drive), the
// company, "add" or "view", and the saved voucher a view shows.
#include <QtCore/QString>

#include <optional>
#include <utility>

#include "vouchers/common/item_bill_sources.h"

namespace orvanta {

class ItemBillArgs {
  public:
    // REQUIRES: `sources` has books, preferences and a drive.
    ItemBillArgs(ItemBillSources sources, QString companyId_, QString mode_,
                 std::optional<qint64> voucherId_)
        : companyId(std::move(companyId_)),
          mode(std::move(mode_)),
          voucherId(voucherId_),
          sources_(std::move(sources)) {}

    const QString companyId;
    const QString mode;
    const std::optional<qint64> voucherId;
    bool isViewMode() const { return mode == QStringLiteral("view"); }

    // What the state was handed.
    const ItemBillSources& sources() const { return sources_; }

  protected:
    CompanyBooks& books() const { return *sources_.books; }
    PreferenceStore& prefs() const { return sources_.prefs(); }
    DriveSyncService& drive() const { return sources_.drive(); }

  private:
    ItemBillSources sources_;
};

}  // namespace orvanta
