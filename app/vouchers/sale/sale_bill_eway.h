#pragma once
// The sale bill's e-way part: the transport, number, date and lock every e-way bill holds
// (vouchers/common/voucher_eway_part.h), the limits by state the sections are decided by, and
// the number field's message after a failed check.
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "vouchers/common/eway/eway_bill_rules.h"
#include "vouchers/common/voucher_eway_part.h"

namespace orvanta {

class SaleBillEwayPart : public VoucherEwayPart {
  public:
    // 100000 for eight states at first.
    QMap<QString, double> _intraStateEwbThresholds = EwayBillLimits::builtInIntraState();
    QMap<QString, double> _interStateEwbThresholds;
    QString _ewayBillNoError;  // the field's message after a failed check; empty when none

    static QStringList _parseCsvLine(const QString& line);
};

}  // namespace orvanta
