/*
 * Holds the annual GSTR-9 data of a period and runs its loading, portal JSON and CSV copy through
 * shared routines of the base class. load() fills result_, which the table, the totals card and
 * the CSV copy draw on. The JSON is built from the database and does not need a loaded result.
 */
#include "reports/gst/gstr9_summary_state.h"

#include <QtCore/QDebug>

#include "reports/gst/gstr9_excel_exporter.h"
#include "services/tax/returns/gstr9_json_builder.h"
#include "services/tax/returns/gstr9_return_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta {

Gstr9SummaryScreenState::Gstr9SummaryScreenState(ReportSources sources, QString companyId,
                                                 QString from, QString to, QString fyLabel,
                                                 QObject* parent)
    : GstSummaryState(std::move(sources), std::move(companyId), std::move(from), std::move(to),
                      parent),
      fyLabel_(std::move(fyLabel)) {}

QCoro::Task<> Gstr9SummaryScreenState::load() {
    QCoro::Task<> loading = loadSummary(
        [this](SqliteDatabase& db, const QString& companyId, const QString& from,
               const QString& to) -> Keep {
            Gstr9SummaryResult read = Gstr9ReturnHelper::getAnnualData(db, companyId, from, to);
            // result_ is set only when this returned function is run, so the read itself changes
            // nothing in the state.
            return [this, read = std::move(read)]() mutable { result_ = std::move(read); };
        },
        [this] { result_.reset(); });
    co_await std::move(loading);
}

QCoro::Task<> Gstr9SummaryScreenState::generateJson() {
    QCoro::Task<> generating = generateJsonFile(
        [](SqliteDatabase& db, const QString& companyId, const QString& from, const QString& to,
           const QString& gstin) {
            // Here the GSTIN comes last, unlike in the GSTR-1 builder's call. This builder returns
            // text, so it is turned into bytes for the file.
            return Gstr9JsonBuilder::buildAndEncode(db, companyId, from, to, gstin).toUtf8();
        },
        QStringLiteral("GSTR9"), {});
    // The empty argument above means that nothing is recorded after a GSTR-9 file is saved.
    co_await std::move(generating);
}

QCoro::Task<> Gstr9SummaryScreenState::exportToExcel() {
    if (!result_) co_return;
    // The copies taken here keep the file to the result as it was at the click, whatever is loaded
    // later.
    QCoro::Task<> exporting = exportCopy(
        [name = head_.companyName, label = fyLabel_, gstin = head_.gstin,
         result = *result_](GstFileSave save) mutable {
            return Gstr9ExcelExporter::exportAndSave(std::move(name), std::move(label),
                                                     std::move(gstin), std::move(result),
                                                     std::move(save));
        },
        QStringLiteral("GSTR-9 CSV error: "));
    co_await std::move(exporting);
}

QStringList Gstr9SummaryScreenState::cells(const GstSectionRow& row) {
    return {row.label, _fmt(row.taxableValue), _fmt(row.cgst), _fmt(row.sgst), _fmt(row.igst)};
}

QStringList Gstr9SummaryScreenState::cardAmounts() const {
    if (!result_) return {};
    // The total is added here in paise: 0.10 + 0.20 + 0 is 10 + 20 + 0 = 30 paise, shown as 0.30.
    const double total =
        money::fromPaise(money::toPaise(result_->totalCgst) + money::toPaise(result_->totalSgst) +
                         money::toPaise(result_->totalIgst));
    return {_fmt(result_->totalCgst), _fmt(result_->totalSgst), _fmt(result_->totalIgst),
            _fmt(total)};
}

}  // namespace orvanta
