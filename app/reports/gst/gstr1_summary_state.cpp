#include "reports/gst/gstr1_summary_state.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

#include "reports/gst/gstr1_excel_exporter.h"
#include "services/data_error.h"
#include "services/db/database_helper.h"
#include "services/prefs/last_gstr1_json.h"
#include "services/prefs/preference_store.h"
#include "services/tax/gst_return_helper.h"
#include "services/tax/gstr1_json_builder.h"
#include "utils/clock.h"
#include "utils/money.h"

namespace orvanta {

Gstr1SummaryScreenState::Gstr1SummaryScreenState(QString companyId, QString from, QString to,
                                                 QObject* parent)
    : GstSummaryState(std::move(companyId), std::move(from), std::move(to), parent) {}

QCoro::Task<> Gstr1SummaryScreenState::load() {
    QPointer<Gstr1SummaryScreenState> self(this);
    const QString companyId = companyId_;
    const QString from = from_;
    const QString to = to_;
    Letterhead head;
    std::optional<Gstr1SummaryResult> read;
    std::optional<QString> error;
    try {
        head = readLetterhead(companyId);
        auto reading = DatabaseHelper::instance().runWithCompany(
            companyId,
            [&companyId, &from, &to](CompanyLease& lease) -> QCoro::Task<Gstr1SummaryResult> {
                co_return GstReturnHelper::getSummary(*lease.database(), companyId, from, to);
            });
        read = co_await std::move(reading);
    } catch (const std::exception& e) {
        error = messageOf(e);
    }
    if (!self) co_return;
    summary_ = std::move(read);
    finishLoad(std::move(head), error);
}

QCoro::Task<> Gstr1SummaryScreenState::generateJson() {
    if (generating_) co_return;
    const std::optional<QString> gstin = jsonGstin();
    if (!gstin) co_return;
    QPointer<Gstr1SummaryScreenState> self(this);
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
            companyId, [&companyId, &from, &gstin, &to](CompanyLease& lease) -> QCoro::Task<QString> {
                co_return Gstr1JsonBuilder::buildAndEncode(*lease.database(), companyId, from,
                                                           *gstin, to);
            });
        const QString text = co_await std::move(building);
        QByteArray bytes = text.toUtf8();
        const QString month = Gstr1JsonBuilder::returnPeriod(to);
        QString name = *gstin + QStringLiteral("_GSTR1_") + month + QStringLiteral(".json");
        QCoro::Task<std::optional<QString>> saving =
            gstSaveFile(std::move(save), std::move(bytes), std::move(name));
        saved = co_await std::move(saving);
        if (saved) recordSavedJson(companyId, month);
    } catch (const std::exception& e) {
        error = messageOf(e);
    }
    if (!self) co_return;
    finishJson(saved, error, *kept);
}

void Gstr1SummaryScreenState::recordSavedJson(const QString& companyId, const QString& month) {
    // The file is saved whatever happens here: a store that cannot be written only leaves the
    // dashboard showing the file before.
    try {
        LastGstr1JsonPrefs::record(PreferenceStore::instance(), companyId,
                                   {Clock::today().toString(Qt::ISODate), month});
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("GSTR-1 JSON record error: ") + messageOf(e);
    }
}

QCoro::Task<> Gstr1SummaryScreenState::exportToExcel() {
    if (!summary_ || exporting_) co_return;
    QPointer<Gstr1SummaryScreenState> self(this);
    QString name = head_.companyName;
    QString from = _display(from_);
    QString gstin = head_.gstin;
    QString to = _display(to_);
    Gstr1SummaryResult summary = *summary_;
    const auto kept = std::make_shared<bool>(false);
    GstFileSave save = askingSaver(kept);
    exporting_ = true;
    Q_EMIT changed();
    std::optional<QString> saved;
    try {
        QCoro::Task<std::optional<QString>> saving = Gstr1ExcelExporter::exportAndSave(
            std::move(name), std::move(from), std::move(gstin), std::move(summary),
            std::move(to), std::move(save));
        saved = co_await std::move(saving);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("GSTR-1 CSV error: ") + messageOf(e);
    }
    if (!self) co_return;
    finishExport(saved, *kept);
}

QString Gstr1SummaryScreenState::periodLine() const {
    return QStringLiteral("From ") + _display(from_) + QStringLiteral(" to ") + _display(to_);
}

QStringList Gstr1SummaryScreenState::cells(const GstSectionRow& row) {
    const double tax = money::fromPaise(money::toPaise(row.cgst) + money::toPaise(row.sgst) +
                                        money::toPaise(row.igst));
    return {row.label,           QString::number(row.count), _fmt(row.invoiceValue),
            _fmt(row.taxableValue), _fmt(tax),               _fmt(row.cgst),
            _fmt(row.sgst),      _fmt(row.igst)};
}

QStringList Gstr1SummaryScreenState::cardAmounts() const {
    if (!summary_) return {};
    return {_fmt(summary_->totalCgst), _fmt(summary_->totalSgst), _fmt(summary_->totalIgst),
            _fmt(summary_->totalTax)};
}

}  // namespace orvanta
