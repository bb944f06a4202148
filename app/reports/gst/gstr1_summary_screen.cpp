/*
 * Fits the GSTR-1 state to the shared summary page: the constructor builds the state and hands it
 * to the base class, and the overrides pass requests for texts, loading and saving on to it.
 * state() casts the base's state without a check, which holds because this constructor makes that
 * very type. No figures are kept here.
 */
#include "reports/gst/gstr1_summary_screen.h"

#include "reports/gst/gstr1_excel_exporter.h"

namespace orvanta {

Gstr1SummaryScreen::Gstr1SummaryScreen(ReportSources sources, QString companyId, QString from,
                                       QString to, QWidget* parent)
    : GstSummaryPage(std::make_unique<Gstr1SummaryScreenState>(
                         std::move(sources), std::move(companyId), std::move(from), std::move(to)),
                     AppBar::Leading::logo, QStringLiteral("GSTR-1"),
                     Gstr1ExcelExporter::captions(), {2.4, 0.8, 1.1, 1.1, 1.1, 1.0, 1.0, 1.0}, 900,
                     parent) {
    setObjectName(QStringLiteral("gstr1SummaryScreen"));
}

std::vector<GstSummaryTable::Row> Gstr1SummaryScreen::tableRows() const {
    std::vector<GstSummaryTable::Row> rows;
    // Without a summary, as before a load or after a failed one, the table has no rows.
    if (!state().summary()) return rows;
    for (const GstSectionRow& r : state().summary()->rows)
        rows.push_back({Gstr1SummaryScreenState::cells(r), r.bold, r.indented});
    return rows;
}

QStringList Gstr1SummaryScreen::cardAmounts() const {
    return state().cardAmounts();
}

QString Gstr1SummaryScreen::periodText() const {
    return state().periodLine();
}

QCoro::Task<> Gstr1SummaryScreen::runLoad() {
    return state().load();
}

QCoro::Task<> Gstr1SummaryScreen::runExport() {
    return state().exportToExcel();
}

QCoro::Task<> Gstr1SummaryScreen::runJson() {
    return state().generateJson();
}

}  // namespace orvanta
