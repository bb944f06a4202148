/*
 * Runs the load, JSON and copy actions of a GST summary as coroutines; each one that starts ends
 * in a finish step that lowers its flag, emits changed() and then sends a notice, except after a
 * load that succeeded. What differs between summaries comes in as functions, while the order of
 * steps and the failures are handled here. While an action waits it works on locals, and it
 * returns to the members only after a QPointer shows that the state still exists. The JSON action
 * takes its GSTIN from the letterhead the load stored, so it is refused until a load has ended.
 */
#include "reports/gst/gst_summary_state.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

#include "language/app_strings.h"
#include "reports/report_address.h"
#include "services/db/company_books.h"
#include "services/prefs/preference_store.h"
#include "services/tax/returns/gstr1_json_builder.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "utils/report_format.h"

namespace orvanta {

GstSummaryState::GstSummaryState(ReportSources sources, QString companyId, QString from, QString to,
                                 QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      companyId_(std::move(companyId)),
      from_(std::move(from)),
      to_(std::move(to)) {}

QCoro::Task<> GstSummaryState::loadSummary(Read read, Keep forget) {
    QPointer<GstSummaryState> self(this);
    const QString companyId = companyId_;
    const QString from = from_;
    const QString to = to_;
    Letterhead head;
    // Starts as `forget` and is replaced only when the read returns, so a failure in either the
    // letterhead or the books leaves `forget` to run.
    Keep keep = std::move(forget);
    std::optional<QString> error;
    try {
        head = readLetterhead(sources_.prefs(), companyId);
        // The references point to this coroutine's own parameters and locals, which stay in its
        // frame during the wait even if the state is destroyed.
        auto reading = [&read, &companyId, &from, &to](SqliteDatabase& db) {
            return read(db, companyId, from, to);
        };
        keep = co_await runOnBooks(*sources_.books, companyId, reading);
    } catch (const std::exception& e) {
        error = messageOf(e);
    }
    if (!self) co_return;
    // Runs before finishLoad so that listeners to changed() find the summary already kept or
    // cleared. `forget` must hold a function, as this call is made without a check.
    keep();
    finishLoad(std::move(head), error);
}

QCoro::Task<> GstSummaryState::generateJsonFile(
    BuildJson build, QString form,
    std::function<void(const QString&, const QString&)> recordSaved) {
    if (generating_) co_return;
    // Comes before the flag is raised, so a refusal has nothing to undo.
    const std::optional<QString> gstin = jsonGstin();
    if (!gstin) co_return;
    QPointer<GstSummaryState> self(this);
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
        auto building = [&build, &companyId, &from, &gstin, &to](SqliteDatabase& db) {
            return build(db, companyId, from, to, *gstin);
        };
        QByteArray bytes = co_await runOnBooks(*sources_.books, companyId, building);
        const QString month = Gstr1JsonBuilder::returnPeriod(to);
        QString name = *gstin + QLatin1Char('_') + form + QLatin1Char('_') + month +
                       QStringLiteral(".json");
        QCoro::Task<std::optional<QString>> saving =
            gstSaveFile(std::move(save), std::move(bytes), std::move(name));
        saved = co_await std::move(saving);
        // Stands before the check on `self`, so a saved file is recorded even when the state has
        // gone; hence the month and company come from locals.
        if (saved && recordSaved) recordSaved(companyId, month);
    } catch (const std::exception& e) {
        error = messageOf(e);
    }
    if (!self) co_return;
    finishJson(saved, error, *kept);
}

QCoro::Task<> GstSummaryState::exportCopy(SaveCopy save, QString logPrefix) {
    if (exporting_) co_return;
    QPointer<GstSummaryState> self(this);
    const auto kept = std::make_shared<bool>(false);
    GstFileSave saver = askingSaver(kept);
    exporting_ = true;
    Q_EMIT changed();
    // Stays empty when the save raises or answers no path; both end in the same save error notice
    // unless `kept` is set.
    std::optional<QString> saved;
    try {
        QCoro::Task<std::optional<QString>> saving = save(std::move(saver));
        saved = co_await std::move(saving);
    } catch (const std::exception& e) {
        qDebug().noquote() << logPrefix + messageOf(e);
    }
    if (!self) co_return;
    finishExport(saved, *kept);
}

GstSummaryState::Letterhead GstSummaryState::readLetterhead(PreferenceStore& prefs,
                                                            const QString& companyId) {
    Letterhead head;
    head.companyName = ReportAddress::text(prefs, companyId, "name");
    head.gstin = ReportAddress::text(prefs, companyId, "gstin");
    head.addressLine =
        ReportAddress::block(prefs, companyId).replace(QLatin1Char('\n'), QStringLiteral(", "));
    return head;
}

QString GstSummaryState::gstinLine() const {
    return head_.gstin.isEmpty() ? QString() : QStringLiteral("GSTIN : ") + head_.gstin;
}

QString GstSummaryState::_fmt(double amount) {
    // Tested before formatting, so -0.004 gives "-" and not a signed zero.
    if (money::isSettled(amount)) return QStringLiteral("-");
    return ReportFormat::formatIndianAmount(amount);
}

QString GstSummaryState::_display(const QString& iso) {
    return ReportFormat::_displayDate(iso);
}

void GstSummaryState::finishLoad(Letterhead head, const std::optional<QString>& error) {
    // All three members are set before changed(), since a directly connected slot reads them at
    // once.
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
    // `kept` is tested first, so a file the user chose to keep is not reported as a failed save.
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
    // A GSTIN of blanks is refused here although gstinLine shows it; the trimmed text goes into
    // both the file's name and its contents.
    const QString gstin = head_.gstin.trimmed();
    if (gstin.isEmpty()) {
        notify(AppStrings::of(QStringLiteral("gst_gstin_not_set")));
        return std::nullopt;
    }
    return gstin;
}

}  // namespace orvanta
