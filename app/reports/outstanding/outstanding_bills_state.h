#pragma once
// What the bill-wise outstanding screen of one party shows and every rule it applies: the
// party's open bills and balance as last loaded, the texts of each bill's entry and of the
// footer, which bill opens which voucher, the notice of a failed step, and the print of what
// was loaded. The widget (OutstandingBillsScreen) only draws this.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>

#include "reports/outstanding/outstanding_bills_pdf.h"
#include "reports/outstanding/outstanding_state.h"
#include "services/reports/outstanding_records.h"

namespace orvanta {

// The three lines and the amount of one bill's entry.
struct OutstandingBillTexts {
    QString title;         // "S-104 · Sale"
    QString dated;         // "29-01-2025 · 61 days"
    QString amounts;       // "Amt 1,000.00 · Adj 400.00"
    QString pending;       // balance due x sign
    bool reduces = false;  // sign below 0: shown in red
};

// A voucher to open: the route and its argument map (companyId, mode "view", voucherId).
struct OutstandingVoucherRoute {
    QString route;
    QVariantMap argument;
};

class OutstandingBillsScreenState final : public QObject {
    Q_OBJECT
  public:
    // Reads the books and the letterhead `sources` hands it.
    OutstandingBillsScreenState(ReportSources sources, OutstandingBillsArgs args,
                                QObject* parent = nullptr);

    const ReportSources& sources() const { return sources_; }

    const OutstandingBillsArgs& args() const { return args_; }
    bool receivable() const { return args_.groupCode == OutstandingScreenState::debtorsCode(); }
    bool loading() const { return loading_; }
    // The last load's answer; none until one succeeded.
    const std::optional<PartyBillWise>& billWise() const { return billWise_; }
    const QString& notice() const { return notice_; }

    // "Amt", "TDS" and "Adj" parts and the rest of a bill's entry; `daysWord` is the
    // interface text after the age.
    static OutstandingBillTexts textsOf(const OutstandingBill& bill, const QString& daysWord);
    // The voucher behind the bill (from 0); nothing for an opening bill or a row not there.
    std::optional<OutstandingVoucherRoute> _open(int row) const;

    // Reads the party's open bills and balance in a unit of work on the company. A failure
    // ends loading, sets the notice and keeps the last answer. A state destroyed meanwhile is
    // not touched; the last load to complete wins.
    QCoro::Task<> _load();
    // What the print hands over. RAISES DataError when the profile cannot be read.
    // REQUIRES: billWise() is set.
    OutstandingBillsPdfInput printInput() const;
    // The print routine of the output buttons; nothing before the first load. A failure sets
    // the notice and is not passed on.
    QCoro::Task<> _print();

  Q_SIGNALS:
    void changed();

  private:
    ReportSources sources_;
    OutstandingBillsArgs args_;
    bool loading_ = false;
    std::optional<PartyBillWise> billWise_;
    QString notice_;
};

}  // namespace orvanta
