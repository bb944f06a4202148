#pragma once
// The GSTR-9 annual return of one company for a period, opened over the GST returns screen: the
// letterhead, the 27 rows of the annual data, the tax liability, and the buttons that save the
// CSV copy and the portal JSON. All values and rules live in Gstr9SummaryScreenState.
#include "reports/gst/gst_summary_page.h"
#include "reports/gst/gstr9_summary_state.h"

namespace orvanta {

class Gstr9SummaryScreen final : public GstSummaryPage {
    Q_OBJECT
  public:
    // `from` and `to` are yyyy-mm-dd; `fyLabel` as "2024-25". Read when it first shows.
    Gstr9SummaryScreen(ReportSources sources, QString companyId, QString from, QString to,
                       QString fyLabel, QWidget* parent = nullptr);

    Gstr9SummaryScreenState& state() {
        return static_cast<Gstr9SummaryScreenState&>(summaryState());
    }
    const Gstr9SummaryScreenState& state() const {
        return const_cast<Gstr9SummaryScreen*>(this)->state();
    }

  protected:
    std::vector<GstSummaryTable::Row> tableRows() const override;
    QStringList cardAmounts() const override;
    QString periodText() const override;
    QCoro::Task<> runLoad() override;
    QCoro::Task<> runExport() override;
    QCoro::Task<> runJson() override;
};

}  // namespace orvanta
