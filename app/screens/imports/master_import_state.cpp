/*
 * Carries an import from a chosen spreadsheet to saved masters: chooseFile reads and parses the
 * file and builds a plan against the company database, the setters and pickers edit that plan, and
 * runImport writes it and then drops it. plan_ is the shared state behind the row texts, the
 * counts and the filtered lists. The lists are kept in filter_, so a change that affects what is
 * listed needs refilter() before changed() is emitted. Row numbers are positions in the plan, not
 * in the filtered lists. The coroutines may resume after the object has gone, so they take a
 * lifeline token before their first wait.
 */
#include "screens/imports/master_import_state.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "services/db/database_helper.h"
#include "services/master_data/app_data_store.h"
#include "services/master_import/master_importer.h"
#include "services/tax/gst/gst_rates.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta {

namespace {

QString withValues(const char* key, const AppStrings::Values& values) {
    return AppStrings::template_(QString::fromLatin1(key), values);
}

// An empty list gives an empty remark and a single part stands without a separator.
QString joinedRemark(const QStringList& parts) {
    return parts.join(QStringLiteral(" · "));
}

}  // namespace

MasterImportScreenState::MasterImportScreenState(QString companyId,
                                                 std::unique_ptr<MasterImportDialogs> dialogs,
                                                 QObject* parent)
    : QObject(parent), companyId_(std::move(companyId)), dialogs_(std::move(dialogs)) {}

MasterImportScreenState::~MasterImportScreenState() = default;

bool MasterImportScreenState::gst() {
    return isGstApplicableNotifier().value();
}

// The text key is built from the problem's name, so a new MasterProblem also needs a string under
// "mimp_p_" plus that name.
QString MasterImportScreenState::problemText(MasterProblem problem) {
    return AppStrings::of(QStringLiteral("mimp_p_") + masterProblemName(problem));
}

// Works on whole paise so that the choice of format does not hang on floating-point remainders:
// 18.0 is 1800 paise, divisible by 100, and gives "18"; 12.5 is 1250, leaves 50, and gives
// "12.50". A value that comes to 0 paise gives an empty cell.
QString MasterImportScreenState::rateText(double value) {
    const qint64 paise = money::toPaise(value);
    if (paise == 0) return {};
    if (paise % 100 == 0) return QString::number(paise / 100);
    return money::fixedText(value, 2);
}

// Builds the sheets in memory; saveTemplate turns them into a workbook. The first row of each
// sheet is its headings, and the group names go into the second column of the last sheet, which is
// the "column B" the instructions point to.
std::vector<SheetTable> MasterImportScreenState::templateSheets(const QStringList& groupNames) {
    const auto row = [](std::initializer_list<const char*> cells) {
        QStringList out;
        for (const char* c : cells) out << QString::fromUtf8(c);
        return out;
    };
    SheetTable accounts{
        QStringLiteral("Accounts"),
        {row({"Name", "Group", "Opening Balance", "Dr/Cr", "Address", "City", "State", "PIN",
              "GSTIN", "PAN", "Mobile", "Email", "Bank Account No", "IFSC"})}};
    SheetTable items{QStringLiteral("Items"),
                     {row({"Item Name", "Unit", "HSN", "GST %", "Sale Price", "Purchase Price"})}};
    QStringList rates;
    for (const double r : GstRates::standard()) rates << GstRates::text(r);
    // The last rate is set apart to read as a sentence: 5, 12 and 18 would give "GST %: 5, 12 or
    // 18." The list must hold at least one rate, since last() needs an element.
    const QString rateLine = QStringLiteral("GST %: ") +
                             rates.mid(0, rates.size() - 1).join(u", ") + QStringLiteral(" or ") +
                             rates.last() + u'.';
    const QStringList instructions = {
        QStringLiteral("Accounts sheet: Name and Group are compulsory."),
        QStringLiteral("Group must be one of the names in column B."),
        QStringLiteral("Opening Balance: amount, and Dr or Cr in the next column."),
        QStringLiteral("Items sheet: Item Name is compulsory."),
        QStringLiteral("Unit: PCS, KG, MTR, BOX ... (blank = PCS)."),
        rateLine,
        QStringLiteral("HSN: 4, 6 or 8 digits."),
        QStringLiteral("Do not change the headings in row 1."),
        QStringLiteral("An account already in Orvanta: only its blank details are filled."),
    };
    SheetTable readMe{QStringLiteral("Read me"),
                      {row({"How to fill", "Group names of this company"})}};
    // The two columns are independent and share rows only for layout. With 9 instructions and 30
    // groups there are 30 rows, and value() supplies an empty cell for the first column from the
    // tenth on.
    const qsizetype lines = std::max(instructions.size(), groupNames.size());
    for (qsizetype i = 0; i < lines; ++i)
        readMe.rows.push_back({instructions.value(i), groupNames.value(i)});
    return {accounts, items, readMe};
}

// Rebuilds both lists of shown rows from the plan. It has to run after anything that changes the
// plan itself, the search, the only-new switch or an account's target; without a plan it empties
// the lists, so callers reset plan_ first.
void MasterImportScreenState::refilter() {
    if (!plan_) {
        filter_.clear();
        return;
    }
    const auto& accounts = plan_->accounts;
    const auto& items = plan_->items;
    const bool onlyNew = filter_.onlyNew();
    // The first callback gives the name of a row, the second says whether the row may be listed at
    // all. With only-new on, an account that has a ledger code is left out, and so is an item that
    // already exists.
    filter_.refilter(
        ImportPreviewFilter::List::accounts, int(accounts.size()),
        [&](int i) { return accounts[size_t(i)].source.name; },
        [&](int i) { return !(onlyNew && accounts[size_t(i)].existingCode); });
    filter_.refilter(
        ImportPreviewFilter::List::items, int(items.size()),
        [&](int i) { return items[size_t(i)].source.name; },
        [&](int i) { return !(onlyNew && items[size_t(i)].exists); });
}

// An unchanged search returns early, so the lists are not rebuilt and no signal goes out.
void MasterImportScreenState::setSearch(const QString& text) {
    if (!filter_.setSearch(text)) return;
    refilter();
    Q_EMIT changed();
}

void MasterImportScreenState::setOnlyNew(bool on) {
    if (!filter_.setOnlyNew(on)) return;
    refilter();
    Q_EMIT changed();
}

// A tick on a blocked row is ignored, as is a row number outside the plan. Ticks do not affect
// which rows are listed, so no refilter() is needed here.
void MasterImportScreenState::setAccountTick(int row, bool on) {
    if (!plan_ || row < 0 || row >= int(plan_->accounts.size())) return;
    MasterAccountMap& a = plan_->accounts[size_t(row)];
    if (plan_->blocker(a)) return;
    a.tick = on;
    Q_EMIT changed();
}

void MasterImportScreenState::setItemTick(int row, bool on) {
    if (!plan_ || row < 0 || row >= int(plan_->items.size())) return;
    MasterItemMap& i = plan_->items[size_t(row)];
    if (i.exists || i.problem) return;
    i.tick = on;
    Q_EMIT changed();
}

// Puts together what one account row shows, worked out afresh from the plan on each call. A row
// outside the plan gives the default row, which is unticked and disabled.
MasterImportScreenState::AccountRow MasterImportScreenState::accountRow(int row) const {
    AccountRow out;
    if (!plan_ || row < 0 || row >= int(plan_->accounts.size())) return out;
    const MasterAccountMap& a = plan_->accounts[size_t(row)];
    const std::optional<MasterProblem> blocker = plan_->blocker(a);
    // The stored tick is left alone while a blocker hides it, so a row whose blocker goes away,
    // for example once a group is picked, shows its stored tick again.
    out.tickOn = a.tick && !blocker;
    out.tickEnabled = !blocker;
    out.name = a.source.name;
    out.clickable = !a.duplicate;
    if (!a.existingCode) {
        out.groupIsBox = true;
        // The group counts as missing both when no code is set and when the plan finds no group
        // for the code. The box then shows the file's own wording, or the prompt to choose where
        // the file gave none.
        const MasterGroupOption* g = a.groupCode ? plan_->group(*a.groupCode) : nullptr;
        out.groupMissing = g == nullptr;
        out.group = g ? g->nameEn
                      : (a.source.group.isEmpty() ? uiText("mimp_choose_group") : a.source.group);
        out.opening = money::drCrText(a.source.opening);
        out.target = uiText("bimp_create_new");
        out.targetNew = true;
    } else {
        out.group = a.source.group;
        // The code is the fallback label: it stays if no ledger in the plan carries it, otherwise
        // the ledger's English name replaces it.
        out.target = *a.existingCode;
        for (const MasterLedgerOption& l : plan_->ledgers)
            if (l.accountCode == *a.existingCode) out.target = l.nameEn;
    }
    // A blocker is shown alone, because it decides whether the row can be ticked. Otherwise the
    // notes are joined; a bad GSTIN or PAN turns the remark orange but leaves the row tickable.
    if (blocker) {
        out.remark = problemText(*blocker);
        out.remarkTone = Tone::orange;
    } else {
        QStringList parts;
        if (a.existingCode) parts << uiText("mimp_fill_blanks");
        if (a.badGstin) parts << problemText(MasterProblem::badGstin);
        if (a.badPan) parts << problemText(MasterProblem::badPan);
        out.remark = joinedRemark(parts);
        out.remarkTone = (a.badGstin || a.badPan) ? Tone::orange : Tone::grey;
    }
    return out;
}

// Unit, HSN, rate and price come from the file, except that a unit settled in the plan goes before
// the file's wording. HSN and rate stay blank when GST does not apply. An existing item is
// reported as such even if it also has a problem.
MasterImportScreenState::ItemRow MasterImportScreenState::itemRow(int row) const {
    ItemRow out;
    if (!plan_ || row < 0 || row >= int(plan_->items.size())) return out;
    const MasterItemMap& i = plan_->items[size_t(row)];
    const bool withGst = gst();
    out.tickOn = i.tick && !i.exists && !i.problem;
    out.tickEnabled = !i.exists && !i.problem;
    out.name = i.source.name;
    out.unit = i.unit.value_or(i.source.unit);
    out.hsn = withGst ? i.source.hsn : QString();
    out.gstRate = withGst ? rateText(i.source.gstRate) : QString();
    out.salePrice = rateText(i.source.salePrice);
    if (i.exists) {
        out.remark = uiText("bimp_already");
        out.remarkTone = Tone::grey;
    } else if (i.problem) {
        out.remark = problemText(*i.problem);
        out.remarkTone = Tone::orange;
    }
    return out;
}

// The tab counts cover the whole plan, whatever the filters hide, and show 0 without a plan.
QString MasterImportScreenState::accountsTabText() const {
    return uiText("bimp_tab_accounts") + QStringLiteral(" (") +
           QString::number(plan_ ? plan_->accounts.size() : 0) + u')';
}

QString MasterImportScreenState::itemsTabText() const {
    return uiText("bimp_tab_items") + QStringLiteral(" (") +
           QString::number(plan_ ? plan_->items.size() : 0) + u')';
}

// These counts are of rows that would be saved, so they can be lower than the counts on the tabs.
QString MasterImportScreenState::summaryText() const {
    if (!plan_) return {};
    return withValues("mimp_summary_template",
                      {{QStringLiteral("file"), fileName_},
                       {QStringLiteral("accounts"), QString::number(plan_->accountsToSave())},
                       {QStringLiteral("items"), QString::number(plan_->itemsToSave())}});
}

int MasterImportScreenState::toSave() const {
    return plan_ ? plan_->accountsToSave() + plan_->itemsToSave() : 0;
}

QString MasterImportScreenState::importText() const {
    return uiText("bimp_import") + QStringLiteral(" (") + QString::number(toSave()) + u')';
}

void MasterImportScreenState::chooseAnotherFile() {
    plan_.reset();
    fileName_.clear();
    refilter();
    Q_EMIT changed();
}

// Reads the file in pieces, parses it, builds the plan and only then replaces the one on show. An
// earlier plan therefore survives a failed read. Errors are caught, kept as text and shown at the
// end, since co_await is not allowed inside a catch handler.
QCoro::Task<> MasterImportScreenState::chooseFile() {
    const Lifeline::Watch token = alive_.watch();
    const std::optional<QString> path = co_await dialogs_->chooseFileToOpen();
    // busy_ is tested after the dialog closes, because another step may have started while it was
    // open.
    if (!alive(token) || !path || path->isEmpty() || busy_) co_return;
    const QString name = QFileInfo(*path).fileName();
    busy_ = true;
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            throw DataError(QStringLiteral("Could not open ") + *path + QStringLiteral(": ") +
                            file.errorString());
        // A file past the cap is refused before it is read; a smaller one is read a piece at a
        // time, the window drawing the share read between pieces.
        const qint64 total = file.size();
        if (total > SheetFile::kLargestFile) throw SheetFormatError(uiText("sheet_too_large"));
        QByteArray bytes;
        bytes.reserve(total);
        readPercent_ = 0;
        Q_EMIT changed();
        for (;;) {
            // An empty piece means either the end of the file or a failed read; only file.error()
            // tells them apart, and without that test a broken read would pass for a short file.
            const QByteArray piece = file.read(kReadPiece);
            if (piece.isEmpty()) {
                if (file.error() != QFileDevice::NoError)
                    throw DataError(QStringLiteral("Could not read ") + *path +
                                    QStringLiteral(": ") + file.errorString());
                break;
            }
            bytes += piece;
            if (bytes.size() > SheetFile::kLargestFile)
                throw SheetFormatError(uiText("sheet_too_large"));  // it grew while read
            // For a file of 2.5 MiB the 1 MiB pieces give 40, 80 and 100. The cap at 100 covers a
            // file that grew after its size was taken, and the test on total avoids a division by
            // zero.
            readPercent_ = total > 0 ? int(std::min<qint64>(100, bytes.size() * 100 / total)) : 100;
            Q_EMIT changed();
            // A zero-length sleep hands control back to the event loop, which lets the window
            // repaint. The object may be destroyed in that turn, hence the check right after it.
            QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(turn);
            if (!alive(token)) co_return;
        }
        readPercent_ = 100;
        Q_EMIT changed();
        const SheetFile::Refusals refusals{uiText("sheet_too_large"), uiText("sheet_utf16")};
        const MasterFile parsed = MasterImporter::parse(SheetFile::read(bytes, refusals));
        if (parsed.isEmpty()) throw SheetFormatError(uiText("mimp_nothing_found"));
        const UnitTable units =
            MasterImporter::parseUnits(AppDataStore::load(MasterImporter::unitAssetPath()));
        const bool withGst = gst();
        const QString companyId = companyId_;
        // parsed and units are captured by reference; they are locals of this coroutine and stay
        // in its frame until the database work has been awaited.
        auto build = [&parsed, &units, withGst, companyId](SqliteDatabase& db) {
            return MasterImporter::buildPlan(db, companyId, parsed, withGst, units);
        };
        MasterImportPlan plan = co_await runOnCompanyDatabase(companyId, build);
        if (!alive(token)) co_return;
        plan_ = std::move(plan);
        fileName_ = name;
        // The filters are reset for the new file before the lists are built, so a search left from
        // the last file does not hide its rows.
        filter_.startOver();
        refilter();
    } catch (const std::exception& e) {
        failure = withValues("mimp_bad_file_template", {{QStringLiteral("file"), name}}) +
                  QStringLiteral("\n\n") + messageOf(e);
    }
    if (!alive(token)) co_return;
    // Busy ends before the message opens, so the screen is not held while the user reads it.
    // Success and failure both pass here; a path that skipped it would leave the screen busy.
    busy_ = false;
    readPercent_ = -1;
    Q_EMIT changed();
    if (failure) co_await dialogs_->showMessage(*failure, true);
}

// Empty during an import too, because readPercent_ is -1 except while chooseFile is at work.
QString MasterImportScreenState::busyText() const {
    if (!busy_ || readPercent_ < 0) return {};
    return withValues("mimp_reading_template",
                      {{QStringLiteral("percent"), QString::number(readPercent_)}});
}

// Fetches the group names and builds the workbook before asking for a path, so a failure there is
// reported without a file dialog first. Cancelling ends without a message.
QCoro::Task<> MasterImportScreenState::saveTemplate() {
    const Lifeline::Watch token = alive_.watch();
    std::optional<QString> failure;
    std::optional<QString> saved;
    try {
        const QString companyId = companyId_;
        auto names = [companyId](SqliteDatabase& db) {
            return MasterImporter::groupNames(db, companyId);
        };
        const QStringList groups = co_await runOnCompanyDatabase(companyId, names);
        if (!alive(token)) co_return;
        const QByteArray bytes = SheetFile::writeXlsx(templateSheets(groups));
        const QString proposed = QStringLiteral("Orvanta-Import-Template.xlsx");
        std::optional<QString> path = co_await dialogs_->chooseFileToSave(proposed);
        if (!alive(token) || !path || path->isEmpty()) co_return;
        // "Masters" becomes "Masters.xlsx", while "Masters.XLSX" is kept, as the ending is
        // compared in lower case.
        if (!path->toLower().endsWith(QStringLiteral(".xlsx"))) *path += QStringLiteral(".xlsx");
        QSaveFile file(*path);
        // The order matters: open, write, then commit, each tried only if the one before
        // succeeded. QSaveFile replaces the target at commit, so a failure before that leaves an
        // existing file as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw DataError(QStringLiteral("Could not write ") + *path + QStringLiteral(": ") +
                            file.errorString());
        saved = *path;
    } catch (const std::exception& e) {
        failure = messageOf(e);
    }
    if (!alive(token)) co_return;
    if (failure) {
        co_await dialogs_->showMessage(*failure, true);
    } else if (saved) {
        const QString done =
            withValues("mimp_template_saved_template", {{QStringLiteral("path"), *saved}});
        co_await dialogs_->showMessage(done, false);
    }
}

// Writes the plan through the importer. Success drops the plan, which leads back to the start
// page; on an error the plan stays with its ticks and targets, so the user can try again.
QCoro::Task<> MasterImportScreenState::runImport() {
    if (!plan_ || busy_ || toSave() == 0) co_return;
    const Lifeline::Watch token = alive_.watch();
    busy_ = true;
    Q_EMIT changed();
    QString message;
    bool failed = false;
    try {
        const QString companyId = companyId_;
        const bool withGst = gst();
        const MasterImportPlan& plan = *plan_;
        auto write = [&plan, companyId, withGst](SqliteDatabase& db) {
            return MasterImporter::run(db, companyId, plan, withGst);
        };
        const MasterImportResult result = co_await runOnCompanyDatabase(companyId, write);
        if (!alive(token)) co_return;
        plan_.reset();
        fileName_.clear();
        refilter();
        message = withValues("mimp_done_template",
                             {{QStringLiteral("new"), QString::number(result.newAccounts)},
                              {QStringLiteral("updated"), QString::number(result.updatedAccounts)},
                              {QStringLiteral("items"), QString::number(result.newItems)}});
    } catch (const std::exception& e) {
        failed = true;
        message = uiText("mimp_failed_nothing_saved") + QStringLiteral("\n\n") + messageOf(e);
    }
    if (!alive(token)) co_return;
    busy_ = false;
    Q_EMIT changed();
    co_await dialogs_->showMessage(message, failed);
}

// Sets the group of an account that is to be created. Linked and duplicate rows are refused. No
// refilter() follows, because neither the name nor the ledger code changes.
QCoro::Task<> MasterImportScreenState::pickGroup(int row) {
    if (!plan_ || row < 0 || row >= int(plan_->accounts.size())) co_return;
    const MasterAccountMap& a = plan_->accounts[size_t(row)];
    if (a.duplicate || a.existingCode) co_return;
    std::vector<MasterImportDialogs::Option> options;
    for (const MasterGroupOption& g : plan_->groups) options.push_back({g.groupCode, g.nameEn});
    const Lifeline::Watch token = alive_.watch();
    // The title is copied before the wait, and the row is looked up again after it: the plan may
    // be dropped or replaced while the picker is open, which would leave the reference a dangling.
    const QString title = a.source.name;
    const std::optional<QString> chosen = co_await dialogs_->pick(title, options, false);
    if (!alive(token) || !chosen || chosen->isEmpty() || !plan_ ||
        row >= int(plan_->accounts.size()))
        co_return;
    plan_->accounts[size_t(row)].groupCode = *chosen;
    Q_EMIT changed();
}

// Links an account row to a ledger, or makes it a new account again.
QCoro::Task<> MasterImportScreenState::pickTarget(int row) {
    if (!plan_ || row < 0 || row >= int(plan_->accounts.size())) co_return;
    const MasterAccountMap& a = plan_->accounts[size_t(row)];
    if (a.duplicate) co_return;
    std::vector<MasterImportDialogs::Option> options;
    for (const MasterLedgerOption& l : plan_->ledgers) options.push_back({l.accountCode, l.nameEn});
    const Lifeline::Watch token = alive_.watch();
    const QString title = a.source.name;
    const std::optional<QString> chosen = co_await dialogs_->pick(title, options, true);
    if (!alive(token) || !chosen || !plan_ || row >= int(plan_->accounts.size())) co_return;
    MasterAccountMap& target = plan_->accounts[size_t(row)];
    // An empty code is a real answer here, "Create new", unlike in pickGroup, where it is ignored.
    // Clearing the link brings back the row's group box.
    if (chosen->isEmpty())
        target.existingCode.reset();
    else
        target.existingCode = *chosen;
    // The link decides whether the row passes the only-new filter, so the lists are rebuilt.
    refilter();
    Q_EMIT changed();
}

}  // namespace orvanta
