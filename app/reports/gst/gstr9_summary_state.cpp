#include "reports/gst/gstr9_summary_state.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

#include "reports/gst/gstr9_excel_exporter.h"
#include "services/data_error.h"
#include "services/db/database_helper.h"
#include "services/tax/gstr1_json_builder.h"
#include "services/tax/gstr9_json_builder.h"
#include "services/tax/gstr9_return_helper.h"
#include "utils/money.h"

namespace orvanta {

Gstr9SummaryScreenState::Gstr9SummaryScreenState(QString companyId, QString from, QString to,
                                                 QString fyLabel, QObject* parent)
    : GstSummaryState(std::move(companyId), std::move(from), std::move(to), parent),
      fyLabel_(std::move(fyLabel)) {}

QCoro::Task<> Gstr9SummaryScreenState::load() {
    QPointer<Gstr9SummaryScreenState> self(this);
    const QString companyId = companyId_;
    const QString from = from_;
    const QString to = to_;
    Letterhead head;
    std::optional<Gstr9SummaryResult> read;
    std::optional<QString> error;
    try {
        head = readLetterhead(companyId);
        auto reading = DatabaseHelper::instance().runWithCompany(
            companyId,
            [&companyId, &from, &to](CompanyLease& lease) -> QCoro::Task<Gstr9SummaryResult> {
                co_return Gstr9ReturnHelper::getAnnualData(*lease.database(), companyId, from,
                                                           to);
            });
        read = co_await std::move(reading);
    } catch (const std::exception& e) {
        error = messageOf(e);
    }
    if (!self) co_return;
    result_ = std::move(read);
    finishLoad(std::move(head), error);
}

QCoro::Task<> Gstr9SummaryScreenState::generateJson() {
    if (generating_) co_return;
    const std::optional<QString> gstin = jsonGstin();
    if (!gstin) co_return;
    QPointer<Gstr9SummaryScreenState> self(this);
    const QString companyId = companyId_;
    const QString from = from_;
    const QString to = to_;
    const auto kept = std::make_shared<bool>(false);
    GstFileSave save = askingSaver(kept);
    generating_ = true;
    Q_EMIT changed();
    std::optional<QString> saved;
    std::optional<QString> error;
    try {
        auto building = DatabaseHelper::instance().runWithCompany(
            companyId,
            [&companyId, &from, &to, &gstin](CompanyLease& lease) -> QCoro::Task<QString> {
                co_return Gstr9JsonBuilder::buildAndEncode(*lease.database(), companyId, from, to,
                                                           *gstin);
            });
        const QString text = co_await std::move(building);
        QByteArray bytes = text.toUtf8();
        QString name = *gstin + QStringLiteral("_GSTR9_") + Gstr1JsonBuilder::returnPeriod(to) +
                       QStringLiteral(".json");
        QCoro::Task<std::optional<QString>> saving =
            gstSaveFile(std::move(save), std::move(bytes), std::move(name));
        saved = co_await std::move(saving);
    } catch (const std::exception& e) {
        error = messageOf(e);
    }
    if (!self) co_return;
    finishJson(saved, error, *kept);
}

QCoro::Task<> Gstr9SummaryScreenState::exportToExcel() {
    if (!result_ || exporting_) co_return;
    QPointer<Gstr9SummaryScreenState> self(this);
    QString name = head_.companyName;
    QString label = fyLabel_;
    QString gstin = head_.gstin;
    Gstr9SummaryResult result = *result_;
    const auto kept = std::make_shared<bool>(false);
    GstFileSave save = askingSaver(kept);
    exporting_ = true;
    Q_EMIT changed();
    std::optional<QString> saved;
    try {
        QCoro::Task<std::optional<QString>> saving = Gstr9ExcelExporter::exportAndSave(
            std::move(name), std::move(label), std::move(gstin), std::move(result),
            std::move(save));
        saved = co_await std::move(saving);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("GSTR-9 CSV error: ") + messageOf(e);
    }
    if (!self) co_return;
    finishExport(saved, *kept);
}

QStringList Gstr9SummaryScreenState::cells(const GstSectionRow& row) {
    return {row.label, _fmt(row.taxableValue), _fmt(row.cgst), _fmt(row.sgst), _fmt(row.igst)};
}

QStringList Gstr9SummaryScreenState::cardAmounts() const {
    if (!result_) return {};
    const double total =
        money::fromPaise(money::toPaise(result_->totalCgst) + money::toPaise(result_->totalSgst) +
                         money::toPaise(result_->totalIgst));
    return {_fmt(result_->totalCgst), _fmt(result_->totalSgst), _fmt(result_->totalIgst),
            _fmt(total)};
}

}  // namespace orvanta
