#include "reports/gst/gst_summary_state.h"

#include <QtCore/QDebug>

#include "language/app_strings.h"
#include "reports/report_address.h"
#include "services/prefs/preference_store.h"
#include "utils/money.h"
#include "utils/report_format.h"

namespace orvanta {

GstSummaryState::GstSummaryState(QString companyId, QString from, QString to, QObject* parent)
    : QObject(parent),
      companyId_(std::move(companyId)),
      from_(std::move(from)),
      to_(std::move(to)) {}

GstSummaryState::Letterhead GstSummaryState::readLetterhead(const QString& companyId) {
    Letterhead head;
    PreferenceStore& prefs = PreferenceStore::instance();
    head.companyName = prefs.getString(companyId + QStringLiteral("_name")).value_or(QString());
    head.gstin = prefs.getString(companyId + QStringLiteral("_gstin")).value_or(QString());
    head.addressLine = ReportAddress::block(companyId).replace(QLatin1Char('\n'),
                                                               QStringLiteral(", "));
    return head;
}

QString GstSummaryState::gstinLine() const {
    return head_.gstin.isEmpty() ? QString() : QStringLiteral("GSTIN : ") + head_.gstin;
}

QString GstSummaryState::_fmt(double amount) {
    if (money::isSettled(amount)) return QStringLiteral("-");
    return ReportFormat::formatIndianAmount(amount);
}

QString GstSummaryState::_display(const QString& iso) {
    return ReportFormat::_displayDate(iso);
}

void GstSummaryState::finishLoad(Letterhead head, const std::optional<QString>& error) {
    head_ = std::move(head);
    loadError_ = error;
    loading_ = false;
    Q_EMIT changed();
    if (error) {
        qDebug().noquote() << QStringLiteral("GST summary load error: ") + *error;
        notify(*error);
    }
}

void GstSummaryState::finishJson(const std::optional<QString>& saved,
                                 const std::optional<QString>& error, bool kept) {
    generating_ = false;
    Q_EMIT changed();
    if (error) {
        qDebug().noquote() << QStringLiteral("GST JSON error: ") + *error;
        notify(AppStrings::template_(QStringLiteral("gst_json_gen_error_template"),
                                     {{QStringLiteral("error"), *error}}));
        return;
    }
    notify(AppStrings::of(kept    ? QStringLiteral("gst_file_kept")
                          : saved ? QStringLiteral("gst_json_saved")
                                  : QStringLiteral("gst_json_save_error")));
}

void GstSummaryState::finishExport(const std::optional<QString>& saved, bool kept) {
    exporting_ = false;
    Q_EMIT changed();
    notify(AppStrings::of(kept    ? QStringLiteral("gst_file_kept")
                          : saved ? QStringLiteral("gst_excel_saved")
                                  : QStringLiteral("gst_excel_save_error")));
}

void GstSummaryState::notify(const QString& text) {
    notice_ = text;
    Q_EMIT noticed(text);
}

std::optional<QString> GstSummaryState::jsonGstin() {
    const QString gstin = head_.gstin.trimmed();
    if (gstin.isEmpty()) {
        notify(AppStrings::of(QStringLiteral("gst_gstin_not_set")));
        return std::nullopt;
    }
    return gstin;
}

}  // namespace orvanta
