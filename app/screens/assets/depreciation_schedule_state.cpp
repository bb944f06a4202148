/*
 * Reads the stored depreciation figures of a financial year, runs the calculation and prints the
 * schedule. run() does not use the rows the engine returns: it lets the engine work and then calls
 * load(), so what is shown comes from the books. Both emit changed() when they start and when they
 * end, and a listener then reads the flags, rows and notice from the state. The year is taken in
 * the constructor and serves reading, running and printing alike.
 */
#include "screens/assets/depreciation_schedule_state.h"

#include <QtCore/QDebug>

#include "language/app_strings.h"
#include "reports/report_address.h"
#include "services/assets/depreciation_engine.h"
#include "services/db/company_books.h"
#include "services/fy/financial_year_helper.h"
#include "services/prefs/preference_store.h"
#include "utils/data_error.h"
#include "utils/date_text.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// Rows and blocks travel together, so that a read replaces both or, when it fails, neither.
struct SchedRead {
    std::vector<DepreciationScheduleRow> rows;
    std::vector<DepreciationBlockFigures> blocks;
};

}  // namespace

std::vector<DepreciationScheduleRow> DepreciationScheduleState::readRows(SqliteDatabase& db,
                                                                        const QString& companyId,
                                                                        const QString& fy) {
    return DepreciationScheduleReader::rows(db, companyId, fy);
}

namespace {

SchedRead schedReadAll(SqliteDatabase& db, const QString& companyId, const QString& fy) {
    return {DepreciationScheduleReader::rows(db, companyId, fy),
            DepreciationScheduleReader::blocks(db, companyId, fy)};
}

// The templates put the rupee sign before the amount.
QString schedRupees(double amount) { return money::formatIndian(amount, 0); }

}  // namespace

DepreciationScheduleState::DepreciationScheduleState(ReportSources sources, QString companyId,
                                                     QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      companyId_(std::move(companyId)),
      financialYear_(FinancialYearHelper::currentFY()) {}

DepreciationScheduleState::~DepreciationScheduleState() = default;

// The first four characters give the starting year: a text beginning with 2024 gives 1 April 2024
// here and 31 March 2025 in endText().
QString DepreciationScheduleState::startText() const {
    const int start = financialYear_.left(4).toInt();
    return date_text::dotted(QDate(start, 4, 1));
}

QString DepreciationScheduleState::endText() const {
    const int start = financialYear_.left(4).toInt();
    return date_text::dotted(QDate(start + 1, 3, 31));
}

// Tested in paise, so a remnant such as 0.004 shows as a dash and not as an amount.
QString DepreciationScheduleState::screenAmount(double amount) {
    if (money::toPaise(amount) == 0) return QStringLiteral("-");
    return money::formatIndian(amount, 0);
}

// The first line carries the depreciation of all blocks, summed in whole paise to avoid
// floating-point drift. Blocks whose gain or loss is not 0 paise add a line each; -500 picks the
// loss template and is given as 500, because the choice of template already tells the sign.
QStringList DepreciationScheduleState::blockLines() const {
    if (blocks_.empty()) return {};
    qint64 total = 0;
    for (const Block& b : blocks_) total += money::toPaise(b.depreciation);
    QStringList lines{AppStrings::template_(QStringLiteral("depr_it_blocks_template"),
                                            {{QStringLiteral("amount"),
                                              schedRupees(money::fromPaise(total))}})};
    for (const Block& b : blocks_) {
        const qint64 p = money::toPaise(b.gainOrLoss);
        if (p == 0) continue;
        lines << AppStrings::template_(
            p > 0 ? QStringLiteral("depr_block_gain_template")
                  : QStringLiteral("depr_block_loss_template"),
            {{QStringLiteral("block"), b.id},
             {QStringLiteral("amount"), schedRupees(std::abs(b.gainOrLoss))}});
    }
    return lines;
}

// Emits nothing, so the caller must emit changed() afterwards. The serial number grows even for an
// unchanged text, which lets a listener tell a new notice from an old one.
void DepreciationScheduleState::_post(const QString& text, bool error) {
    notice_ = text;
    noticeIsError_ = error;
    ++noticeSerial_;
}

QCoro::Task<> DepreciationScheduleState::load() {
    const Lifeline::Watch alive = alive_.watch();
    loading_ = true;
    Q_EMIT changed();
    const QString companyId = companyId_, fy = financialYear_;
    SchedRead read;
    bool ok = true;
    try {
        auto readAll = [&companyId, &fy](SqliteDatabase& db) {
            return schedReadAll(db, companyId, fy);
        };
        QCoro::Task<SchedRead> reading = runOnBooks(*sources_.books, companyId, readAll);
        read = co_await reading;
    } catch (const std::exception& e) {
        ok = false;
        qDebug().noquote() << QStringLiteral("DepreciationScheduleScreen load error: ") +
                                  messageOf(e);
    }
    // The state may be gone by now, and since the wait began only locals have been written. After
    // a failed read the old rows and blocks stay, but loading_ is still cleared so that the page
    // does not wait for ever.
    if (alive.expired()) co_return;
    loading_ = false;
    if (ok) {
        rows_ = std::move(read.rows);
        blocks_.clear();
        for (const DepreciationBlockFigures& b : read.blocks)
            blocks_.push_back({b.id, b.depreciation, b.gainOrLoss});
    }
    Q_EMIT changed();
}

QCoro::Task<> DepreciationScheduleState::run() {
    // running_ is set before the first wait, so a second press during a run returns at once.
    if (running_) co_return;
    const Lifeline::Watch alive = alive_.watch();
    running_ = true;
    Q_EMIT changed();
    const QString companyId = companyId_, fy = financialYear_;
    QString failure;
    try {
        QCoro::Task<std::vector<QVariantMap>> running =
            DepreciationEngine::runAssetWiseDepreciation(companyId, fy);
        co_await running;
    } catch (const std::exception& e) {
        failure = messageOf(e);
        qDebug().noquote() << QStringLiteral("Run depreciation error: ") + failure;
    }
    if (alive.expired()) co_return;
    if (failure.isEmpty()) {
        QCoro::Task<> reading = load();
        co_await reading;
        // Checked again, since each wait gives the owner another chance to destroy the state.
        if (alive.expired()) co_return;
        _post(AppStrings::template_(QStringLiteral("depr_calc_success_template"),
                                    {{QStringLiteral("fy"), fy}}),
              false);
    } else {
        _post(AppStrings::template_(QStringLiteral("pf_something_wrong_template"),
                                    {{QStringLiteral("error"), failure}}),
              true);
    }
    running_ = false;
    Q_EMIT changed();
}

DepreciationSchedulePdfInput DepreciationScheduleState::printInput() const {
    PreferenceStore& prefs = sources_.prefs();
    DepreciationSchedulePdfInput in;
    in.endText = endText();
    in.startText = startText();
    in.address = ReportAddress::block(prefs, companyId_);
    in.gstin = ReportAddress::text(prefs, companyId_, "gstin");
    in.companyName = ReportAddress::text(prefs, companyId_, "name");
    in.financialYear = financialYear_;
    in.rows = rows_;
    in.totals = totals();
    return in;
}

QCoro::Task<> DepreciationScheduleState::print() {
    if (rows_.empty()) co_return;
    // The input is a copy of the figures made before the wait, so a later load cannot alter what
    // is printed, and no member is touched afterwards.
    DepreciationSchedulePdfInput in = printInput();
    QCoro::Task<> printing = DepreciationSchedulePdfGenerator::generateAndPrint(std::move(in));
    co_await printing;
}

}  // namespace orvanta
