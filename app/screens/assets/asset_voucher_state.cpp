/*
 * Runs the shared reading and saving of both voucher kinds as coroutines around work the kind
 * supplies. Each raises its flag, emits changed, awaits the work and turns an exception into a log
 * line and a false result. The state may be destroyed during a wait, so each takes a Lifeline
 * watch first and touches no member once it has expired.
 */
#include "screens/assets/asset_voucher_state.h"

#include <QtCore/QDebug>

#include "language/app_strings.h"
#include "services/db/company_books.h"
#include "utils/clock.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

struct KindTexts {
    // The two error texts are prefixes for the log; savedKey and failedTemplate are language keys
    // for the user's notice.
    const char* loadError;
    const char* saveError;
    const char* savedKey;
    const char* failedTemplate;
};

KindTexts textsOf(AssetVoucherKind kind) {
    if (kind == AssetVoucherKind::buy)
        return {"BuyAssetScreen load error: ", "Asset purchase save error: ",
                "buyasset_saved_success", "buyasset_save_error_template"};
    return {"SellAssetScreen load error: ", "Asset disposal save error: ", "sellasset_saved_success",
            "sellasset_save_error_template"};
}

}  // namespace

AssetVoucherState::AssetVoucherState(AssetVoucherKind kind, CompanyBooks& books, QString companyId,
                                     QObject* parent)
    : QObject(parent),
      kind_(kind),
      books_(books),
      companyId_(std::move(companyId)),
      voucherDate_(Clock::now()) {}

AssetVoucherState::~AssetVoucherState() = default;

void AssetVoucherState::setVoucherDay(const QDate& day) {
    // Picking 5 April gives 5 April 00:00, dropping the time of day the constructor took from the
    // clock.
    voucherDate_ = QDateTime(day, QTime(0, 0));
    Q_EMIT changed();
}

// Emits nothing itself: the caller must emit changed for the notice to appear.
void AssetVoucherState::post(const QString& text, bool error) {
    notice_ = text;
    noticeIsError_ = error;
    ++noticeSerial_;
}

QCoro::Task<bool> AssetVoucherState::readInUnit(std::function<void(SqliteDatabase&)> read) {
    const Lifeline::Watch alive = alive_.watch();
    loading_ = true;
    Q_EMIT changed();
    const QString companyId = companyId_;
    const KindTexts texts = textsOf(kind_);
    bool done = false;
    try {
        // Capturing `read` by reference holds because it lives in this coroutine's frame, which
        // waits until the body is done.
        CompanyBooks::Work body = [&read](BooksUnit& unit) -> QCoro::Task<bool> {
            read(*unit.database());
            co_return true;
        };
        QCoro::Task<bool> reading = books_.runWithCompany(companyId, std::move(body));
        done = co_await reading;
    } catch (const std::exception& e) {
        qDebug().noquote() << QString::fromLatin1(texts.loadError) + messageOf(e);
    }
    if (alive.expired()) co_return done;
    // No changed signal follows, so the loading ring stays until the caller emits one.
    loading_ = false;
    co_return done;
}

QCoro::Task<bool> AssetVoucherState::saveWith(std::function<QCoro::Task<>()> work) {
    const Lifeline::Watch alive = alive_.watch();
    saving_ = true;
    Q_EMIT changed();
    const KindTexts texts = textsOf(kind_);
    QString failure;
    try {
        QCoro::Task<> working = work();
        co_await working;
    } catch (const std::exception& e) {
        failure = messageOf(e);
        qDebug().noquote() << QString::fromLatin1(texts.saveError) + failure;
    }
    // An empty `failure` stands for success, and being a local it can be read after the state is
    // gone.
    if (alive.expired()) co_return failure.isEmpty();
    saving_ = false;
    if (failure.isEmpty())
        post(uiText(texts.savedKey), false);
    else
        post(AppStrings::template_(QString::fromLatin1(texts.failedTemplate),
                                   {{QStringLiteral("error"), failure}}),
             true);
    // Sent after both the flag and the notice are set, so one redraw enables Save again and shows
    // the outcome.
    Q_EMIT changed();
    co_return failure.isEmpty();
}

}  // namespace orvanta
