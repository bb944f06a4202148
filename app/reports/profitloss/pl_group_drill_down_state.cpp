/*
 * Holds a copy of one heading and decides from a line's position what a click on it opens.
 * targetOf makes that decision alone; opensSomething only asks whether it yields a target, so the
 * two cannot disagree.
 */
#include "reports/profitloss/pl_group_drill_down_state.h"

#include "utils/report_format.h"

namespace orvanta {

PlGroupDrillDownState::PlGroupDrillDownState(QString companyId, PLHeading heading,
                                             QString fromDate, QString toDate)
    : companyId_(std::move(companyId)),
      heading_(std::move(heading)),
      from_(std::move(fromDate)),
      to_(std::move(toDate)) {}

QString PlGroupDrillDownState::totalText() const {
    return QStringLiteral("Total: ") + ReportFormat::formatIndianAmount(heading_.total);
}

bool PlGroupDrillDownState::opensSomething(int line) const { return targetOf(line).has_value(); }

std::optional<PlDrillTarget> PlGroupDrillDownState::targetOf(int line) const {
    if (line < 0 || line >= static_cast<int>(heading_.items.size())) return std::nullopt;
    const PLLineItem& item = heading_.items[static_cast<size_t>(line)];
    // The depreciation flag is tested before the account code, so such a line opens the schedule
    // whatever its code is. Its account and period fields stay empty.
    if (item.isDepreciation)
        return PlDrillTarget{PlDrillTarget::Kind::depreciationSchedule, companyId_, {}, {}, {}, {}};
    if (item.accountCode == QLatin1String("ACC_ROUND_OFF")) return std::nullopt;
    return PlDrillTarget{PlDrillTarget::Kind::ledgerStatement, companyId_, item.accountCode,
                         item.nameEn, from_, to_};
}

}  // namespace orvanta
