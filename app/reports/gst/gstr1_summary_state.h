#pragma once
// What the GSTR-1 summary screen decides, apart from its widgets: the summary of the period,
// read once when the screen opens, its table and totals as shown, and the two actions: the
// portal JSON (built from the books afresh) and the CSV copy of the loaded summary. Each action
// has its own flag, so the two may run together.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "reports/gst/gst_summary_state.h"
#include "services/tax/returns/gstr1_summary_result.h"

namespace orvanta {

class Gstr1SummaryScreenState final : public GstSummaryState {
    Q_OBJECT

  public:
    // `from` and `to` are yyyy-mm-dd. Reads the books and the letterhead `sources` hands it and
    // records a saved JSON in its preferences.
    Gstr1SummaryScreenState(ReportSources sources, QString companyId, QString from, QString to,
                            QObject* parent = nullptr);

    // Reads the letterhead and the summary. A failure ends loading with no summary and the
    // error in notice().
    QCoro::Task<> load();
    // Builds the portal JSON of the period from the books and saves it as
    // <GSTIN>_GSTR1_<mmyyyy>.json, asking first when a file of that name is there; refused
    // without a GSTIN (blanks count as none). A saved file is recorded for the company's
    // dashboard (LastGstr1JsonPrefs: today and the return's month).
    QCoro::Task<> generateJson();
    // Saves the loaded summary as GSTR1-Summary-<from>-to-<to>.csv, asking first when a file of
    // that name is there; nothing without a summary.
    QCoro::Task<> exportToExcel();

    const std::optional<Gstr1SummaryResult>& summary() const { return summary_; }
    // "From 01-03-2025 to 31-03-2025".
    QString periodLine() const;
    // The table's texts of a row, one per caption of Gstr1ExcelExporter::captions().
    static QStringList cells(const GstSectionRow& row);
    // The totals card: CGST, SGST, IGST and Total as shown ("-" for none), "" before a summary.
    QStringList cardAmounts() const;

  private:
    static void recordSavedJson(PreferenceStore& prefs, const QString& companyId,
                                const QString& month);

    std::optional<Gstr1SummaryResult> summary_;
};

}  // namespace orvanta
