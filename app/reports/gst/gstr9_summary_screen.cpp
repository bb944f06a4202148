/*
 * Fits the GSTR-9 state to the shared summary page. The constructor builds the state and gives it
 * to the base class, which lets state() cast back to that type without a check; the overrides then
 * pass each request on to it. The financial year label travels beside the two dates and is not
 * checked against them here.
 */
#include "reports/gst/gstr9_summary_screen.h"

#include "reports/gst/gstr9_excel_exporter.h"

namespace orvanta {

Gstr9SummaryScreen::Gstr9SummaryScreen(ReportSources sources, QString companyId, QString from,
                                       QString to, QString fyLabel, QWidget* parent)
    : GstSummaryPage(std::make_unique<Gstr9SummaryScreenState>(
                         std::move(sources), std::move(companyId), std::move(from), std::move(to),
                         std::move(fyLabel)),
                     AppBar::Leading::backArrow, QStringLiteral("GSTR-9 (Annual Return)"),
                     Gstr9ExcelExporter::captions(), {2.8, 1.2, 1.0, 1.0, 1.0}, 700, parent) {
    setObjectName(QStringLiteral("gstr9SummaryScreen"));
}

std::vector<GstSummaryTable::Row> Gstr9SummaryScreen::tableRows() const {
    std::vector<GstSummaryTable::Row> rows;
    // Without a result the table is empty; otherwise the rows keep the order of the result.
    if (!state().result()) return rows;
    for (const GstSectionRow& r : state().result()->rows)
        rows.push_back({Gstr9SummaryScreenState::cells(r), r.bold, r.indented});
    return rows;
}

QStringList Gstr9SummaryScreen::cardAmounts() const {
    return state().cardAmounts();
}

QString Gstr9SummaryScreen::periodText() const {
    return state().yearLine();
}

QCoro::Task<> Gstr9SummaryScreen::runLoad() {
    return state().load();
}

QCoro::Task<> Gstr9SummaryScreen::runExport() {
    return state().exportToExcel();
}

QCoro::Task<> Gstr9SummaryScreen::runJson() {
    return state().generateJson();
}

}  // namespace orvanta
