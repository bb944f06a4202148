/*
 * Holds the import plan behind the review screen: builds it from the merged record, applies the
 * user's ticks, targets and filters, and carries the import out. load must have delivered a plan
 * before edits have an effect; a change to it is followed by the changed signal, from which the
 * view redraws. runImport sets importing_, which blocks further edits, writes the books, stores
 * the next voucher numbers, tries a cloud snapshot, shows the report and emits finished. The
 * coroutines take a watch on alive_ and test it after a wait, because the object may be destroyed
 * meanwhile.
 */
#include "screens/imports/busy_import_state.h"

#include "language/app_strings.h"
#include "services/accounts/default_accounts_data.h"
#include "services/busy_import/busy_importer.h"
#include "services/cloud/drive_sync_service.h"
#include "services/db/company_books.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "utils/data_error.h"
#include "utils/money.h"

namespace orvanta {

namespace {

QString busyText(const char* key, const AppStrings::Values& values) {
    return AppStrings::template_(QString::fromLatin1(key), values);
}

// Puts the count in brackets behind the label, as in "Groups (12)"; tab titles and report headings
// share it.
QString counted(const QString& label, qsizetype count) {
    return label + QStringLiteral(" (") + QString::number(count) + u')';
}

// The text a failure shows: the import's own refusals as a bad state, anything else as is.
QString failureText(const std::exception& e) {
    if (dynamic_cast<const BusyImportRefusal*>(&e))
        return QStringLiteral("Bad state: ") + messageOf(e);
    return messageOf(e);
}

// "" also when the preferences cannot be had or read.
QString companyPref(const std::function<PreferenceStore&()>& prefs, const QString& companyId,
                    const char* key) {
    try {
        return prefs()
            .getString(VoucherConfigPrefs::key(companyId, QString::fromLatin1(key)))
            .value_or(QString());
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

BusyImportScreenState::BusyImportScreenState(const ItemBillSources& sources, QString companyId,
                                             BusyData data,
                                             std::unique_ptr<BusyImportDialogs> dialogs,
                                             QObject* parent)
    : QObject(parent),
      sources_(sources),
      companyId_(std::move(companyId)),
      data_(std::move(data)),
      dialogs_(std::move(dialogs)) {}

BusyImportScreenState::~BusyImportScreenState() = default;

// An amount that cannot be expressed as money gives an empty cell, so an odd figure in the file
// cannot throw while the table is drawn.
QString BusyImportScreenState::money_(double amount) {
    try {
        return money::drCrText(amount);
    } catch (const DataError&) {
        return {};
    }
}

// Works in hundredths to decide the form: 18.0 gives 1800 and shows "18", 2.5 gives 250 and shows
// "2.50", and 0 leaves the cell empty. A rate that cannot be converted is empty as well.
QString BusyImportScreenState::rateText(double rate) {
    qint64 hundredths = 0;
    try {
        hundredths = money::toPaise(rate);
    } catch (const DataError&) {
        return {};
    }
    if (hundredths == 0) return {};
    if (hundredths % 100 == 0) return QString::number(hundredths / 100);
    return money::fixedText(rate, 2);
}

// An amount that counts as settled gives an empty cell instead of a zero price, and so does one
// that cannot be converted.
QString BusyImportScreenState::priceText(double price) {
    try {
        return money::isSettled(price) ? QString() : money::fixedText(price, 2);
    } catch (const DataError&) {
        return {};
    }
}

// Names the company's mark for a full snapshot still to be made; runImport sets it when asking for
// the status or uploading fails.
QString BusyImportScreenState::snapshotOwedKey(const QString& companyId) {
    return VoucherConfigPrefs::key(companyId, QStringLiteral("drive_full_snapshot_owed"));
}

// Builds the plan inside the company's books and then works out the year warning and the shown
// rows. A refusal or failure ends up in loadError_ instead of leaving the coroutine, and changed
// is emitted in both cases.
QCoro::Task<> BusyImportScreenState::load() {
    const Lifeline::Watch token = alive_.watch();
    const QString companyId = companyId_;
    const BusyData& data = data_;
    // The importer reads and writes only the database it is given: no helper needs it handed over.
    auto unit = [companyId, &data](SqliteDatabase& db) -> BusyImportPlan {
        // The default accounts are seeded first, so both the check for an empty company and the
        // plan see them.
        DefaultAccountsData::seedCompany(db, companyId);
        if (!BusyImporter::isCompanyEmpty(db, companyId))
            throw BusyImportRefusal(uiText("bimp_not_empty"));
        return BusyImporter::buildPlan(db, companyId, data);
    };
    try {
        // Tasks are made in locals: no temporary with a destructor inside a co_await.
        QCoro::Task<BusyImportPlan> building = runOnBooks(*sources_.books, companyId, unit);
        BusyImportPlan plan = co_await std::move(building);
        // After the wait the object may be gone; then no member may be touched, not even to report
        // an error.
        if (token.expired()) co_return;
        plan_ = std::move(plan);
        const QString companyYear = companyPref(sources_.prefs, companyId_, "financial_year");
        // Only the first four characters are compared: a file of "2023-24" warns against a company
        // on "2024-25" but not against "2023-2024". A missing company year, or a file year under
        // four characters, gives no warning.
        const QString fileYear = data_.finYear.size() >= 4 ? data_.finYear.left(4) : QString();
        if (!companyYear.isEmpty() && !fileYear.isEmpty() && !companyYear.startsWith(fileYear))
            yearWarning_ = busyText("bimp_fy_differs_template",
                                    {{QStringLiteral("company"), companyYear},
                                     {QStringLiteral("file"), fileYear}});
        // Comes before changed is emitted, so the view finds row lists that belong to the new
        // plan.
        refilter();
    } catch (const std::exception& e) {
        if (token.expired()) co_return;
        loadError_ = failureText(e);
    }
    Q_EMIT changed();
}

// Rebuilds the lists of shown accounts and items, which hold indices into the plan and not copies.
// It has to run after each change that a condition below depends on.
void BusyImportScreenState::refilter() {
    if (!plan_) {
        filter_.clear();
        return;
    }
    const auto& accounts = plan_->accounts;
    const auto& items = plan_->items;
    filter_.refilter(
        ImportPreviewFilter::List::accounts, int(accounts.size()),
        [&](int i) { return accounts[size_t(i)].account.name; },
        [&](int i) {
            // An account needs to be required, unless empty ones are shown, and with onlyNew it
            // must also have no target. So a required account matched to a ledger disappears once
            // onlyNew is on.
            const BusyAccountMap& a = accounts[size_t(i)];
            return (showEmpty_ || a.required) && !(filter_.onlyNew() && a.targetCode);
        });
    // Items heed the search and the switch for unused ones; onlyNew has no part in their
    // condition.
    filter_.refilter(
        ImportPreviewFilter::List::items, int(items.size()),
        [&](int i) { return items[size_t(i)].item.name; },
        [&](int i) { return showUnused_ || items[size_t(i)].used; });
}

void BusyImportScreenState::setSearch(const QString& text) {
    // Stopping when nothing changed saves a redraw and, for the switches, ends the round trip when
    // the view sets a control from the state.
    if (!filter_.setSearch(text)) return;
    refilter();
    Q_EMIT changed();
}

void BusyImportScreenState::setOnlyNew(bool on) {
    if (!filter_.setOnlyNew(on)) return;
    refilter();
    Q_EMIT changed();
}

void BusyImportScreenState::setShowEmpty(bool on) {
    if (showEmpty_ == on) return;
    showEmpty_ = on;
    refilter();
    Q_EMIT changed();
}

void BusyImportScreenState::setShowUnused(bool on) {
    if (showUnused_ == on) return;
    showUnused_ = on;
    refilter();
    Q_EMIT changed();
}

// Takes a plan row. Ticks are frozen while importing_ is set, because the running import reads the
// plan by reference.
void BusyImportScreenState::setAccountTick(int row, bool on) {
    if (!plan_ || importing_ || row < 0 || row >= int(plan_->accounts.size())) return;
    BusyAccountMap& a = plan_->accounts[size_t(row)];
    // A required account is always part of the import, so its tick cannot be changed.
    if (a.required) return;
    a.selected = on;
    Q_EMIT changed();
}

void BusyImportScreenState::setItemTick(int row, bool on) {
    if (!plan_ || importing_ || row < 0 || row >= int(plan_->items.size())) return;
    BusyItemMap& i = plan_->items[size_t(row)];
    // An item the company already has is not created again, so its tick stays as it is.
    if (i.exists) return;
    i.selected = on;
    Q_EMIT changed();
}

// Touches only items that are now shown: with a search that leaves 3 of 50 items, the other 47
// keep their ticks. changed is emitted once after the loop, not for each item.
void BusyImportScreenState::setShownItemsTicked(bool on) {
    if (!plan_ || importing_) return;
    for (const int row : shownItems()) {
        BusyItemMap& i = plan_->items[size_t(row)];
        if (!i.exists) i.selected = on;
    }
    Q_EMIT changed();
}

// True when no shown item is left that could still be ticked. Existing items do not count against
// it, and an empty list gives true, while a missing plan gives false.
bool BusyImportScreenState::itemsHeaderTicked() const {
    if (!plan_) return false;
    for (const int row : shownItems()) {
        const BusyItemMap& i = plan_->items[size_t(row)];
        if (!i.selected && !i.exists) return false;
    }
    return true;
}

// Answers a row out of range, or asked for before the plan exists, with a default row, so a view
// that lags behind the state does no harm.
BusyImportScreenState::AccountRow BusyImportScreenState::accountRow(int row) const {
    AccountRow out;
    if (!plan_ || row < 0 || row >= int(plan_->accounts.size())) return out;
    const BusyAccountMap& a = plan_->accounts[size_t(row)];
    out.tickOn = a.imported();
    out.tickEnabled = !a.required;
    out.name = a.account.name;
    out.group = a.account.group;
    out.opening = money_(a.account.opening);
    // "Create new" is the starting value; the ledger's name replaces it only if the target code is
    // found among the plan's ledgers.
    out.target = uiText("bimp_create_new");
    if (a.targetCode) {
        for (const BusyLedgerOption& l : plan_->ledgers)
            if (l.accountCode == *a.targetCode) {
                out.target = l.name;
                out.targetNew = false;
                break;
            }
    }
    return out;
}

BusyImportScreenState::GroupRow BusyImportScreenState::groupRow(int row) const {
    GroupRow out;
    if (!plan_ || row < 0 || row >= int(plan_->groups.size())) return out;
    const BusyGroupMap& g = plan_->groups[size_t(row)];
    out.name = g.group.name;
    // A group without a parent shows a long dash in place of an empty cell.
    out.under = g.group.parent.value_or(QString(QChar(0x2014)));
    out.target = uiText("bimp_create_new");
    if (g.targetCode) {
        for (const auto& [code, name] : plan_->groupNames)
            if (code == *g.targetCode) {
                out.target = name;
                out.targetNew = false;
                break;
            }
    }
    return out;
}

BusyImportScreenState::ItemRow BusyImportScreenState::itemRow(int row) const {
    ItemRow out;
    if (!plan_ || row < 0 || row >= int(plan_->items.size())) return out;
    const BusyItemMap& i = plan_->items[size_t(row)];
    // An existing item is drawn unticked and disabled even if selected is set, and its name gets
    // the remark that it is already there.
    out.tickOn = i.selected && !i.exists;
    out.tickEnabled = !i.exists;
    out.name = i.item.name;
    if (i.exists) out.name += QStringLiteral("  (") + uiText("bimp_already") + u')';
    out.unit = i.item.unit;
    out.hsn = i.item.hsn;
    out.gstRate = rateText(i.item.gstRate);
    out.salePrice = priceText(i.item.salePrice);
    return out;
}

// The tab counts cover the whole plan and do not shrink with the search or the switches.
QString BusyImportScreenState::accountsTabText() const {
    return counted(uiText("bimp_tab_accounts"), plan_ ? qsizetype(plan_->accounts.size()) : 0);
}

QString BusyImportScreenState::groupsTabText() const {
    return counted(uiText("bimp_tab_groups"), plan_ ? qsizetype(plan_->groups.size()) : 0);
}

QString BusyImportScreenState::itemsTabText() const {
    return counted(uiText("bimp_tab_items"), plan_ ? qsizetype(plan_->items.size()) : 0);
}

QString BusyImportScreenState::summaryText() const {
    if (!plan_) return {};
    int matched = 0, fresh = 0;
    for (const BusyAccountMap& a : plan_->accounts) {
        if (!a.imported()) continue;
        // Increments whichever counter the condition picks. Of 10 accounts with 2 not imported and
        // 5 of the others matched, the summary says 5 matched and 3 new.
        ++(a.targetCode ? matched : fresh);
    }
    return busyText("bimp_summary_template",
                    {{QStringLiteral("fy"), plan_->data.finYear},
                     {QStringLiteral("vouchers"), QString::number(plan_->data.vouchers.size())},
                     {QStringLiteral("matched"), QString::number(matched)},
                     {QStringLiteral("new"), QString::number(fresh)}});
}

// Counts the accounts that are not required, whether or not they are shown, so the user sees how
// many the switch governs.
QString BusyImportScreenState::showEmptyText() const {
    int count = 0;
    if (plan_)
        for (const BusyAccountMap& a : plan_->accounts) count += a.required ? 0 : 1;
    return busyText("bimp_show_empty_template", {{QStringLiteral("count"), QString::number(count)}});
}

QString BusyImportScreenState::showUnusedText() const {
    int count = 0;
    if (plan_)
        for (const BusyItemMap& i : plan_->items) count += i.used ? 0 : 1;
    return busyText("bimp_show_unused_items_template",
                    {{QStringLiteral("count"), QString::number(count)}});
}

QString BusyImportScreenState::progressText() const {
    return importing_ ? uiText("bimp_importing") : uiText("bimp_reading");
}

// Lets the user choose the ledger an account goes to. No answer leaves the target alone, an empty
// one means a new ledger, and anything else is the chosen ledger's code.
QCoro::Task<> BusyImportScreenState::pickAccountTarget(int row) {
    if (!plan_ || importing_ || row < 0 || row >= int(plan_->accounts.size())) co_return;
    std::vector<BusyImportDialogs::Option> options;
    options.reserve(plan_->ledgers.size());
    for (const BusyLedgerOption& l : plan_->ledgers) options.push_back({l.accountCode, l.name});
    const Lifeline::Watch token = alive_.watch();
    // Copied along with the options before the wait, so the dialog does not depend on the plan
    // while it is open.
    const QString title = plan_->accounts[size_t(row)].account.name;
    QCoro::Task<std::optional<QString>> picking = dialogs_->pick(title, options, true);
    const std::optional<QString> chosen = co_await std::move(picking);
    // Everything checked at the start may have changed while the picker was open: the object can
    // be gone or an import begun. The row still fits, as picking and ticking leave the number of
    // accounts alone.
    if (token.expired() || !chosen || !plan_ || importing_) co_return;
    BusyAccountMap& a = plan_->accounts[size_t(row)];
    if (chosen->isEmpty())
        a.targetCode.reset();
    else
        a.targetCode = *chosen;
    // The target decides whether an account counts as new, so with onlyNew on the row may have to
    // leave the list at once.
    refilter();
    Q_EMIT changed();
}

QCoro::Task<> BusyImportScreenState::pickGroupTarget(int row) {
    if (!plan_ || importing_ || row < 0 || row >= int(plan_->groups.size())) co_return;
    std::vector<BusyImportDialogs::Option> options;
    options.reserve(plan_->groupNames.size());
    for (const auto& [code, name] : plan_->groupNames) options.push_back({code, name});
    const Lifeline::Watch token = alive_.watch();
    const QString title = plan_->groups[size_t(row)].group.name;
    QCoro::Task<std::optional<QString>> picking = dialogs_->pick(title, options, true);
    const std::optional<QString> chosen = co_await std::move(picking);
    if (token.expired() || !chosen || !plan_ || importing_) co_return;
    BusyGroupMap& g = plan_->groups[size_t(row)];
    if (chosen->isEmpty())
        g.targetCode.reset();
    else
        g.targetCode = *chosen;
    // No refilter is needed here, because groups are shown without a filter.
    Q_EMIT changed();
}

// Carries the numbering on from the imported vouchers. A kind with prefix "INV/" and next number
// 58 stores 58, the prefix as written and false for the app's own numbering.
void BusyImportScreenState::storeNextNumbers(PreferenceStore& prefs, const QString& companyId,
                                             const BusyImportResult& result) {
    for (auto it = result.nextNumbers.cbegin(); it != result.nextNumbers.cend(); ++it) {
        const QString& kind = it.key();
        const auto& [prefix, next] = it.value();
        prefs.setInt(VoucherConfigPrefs::key(companyId, kind + QStringLiteral("_starting_number")),
                     next);
        // With a blank prefix only the number is stored; the company's present prefix and
        // numbering mode stay as they are.
        if (prefix.trimmed().isEmpty()) continue;
        prefs.setString(VoucherConfigPrefs::key(companyId, kind + QStringLiteral("_prefix")),
                        prefix);
        prefs.setBool(VoucherConfigPrefs::key(companyId, kind + QStringLiteral("_app_generated")),
                      false);
    }
}

// Turns the result into what the panel shows: counts in their display order, then headings with
// bulleted entries, then the numbering error if there was one.
BusyImportReport BusyImportScreenState::report(const BusyImportResult& r,
                                               const std::optional<QString>& numberingError) {
    BusyImportReport out;
    const auto count = [&out](const char* key, int n) { out.counts.emplace_back(uiText(key), n); };
    count("bimp_r_accounts_new", r.accountsNew);
    count("bimp_r_accounts_matched", r.accountsMatched);
    count("bimp_r_groups_new", r.groupsNew);
    count("bimp_r_opening_bills", r.openingBills);
    count("bimp_r_items", r.itemsNew);
    count("bimp_r_invoices", r.invoices);
    count("bimp_r_payments", r.payments);
    count("bimp_r_journals", r.journals);
    count("bimp_r_contras", r.contras);
    count("bimp_r_cancelled", r.cancelledVouchers);
    count("bimp_r_tds_linked", r.tdsLinked);
    // The other counts appear even at zero; this one is listed only when there is something to
    // tell.
    if (r.refsNotCarried > 0) count("bimp_r_refs_not_carried", r.refsNotCarried);
    if (!r.nextNumbers.isEmpty()) {
        out.lines << uiText("bimp_r_numbering");
        for (auto it = r.nextNumbers.cbegin(); it != r.nextNumbers.cend(); ++it)
            out.lines << QStringLiteral("• ") + AppStrings::of(QStringLiteral("bimp_num_") + it.key()) +
                             QStringLiteral(": ") + it.value().first +
                             QString::number(it.value().second);
    }
    // Limits each list to 40 entries, while its heading keeps the full number: 43 entries give a
    // heading with 43, 40 bullets and "… +3".
    static constexpr qsizetype kShown = 40;
    // The marks put before entries are what the result panel goes by to tell them from bold
    // headings, so both places must change together.
    const auto list = [&out](const char* key, const QStringList& entries) {
        if (entries.isEmpty()) return;
        out.lines << counted(uiText(key), entries.size());
        for (qsizetype i = 0; i < std::min(entries.size(), kShown); ++i)
            out.lines << QStringLiteral("• ") + entries[i];
        if (entries.size() > kShown)
            out.lines << QStringLiteral("… +") + QString::number(entries.size() - kShown);
    };
    list("bimp_r_as_journal", r.asJournal);
    list("bimp_r_unmatched_refs", r.unmatchedRefs);
    if (numberingError)
        out.failedNumbering =
            busyText("bimp_numbering_failed_template", {{QStringLiteral("error"), *numberingError}});
    return out;
}

QCoro::Task<> BusyImportScreenState::runImport() {
    // Also stops a second start, for instance by a quick double click.
    if (!canImport()) co_return;
    const Lifeline::Watch token = alive_.watch();
    importing_ = true;
    Q_EMIT changed();  // the progress is drawn before the run takes the thread
    const QString companyId = companyId_;
    // Copies: the screen may be left while the snapshot uploads.
    const ItemBillSources sources = sources_;
    // Read before the books are opened for the run; it is empty when the preferences cannot be
    // read.
    const QString gstin = companyPref(sources.prefs, companyId, "gstin");
    const BusyImportPlan& plan = *plan_;
    auto unit = [companyId, &plan, gstin](SqliteDatabase& db) -> BusyImportResult {
        return BusyImporter::run(db, companyId, plan, gstin);
    };
    // Whether a result arrived, and not the failure text, decides between success and failure, so
    // an exception with an empty message still counts as a failure.
    std::optional<BusyImportResult> result;
    QString failure;
    try {
        QCoro::Task<BusyImportResult> running = runOnBooks(*sources.books, companyId, unit);
        result = co_await std::move(running);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!result) {
        if (token.expired()) co_return;
        // Cleared before the panel opens, so the review with its ticks and targets is back behind
        // the message and can be edited again.
        importing_ = false;
        Q_EMIT changed();
        const QString text = uiText("bimp_failed_nothing_saved") + QStringLiteral("\n\n") + failure;
        QCoro::Task<> showing = dialogs_->showFailure(text);
        co_await std::move(showing);
        co_return;
    }
    // The books are committed: what follows never says that nothing was saved.
    std::optional<QString> numberingError;
    // A failure here must not look like a failed import: it is kept apart and shown in the report
    // beside the counts.
    try {
        storeNextNumbers(sources.prefs(), companyId, *result);
    } catch (const std::exception& e) {
        numberingError = messageOf(e);
    }
    if (!token.expired()) {
        // From now on the screen lets the user leave with Esc, although importing_ stays set.
        waitingForSnapshot_ = true;
        Q_EMIT changed();
    }
    // From here the screen may be left: only locals are used until the token is checked.
    try {
        QCoro::Task<DriveSyncStatus> asking = sources.drive().getStatus(companyId);
        const DriveSyncStatus status = co_await std::move(asking);
        // A company not linked to the drive gets neither an upload nor the mark that one is owed.
        if (status.linked) {
            QCoro::Task<bool> uploading =
                sources.drive().uploadFullSnapshot(companyId, QStringLiteral("busy_import"));
            const bool uploaded = co_await std::move(uploading);
            if (!uploaded) sources.prefs().setBool(snapshotOwedKey(companyId), true);
        }
    } catch (const std::exception&) {
        try {
            // An error while asking or uploading leaves the mark too. If even that cannot be
            // stored the error is dropped, since the import itself is complete.
            sources.prefs().setBool(snapshotOwedKey(companyId), true);
        } catch (const std::exception&) {
        }
    }
    // The user left during the upload, so there is no screen to show the report on and no one to
    // tell that it finished.
    if (token.expired()) co_return;
    // importing_ stays true on purpose of the order here: the busy page remains behind the result
    // and no second import can start before the screen closes.
    waitingForSnapshot_ = false;
    const BusyImportReport shown = report(*result, numberingError);
    QCoro::Task<> showing = dialogs_->showResult(shown);
    co_await std::move(showing);
    if (token.expired()) co_return;
    // Emitted after the result was acknowledged; the screen answers it by popping itself with
    // true.
    Q_EMIT finished(true);
}

}  // namespace orvanta
