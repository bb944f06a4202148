#pragma once
// The GSTR-1 summary of one company for a period, opened over the GST returns screen: the
// letterhead, the 29 rows of the return's tables, the tax liability, and the buttons that save
// the CSV copy and the portal JSON. All values and rules live in Gstr1SummaryScreenState.
#include "reports/gst/gst_summary_page.h"
#include "reports/gst/gstr1_summary_state.h"

namespace orvanta {

class Gstr1SummaryScreen final : public GstSummaryPage {
    Q_OBJECT
  public:
    // `from` and `to` are yyyy-mm-dd. The summary is read when it first shows.
    Gstr1SummaryScreen(ReportSources sources, QString companyId, QString from, QString to,
                       QWidget* parent = nullptr);

    Gstr1SummaryScreenState& state() {
        return static_cast<Gstr1SummaryScreenState&>(summaryState());
    }
    const Gstr1SummaryScreenState& state() const {
        return const_cast<Gstr1SummaryScreen*>(this)->state();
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
