#pragma once
// The ledgers behind one heading of a profit and loss result: the heading's own-side lines with
// their amounts, the total strip, and what each line opens (its statement for the result's
// period, the depreciation schedule for a depreciation ledger, nothing for the Rounded Off line).
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "services/reports/profit_loss_helper.h"

namespace orvanta {

struct PlDrillTarget {
    enum class Kind { ledgerStatement, depreciationSchedule };
    Kind kind = Kind::ledgerStatement;
    QString companyId;
    QString accountCode;  // ledgerStatement only
    QString accountName;
    QString fromDate;  // yyyy-mm-dd
    QString toDate;
};

class PlGroupDrillDownState {
  public:
    PlGroupDrillDownState(QString companyId, PLHeading heading, QString fromDate, QString toDate);

    const QString& companyId() const { return companyId_; }
    const QString& title() const { return heading_.title; }
    const QString& fromDate() const { return from_; }
    const QString& toDate() const { return to_; }
    // "Total: " and the own-side total in the money format.
    QString totalText() const;
    // The own-side lines, in the heading's order.
    const std::vector<PLLineItem>& lines() const { return heading_.items; }
    // Whether the line answers a click (all but the Rounded Off line).
    bool opensSomething(int line) const;
    // What the line opens; nothing for the Rounded Off line or a line out of range.
    std::optional<PlDrillTarget> targetOf(int line) const;

  private:
    QString companyId_;
    PLHeading heading_;
    QString from_;
    QString to_;
};

}  // namespace orvanta
