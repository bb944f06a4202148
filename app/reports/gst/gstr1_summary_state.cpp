/*
 * Holds the GSTR-1 summary of a period and runs the jobs around it: loading, the portal JSON and
 * the CSV copy. Each job hands functions to a shared routine of the base class, which supplies
 * what they need, such as the database or the save function. load() fills summary_, which the
 * table, the totals card and the CSV copy draw on; the JSON does not use it.
 */
#include "reports/gst/gstr1_summary_state.h"

#include <QtCore/QDebug>

#include "reports/gst/gstr1_excel_exporter.h"
#include "services/prefs/last_gstr1_json.h"
#include "services/prefs/preference_store.h"
#include "services/tax/returns/gst_return_helper.h"
#include "services/tax/returns/gstr1_json_builder.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta {

Gstr1SummaryScreenState::Gstr1SummaryScreenState(ReportSources sources, QString companyId,
                                                 QString from, QString to, QObject* parent)
    : GstSummaryState(std::move(sources), std::move(companyId), std::move(from), std::move(to),
                      parent) {}

QCoro::Task<> Gstr1SummaryScreenState::load() {
    QCoro::Task<> loading = loadSummary(
        [this](SqliteDatabase& db, const QString& companyId, const QString& from,
               const QString& to) -> Keep {
            Gstr1SummaryResult read = GstReturnHelper::getSummary(db, companyId, from, to);
            // Reading leaves summary_ alone; it changes only when this returned function is run.
            // The lambda is mutable so that the result can be moved out of it.
            return [this, read = std::move(read)]() mutable { summary_ = std::move(read); };
        },
        [this] { summary_.reset(); });
    co_await std::move(loading);
}

QCoro::Task<> Gstr1SummaryScreenState::generateJson() {
    QCoro::Task<> generating = generateJsonFile(
        [](SqliteDatabase& db, const QString& companyId, const QString& from, const QString& to,
           const QString& gstin) {
            // The GSTIN goes before `to` in this call. Both are strings, so a swap would still
            // compile.
            return Gstr1JsonBuilder::buildAndEncode(db, companyId, from, gstin, to);
        },
        QStringLiteral("GSTR1"),
        // Run once the file is saved, whether or not the state is still there.
        [prefs = sources_.prefs](const QString& companyId, const QString& month) {
            // recordSavedJson is static and the lambda holds only its own copy of the preference
            // source, so no member of the state is touched here.
            recordSavedJson(prefs(), companyId, month);
        });
    co_await std::move(generating);
}

void Gstr1SummaryScreenState::recordSavedJson(PreferenceStore& prefs, const QString& companyId,
                                              const QString& month) {
    // The file is saved whatever happens here: a store that cannot be written only leaves the
    // dashboard showing the file before.
    try {
        LastGstr1JsonPrefs::record(prefs, companyId, {Clock::today().toString(Qt::ISODate), month});
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("GSTR-1 JSON record error: ") + messageOf(e);
    }
}

QCoro::Task<> Gstr1SummaryScreenState::exportToExcel() {
    if (!summary_) co_return;
    // The lambda takes copies, so a later load cannot change the file being saved. It moves them
    // on when it runs, so it is good for one run only.
    QCoro::Task<> exporting = exportCopy(
        [name = head_.companyName, from = _display(from_), gstin = head_.gstin,
         summary = *summary_, to = _display(to_)](GstFileSave save) mutable {
            return Gstr1ExcelExporter::exportAndSave(std::move(name), std::move(from),
                                                     std::move(gstin), std::move(summary),
                                                     std::move(to), std::move(save));
        },
        QStringLiteral("GSTR-1 CSV error: "));
    co_await std::move(exporting);
}

QString Gstr1SummaryScreenState::periodLine() const {
    return QStringLiteral("From ") + _display(from_) + QStringLiteral(" to ") + _display(to_);
}

QStringList Gstr1SummaryScreenState::cells(const GstSectionRow& row) {
    // The same sum as g1RowTax in the exporter, so that screen and file agree; change both
    // together. 2.50 + 2.50 + 0 is 250 + 250 + 0 = 500 paise, or 5.00.
    const double tax = money::fromPaise(money::toPaise(row.cgst) + money::toPaise(row.sgst) +
                                        money::toPaise(row.igst));
    return {row.label,           QString::number(row.count), _fmt(row.invoiceValue),
            _fmt(row.taxableValue), _fmt(tax),               _fmt(row.cgst),
            _fmt(row.sgst),      _fmt(row.igst)};
}

QStringList Gstr1SummaryScreenState::cardAmounts() const {
    if (!summary_) return {};
    // The last figure is the summary's own totalTax, not a sum made here.
    return {_fmt(summary_->totalCgst), _fmt(summary_->totalSgst), _fmt(summary_->totalIgst),
            _fmt(summary_->totalTax)};
}

}  // namespace orvanta
