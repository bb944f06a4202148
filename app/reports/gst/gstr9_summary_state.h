#pragma once
// What the GSTR-9 summary screen decides, apart from its widgets: the annual data of the period,
// read once when the screen opens, its 27 rows and totals as shown, and the two actions: the
// portal JSON (built from the books afresh) and the CSV copy of the loaded rows. Each action
// has its own flag, so the two may run together.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

#include "reports/gst/gst_summary_state.h"
#include "services/tax/returns/gstr9_summary_result.h"

namespace orvanta {

class Gstr9SummaryScreenState final : public GstSummaryState {
    Q_OBJECT

  public:
    // `from` and `to` are yyyy-mm-dd; `fyLabel` as the GST returns screen forms it ("2024-25").
    // Reads the books and the letterhead `sources` hands it.
    Gstr9SummaryScreenState(ReportSources sources, QString companyId, QString from, QString to,
                            QString fyLabel, QObject* parent = nullptr);

    // Reads the letterhead and the annual data. A failure ends loading with no result and the
    // error in notice().
    QCoro::Task<> load();
    // Builds the portal JSON of the period from the books and saves it as
    // <GSTIN>_GSTR9_<mmyyyy>.json, asking first when a file of that name is there; refused
    // without a GSTIN (blanks count as none).
    QCoro::Task<> generateJson();
    // Saves the loaded rows as GSTR9-Summary-FY<label>.csv, asking first when a file of that
    // name is there; nothing without a result.
    QCoro::Task<> exportToExcel();

    const QString& fyLabel() const { return fyLabel_; }
    const std::optional<Gstr9SummaryResult>& result() const { return result_; }
    // "FY 2024-25".
    QString yearLine() const { return QStringLiteral("FY ") + fyLabel_; }
    // The table's texts of a row, one per caption of Gstr9ExcelExporter::captions().
    static QStringList cells(const GstSectionRow& row);
    // The totals card: CGST, SGST, IGST and their sum as shown ("-" for none), "" before a
    // result.
    QStringList cardAmounts() const;

  private:
    QString fyLabel_;
    std::optional<Gstr9SummaryResult> result_;
};

}  // namespace orvanta
