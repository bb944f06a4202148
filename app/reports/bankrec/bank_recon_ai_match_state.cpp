/*
 * Turns a statement file into lines matched with the bank's uncleared entries, then clears the
 * ticked ones. processFile() runs the chain: it checks the bytes, asks the AI providers, has
 * linesOf() parse the answer, reads the pool from the company's database and lets matchLines()
 * pair the two. The flags filePicked_, busy_ and error_ decide through view() what is shown, and
 * changed is emitted after they are set. confirmAndSave() works from the lines of the last
 * successful run and the ticks set since.
 */
#include "reports/bankrec/bank_recon_ai_match_state.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>

#include "language/app_strings.h"
#include "reports/bankrec/bank_recon_clearing.h"
#include "services/ai/ai_provider_manager.h"
#include "services/ai/ai_provider_settings.h"
#include "services/ai/single_entity_ai_scanner.h"
#include "services/db/database_helper.h"
#include "services/reports/bank_reconciliation_helper.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "utils/report_format.h"
#include "utils/text/typed_date.h"

namespace orvanta {

namespace {

// The text form of a member: a text as it is, another value as its JSON, absent or null empty.
QString aiTextOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // A number given as the date, such as 20240405, becomes the text "20240405" instead of failing
    // the whole answer.
    return QString::fromStdString(it->dump());
}

// An amount that toMilli() refuses gives no value, so it leaves only its own line or entry
// unmatched and the others go on.
std::optional<qint64> aiMilli(double amount) {
    try {
        return money::toMilli(amount);
    } catch (const DataError&) {
        return std::nullopt;  // no amount a bank could hold
    }
}

}  // namespace

BankReconAiMatchState::BankReconAiMatchState(QString companyId, QString bankCode, QString toIso,
                                             QObject* parent)
    : QObject(parent),
      companyId_(std::move(companyId)),
      bankCode_(std::move(bankCode)),
      to_(std::move(toIso)) {}

BankReconAiMatchState::View BankReconAiMatchState::view() const {
    // Tested first, so that tryAgain() leads back to the file page by clearing the flag even while
    // lines of an earlier run are still stored.
    if (!filePicked_) return View::pickFile;
    if (busy_) return View::busy;
    if (error_) return View::error;
    return View::lines;
}

// Counts matches, not ticks, so unticking a line leaves the summary as it is.
int BankReconAiMatchState::matchedCount() const {
    int n = 0;
    for (const BankStatementLine& l : lines_)
        if (l.match) ++n;
    return n;
}

QString BankReconAiMatchState::summaryText() const {
    return AppStrings::template_(
        QStringLiteral("brecon_ai_matched_summary_template"),
        {{QStringLiteral("matched"), QString::number(matchedCount())},
         {QStringLiteral("total"), QString::number(lines_.size())}});
}

QString BankReconAiMatchState::systemInstruction() {
    // linesOf() reads these same keys and compares "type" with "CR", so the two must change
    // together. The amount is asked for without a sign because "type" carries the direction.
    return QStringLiteral(
        "आप एक bank statement reader हैं। दी गई image (bank statement/passbook का\n"
        "photo या screenshot) से हर transaction row निकालो aur सिर्फ़ इस JSON\n"
        "format में जवाब दो, कोई और text नहीं:\n"
        "{\"transactions\": [{\"date\": \"YYYY-MM-DD\", \"description\": \"...\", \"amount\": "
        "1234.56, \"type\": \"CR\"}]}\n"
        "\"type\" = \"CR\" अगर पैसा account में आया (deposit/credit), \"DR\" अगर पैसा\n"
        "account से गया (withdrawal/debit)। amount हमेशा positive number हो।\n");
}

QString BankReconAiMatchState::userInstruction() {
    return QStringLiteral("Extract all transactions from this bank statement.");
}

QCoro::Task<> BankReconAiMatchState::pickAndProcess() {
    QPointer<BankReconAiMatchState> self(this);
    const std::optional<QString> path = co_await AiScanFile::pick();
    // The state may have been destroyed while the dialog was open, so the pointer is tested before
    // a member is used.
    if (!self || !path) co_return;
    QCoro::Task<> processing = processFile(*path);
    co_await std::move(processing);
}

std::vector<BankStatementLine> BankReconAiMatchState::linesOf(const Json& answer) {
    std::vector<BankStatementLine> out;
    if (!answer.is_object()) throw DataError(QStringLiteral("The answer is not a JSON object"));
    const auto it = answer.find("transactions");
    if (it == answer.end() || it->is_null()) return out;
    if (!it->is_array()) throw DataError(QStringLiteral("\"transactions\" is not a list"));
    for (const Json& element : *it) {
        // One malformed element rejects the whole answer; rows already read are discarded with it.
        if (!element.is_object())
            throw DataError(QStringLiteral("A transaction of the answer is not an object"));
        BankStatementLine line;
        line.date = aiTextOf(element, "date");
        line.description = aiTextOf(element, "description");
        const auto amount = element.find("amount");
        // Only a JSON number counts: 1234.56 is kept, while the text "1234.56" gives 0.
        line.amount = amount != element.end() && amount->is_number() ? amount->get<double>() : 0;
        // Case is ignored, so "cr" is a credit too. Other text, or none, makes the line a debit.
        line.isCredit = aiTextOf(element, "type").toUpper() == QLatin1String("CR");
        out.push_back(std::move(line));
    }
    return out;
}

// The pairing is greedy. With two credit lines of 500 and two deposits of 500 in the pool, the
// first line takes the first deposit and the second line the other; with a single deposit the
// second line stays unmatched.
void BankReconAiMatchState::matchLines(std::vector<BankStatementLine>& lines,
                                       const std::vector<BankTxnRow>& pool) {
    // Each entry's milli-rupees once; a taken entry leaves the pool.
    struct Candidate {
        // Points into the pool, which does not change during the call. The match stored in a line
        // is a copy of the row.
        const BankTxnRow* row;
        std::optional<qint64> milli;
        bool deposit;
        bool taken = false;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(pool.size());
    for (const BankTxnRow& r : pool) candidates.push_back({&r, aiMilli(r.amount), r.countsAsDeposit()});
    for (BankStatementLine& line : lines) {
        line.match.reset();
        if (const std::optional<QDate> d = TypedDate::parseDayFirstOrIso(line.date))
            line.clearingIso = ReportFormat::_iso(*d);
        else
            line.clearingIso.reset();
        const std::optional<qint64> milli = aiMilli(line.amount);
        // The line's date must be readable because it becomes the clearing date, but it is not
        // compared with the entry's own date.
        if (line.clearingIso && milli) {
            for (Candidate& c : candidates) {
                if (c.taken || !c.milli || c.deposit != line.isCredit) continue;
                const qint64 diff = *c.milli - *milli;
                // In whole milli-rupees 500.00 is 500000, so an entry of 500.009 differs by 9 and
                // matches, while one of 500.01 differs by 10 and does not.
                if (diff > 9 || diff < -9) continue;
                c.taken = true;
                line.match = *c.row;
                break;
            }
        }
        line.selected = line.match.has_value();
    }
}

QCoro::Task<> BankReconAiMatchState::processFile(QString path) {
    QPointer<BankReconAiMatchState> self(this);
    // Set and announced before the first await, so the busy page is up while the providers are
    // asked.
    busy_ = true;
    filePicked_ = true;
    error_.reset();
    Q_EMIT changed();
    // Filled apart from lines_, so a run that fails leaves the earlier lines as they were.
    std::vector<BankStatementLine> lines;
    QString failure;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw DataError(QStringLiteral("The file could not be read: ") + file.errorString());
        const QByteArray bytes = file.readAll();
        file.close();
        if (!AiScanFile::isImageOrPdf(bytes)) throw DataError(uiText("brecon_ai_file_kind"));
        std::vector<AiProvider> order = co_await AiProviderSettings::getOcrProviderOrder();
        QCoro::Task<Json> asking = AiProviderManager::extractJsonFromImage(
            bytes, AiScanFile::mediaTypeOf(bytes), std::move(order), systemInstruction(),
            userInstruction());
        const Json answer = co_await std::move(asking);
        lines = linesOf(answer);
        const QString companyId = companyId_;
        const QString bank = bankCode_;
        const QString to = to_;
        auto read = [&](SqliteDatabase&) {
            return BankReconciliationHelper::getUnclearedVoucherEntries(bank, companyId, to);
        };
        const std::vector<BankTxnRow> pool = co_await runOnCompanyDatabase(companyId, read);
        matchLines(lines, pool);
    } catch (const std::exception& e) {
        failure = messageOf(e);
        // An empty failure counts as success below, so an exception without a text needs words of
        // its own.
        if (failure.isEmpty()) failure = QStringLiteral("The statement could not be read");
    }
    if (!self) co_return;
    busy_ = false;
    if (failure.isEmpty())
        lines_ = std::move(lines);
    else
        error_ = failure;
    Q_EMIT changed();
}

void BankReconAiMatchState::setSelected(int index, bool selected) {
    // An index out of range, -1 included, is ignored without a signal.
    if (index < 0 || index >= int(lines_.size()) || !lines_[size_t(index)].match) return;
    lines_[size_t(index)].selected = selected;
    Q_EMIT changed();
}

void BankReconAiMatchState::tryAgain() {
    // lines_ is kept here; the next successful processFile() replaces it.
    filePicked_ = false;
    error_.reset();
    Q_EMIT changed();
}

QCoro::Task<std::optional<int>> BankReconAiMatchState::confirmAndSave() {
    std::vector<BankReconciliationHelper::Clearing> clearings;
    // The list holds copies, so ticks changed while the save runs affect neither these clearings
    // nor the count returned.
    for (const BankStatementLine& l : lines_)
        if (l.selected && l.match && l.clearingIso) clearings.push_back({*l.clearingIso, *l.match});
    if (clearings.empty()) co_return 0;
    QPointer<BankReconAiMatchState> self(this);
    auto writing = bank_recon_clearing::set(companyId_, bankCode_, clearings,
                                            QStringLiteral("The entries could not be cleared"));
    const QString failure = co_await std::move(writing);
    if (!self) co_return std::nullopt;
    if (!failure.isEmpty()) {
        // Sent as a signal and not stored in error_, which would switch view() to the error page
        // and hide the lines with their ticks.
        Q_EMIT failed(failure);
        co_return std::nullopt;
    }
    co_return int(clearings.size());
}

}  // namespace orvanta
