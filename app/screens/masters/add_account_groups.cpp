// The account master's groups: the list, the picker and the group sheets' add, rename and delete.
#include "screens/masters/add_account_state.h"
#include "screens/masters/add_account_state_p.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include <cmath>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "models/app_notifiers.h"
#include "services/accounts/default_accounts_data.h"
#include "utils/data_error.h"
#include "services/db/company_lease.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "services/lookup/pincode_lookup.h"
#include "services/master_data/depreciation_rate_service.h"
#include "services/master_data/gst_state_codes.h"
#include "services/master_data/tds_master_service.h"
#include "services/prefs/preference_store.h"
#include "services/reports/bank_net_banking.h"
#include "services/tax/company_tds_helper.h"
#include "utils/clock.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// Clears a running-write flag when the write ends, unless the state is gone.
struct BusyFlag {
    // The watch outlives the state it observes. It tells the destructor whether `flag`, which
    // points into that state, may still be written.
    Lifeline::Watch alive;
    bool* flag;
    ~BusyFlag() {
        if (!alive.expired()) *flag = false;
    }
};

}  // namespace

// ---- groups ---------------------------------------------------------------------------

QString AddAccountState::_groupLabel(const AccountGroupOption& g) const {
    // Reads the language setting on each call. The same label is what groupsMatching and
    // setGroupText compare typed text with, so the group field's text must come from here.
    return appLanguageNotifier().value() == AppLanguage::hindi ? g.nameHi : g.nameEn;
}

// Counts the ancestors found by following parentCode through the loaded list. A group whose parent
// has a parent of its own at the top gets 2; a top-level group, or one whose parent is not in the
// list, gets 0.
int AddAccountState::_groupDepth(const AccountGroupOption& g) const {
    int depth = 0;
    std::optional<QString> code = g.parentCode;
    // Codes already visited end the walk if the parents form a ring. With X under Y and Y under X,
    // starting at X counts Y, meets X again and stops at 1 instead of looping forever.
    std::set<QString> seen{g.code};
    while (code && !seen.count(*code)) {
        const auto parent = _groupByCode(*code);
        if (!parent) break;
        ++depth;
        seen.insert(*code);
        code = parent->parentCode;
    }
    return depth;
}

QString AddAccountState::groupDisplayText(const AccountGroupOption& g) const {
    // Each level indents by three spaces and any nested group gets the arrow: depth 2 gives six
    // spaces, the arrow, then the label. The result is for display only, since the field's text is
    // compared with the bare label.
    const int depth = _groupDepth(g);
    return QString(depth * 3, u' ') + (depth > 0 ? QStringLiteral("↳ ") : QString()) +
           _groupLabel(g);
}

std::vector<AccountGroupOption> AddAccountState::_selectableGroupsForForm() const {
    // An account being edited may choose from the whole list; only a new account has the bank
    // group held back.
    if (_editingAccountCode) return _groups;
    std::vector<AccountGroupOption> out;
    for (const auto& g : _groups)
        if (g.code != kBankGroup) out.push_back(g);
    return out;
}

std::vector<AccountGroupOption> AddAccountState::groupsMatching(const QString& typed) const {
    const auto offered = _selectableGroupsForForm();
    const QString q = typed.trimmed().toLower();
    // Text equal to the chosen group's label is a finished choice, not a search, so the full list
    // is offered and another group can be picked without clearing the field. The raw text is
    // compared here, while the search uses the trimmed, lower-cased form. Blank text also offers
    // everything.
    if (q.isEmpty() || (_selectedGroup && typed == _groupLabel(*_selectedGroup))) return offered;
    // Both names are searched whatever the display language, so an English fragment finds a group
    // shown in Hindi.
    std::vector<AccountGroupOption> out;
    for (const auto& g : offered)
        if (g.nameEn.toLower().contains(q) || g.nameHi.toLower().contains(q)) out.push_back(g);
    return out;
}

void AddAccountState::_syncGroupText() {
    _groupTextController = _selectedGroup ? _groupLabel(*_selectedGroup) : QString();
}

void AddAccountState::_onGroupPicked(const AccountGroupOption& g) {
    // Stored before anything else because _syncGroupText builds the field's text from the
    // selection.
    _selectedGroup = g;
    // These groups impose an opening side and overwrite what the user had set; for other groups
    // the side stays as it was.
    if (g.code == QStringLiteral("GRP_STOCK_IN_HAND")) _openingSide = QStringLiteral("Dr");
    if (_isCapitalAccount()) _openingSide = QStringLiteral("Cr");
    _syncGroupText();
    _changed();
}

void AddAccountState::setGroupText(const QString& value) {
    // The typed text is kept as it is. Calling _syncGroupText after the selection is dropped would
    // empty the field while the user is still typing.
    _groupTextController = value;
    // Changing one letter of a picked label drops the selection, so the form never holds a group
    // that its text no longer names. Text equal to the label keeps it and triggers no redraw.
    if (_selectedGroup && value != _groupLabel(*_selectedGroup)) {
        _selectedGroup.reset();
        _changed();
    }
}

std::vector<AccountGroupOption> AddAccountState::customGroups() const {
    std::vector<AccountGroupOption> out;
    for (const auto& g : _groups)
        if (!g.isSystem) out.push_back(g);
    return out;
}

QCoro::Task<> AddAccountState::_loadGroupsFromDatabase() {
    const Lifeline::Watch alive = alive_.watch();
    // _isLoading starts out true, so the first load skips this redraw; later reloads raise the
    // flag and show it.
    if (!_isLoading) {
        _isLoading = true;
        _changed();
    }
    try {
        // The company id is copied into the work, so the query itself reads nothing from the
        // state.
        auto work0 = [id = companyId](SqliteDatabase& db) {
            return db.query(QStringLiteral("SELECT group_code, name_en, name_hi, nature, "
                                           "under_group_code, is_system FROM account_groups "
                                           "WHERE company_id = ?"),
                            {id});
        };
        auto rows = co_await runOnCompanyDatabase(companyId, work0);
        // The state may have been destroyed during the wait. No member may be touched after a
        // co_await until this check has passed.
        if (alive.expired()) co_return;
        std::vector<AccountGroupOption> groups;
        for (const auto& r : rows) {
            const QString code = text(r.value(QStringLiteral("group_code")));
            // This group is left out of the list, and the parent test below drops references to
            // it, so its direct children appear as top-level groups with depth 0.
            if (code == QStringLiteral("GRP_REVENUE")) continue;
            AccountGroupOption g;
            g.code = code;
            g.nameEn = text(r.value(QStringLiteral("name_en")));
            g.nameHi = text(r.value(QStringLiteral("name_hi")));
            g.nature = text(r.value(QStringLiteral("nature")));
            const QVariant parent = r.value(QStringLiteral("under_group_code"));
            if (parent.isValid() && !parent.isNull() &&
                parent.toString() != QStringLiteral("GRP_REVENUE"))
                g.parentCode = parent.toString();
            g.isSystem = text(r.value(QStringLiteral("is_system"))) == QStringLiteral("Y");
            groups.push_back(std::move(g));
        }
        // The list is replaced only once every row has been read. A failure before this point
        // leaves the previous groups in place.
        _groups = std::move(groups);
    } catch (const std::exception& e) {
        if (alive.expired()) co_return;
        qDebug().noquote() << QStringLiteral("Error loading groups: ") +
                                  QString::fromUtf8(e.what());
    }
    // Reached after success and failure alike, so a failed query cannot leave the form in its
    // loading state. Callers get no error from here and must look the group up in _groups to learn
    // whether it arrived.
    _isLoading = false;
    _changed();
}

QCoro::Task<AddAccountState::GroupResult> AddAccountState::addGroup(
    QString nameEn, QString nameHi, std::optional<AccountGroupOption> parent) {
    const Lifeline::Watch alive = alive_.watch();
    // One flag serves adding, renaming and deleting, so a second write started while one is
    // running returns at once with ok false and an empty message, meaning no notice is shown.
    if (_groupWriting) co_return GroupResult{};
    _groupWriting = true;
    // Created right after the flag is set, so every later exit releases it, including the early
    // returns. It lives until the coroutine ends, so the flag also covers the reload.
    const BusyFlag busy{alive, &_groupWriting};
    nameEn = nameEn.trimmed();
    nameHi = nameHi.trimmed();
    if (nameEn.isEmpty() || !parent)
        co_return GroupResult{false, uiText("acc_name_parent_group_required"), {}};
    // The values are positional and must follow the field order of AccountGroupOption. The code is
    // the prefix plus the clock's milliseconds, such as USR_GRP_1700000000000. The nature is
    // inherited from the parent, and an empty Hindi name falls back to the English one.
    AccountGroupOption g{QStringLiteral("USR_GRP_") + QString::number(Clock::epochMillis()),
                         nameEn,
                         nameHi.isEmpty() ? nameEn : nameHi,
                         parent->nature,
                         parent->code,
                         false};
    try {
        // parentCode can be dereferenced because it was just filled from the parent. Storing
        // is_system as 'N' is what lets customGroups list the row and the rename and delete
        // statements accept it.
        auto work1 = [&g, id = companyId](SqliteDatabase& db) {
            return db.execute(
                QStringLiteral("INSERT INTO account_groups (company_id, group_code, name_en, "
                               "name_hi, nature, under_group_code, is_primary, is_system) "
                               "VALUES (?, ?, ?, ?, ?, ?, 'N', 'N')"),
                {id, g.code, g.nameEn, g.nameHi, g.nature, *g.parentCode});
        };
        co_await runOnCompanyDatabase(companyId, work1);
    } catch (const std::exception& e) {
        co_return GroupResult{
            false,
            AppStrings::template_(QStringLiteral("acc_group_save_failed_template"),
                                  {{QStringLiteral("error"), QString::fromUtf8(e.what())}}),
            {}};
    }
    // The row is already stored, so the result is ok even when the form has gone; only the reload
    // and the selection are skipped.
    if (alive.expired()) co_return GroupResult{true, {}, g};
    co_await _loadGroupsFromDatabase();
    if (alive.expired()) co_return GroupResult{true, {}, g};
    // Looked up again so that the selection matches the reloaded list rather than the value built
    // above.
    const auto added = _groupByCode(g.code);
    if (added) {
        _onGroupPicked(*added);
    } else if (!_groups.empty()) {
        _onGroupPicked(_groups.front());
    }
    co_return GroupResult{true, {}, g};
}

QCoro::Task<AddAccountState::GroupResult> AddAccountState::renameGroup(AccountGroupOption group,
                                                                       QString nameEn,
                                                                       QString nameHi) {
    const Lifeline::Watch alive = alive_.watch();
    if (_groupWriting) co_return GroupResult{};
    _groupWriting = true;
    const BusyFlag busy{alive, &_groupWriting};
    nameEn = nameEn.trimmed();
    nameHi = nameHi.trimmed();
    // Neither case is reported: the result has ok false and no message.
    if (nameEn.isEmpty() || group.isSystem) co_return GroupResult{};
    try {
        // The is_system condition repeats the check above against the stored row, because `group`
        // is only the caller's copy.
        auto work2 = [&, id = companyId](SqliteDatabase& db) {
            return db.execute(QStringLiteral("UPDATE account_groups SET name_en = ?, "
                                             "name_hi = ? WHERE group_code = ? AND "
                                             "company_id = ? AND is_system <> 'Y'"),
                              {nameEn, nameHi.isEmpty() ? nameEn : nameHi, group.code, id});
        };
        const int changed = co_await runOnCompanyDatabase(companyId, work2);
        // An update that matches no row is not an SQL error. Throwing here sends it to the handler
        // below, so the user sees a failure instead of a success notice.
        if (changed == 0) throw DataError(QStringLiteral("the group no longer exists"));
    } catch (const std::exception& e) {
        co_return GroupResult{
            false,
            AppStrings::template_(QStringLiteral("acc_group_save_failed_template"),
                                  {{QStringLiteral("error"), QString::fromUtf8(e.what())}}),
            {}};
    }
    if (alive.expired()) co_return GroupResult{true, {}, {}};
    co_await _loadGroupsFromDatabase();
    if (alive.expired()) co_return GroupResult{true, {}, {}};
    // The selection is a copy holding the old names, so it is fetched again and the field's text
    // rebuilt. If the group is missing from the list, both the selection and the text become
    // empty.
    if (_selectedGroup && _selectedGroup->code == group.code) {
        _selectedGroup = _groupByCode(group.code);
        _syncGroupText();
        _changed();
    }
    co_return GroupResult{true, uiText("acc_group_updated_successfully"), _groupByCode(group.code)};
}

// Only reads, so it neither takes the write flag nor needs a lifeline: no member is used after the
// wait. Its answer can be outdated by the time the user confirms, which is why deleteGroup repeats
// both checks.
QCoro::Task<QString> AddAccountState::groupDeleteRefusal(AccountGroupOption group) {
    try {
        // Returns a number that is turned into text after the wait. Ledgers are checked first, so
        // a group with both ledgers and subgroups is refused for its ledgers.
        auto work3 = [&, id = companyId](SqliteDatabase& db) {
            if (db.scalar(QStringLiteral("SELECT 1 FROM ledgers WHERE company_id = ? AND "
                                         "group_code = ? LIMIT 1"),
                          {id, group.code}))
                return 1;
            if (db.scalar(QStringLiteral("SELECT 1 FROM account_groups WHERE company_id = ? "
                                         "AND under_group_code = ? LIMIT 1"),
                          {id, group.code}))
                return 2;
            return 0;
        };
        const int why = co_await runOnCompanyDatabase(companyId, work3);
        if (why == 1) co_return uiText("acc_group_has_accounts_cannot_delete");
        if (why == 2) co_return uiText("acc_group_has_subgroups_cannot_delete");
        co_return QString();
    } catch (const std::exception& e) {
        // A failed check also comes back as non-empty text, so a caller treating empty as
        // permission does not go on to delete.
        co_return AppStrings::template_(QStringLiteral("acc_group_save_failed_template"),
                                        {{QStringLiteral("error"), QString::fromUtf8(e.what())}});
    }
}

QCoro::Task<AddAccountState::GroupResult> AddAccountState::deleteGroup(AccountGroupOption group) {
    const Lifeline::Watch alive = alive_.watch();
    if (_groupWriting) co_return GroupResult{};
    _groupWriting = true;
    const BusyFlag busy{alive, &_groupWriting};
    if (group.isSystem) co_return GroupResult{};
    try {
        // A refusal travels back as the returned text and a database error as an exception; an
        // empty string means the delete was committed.
        auto work4 = [&, id = companyId](SqliteDatabase& db) -> QString {
            // The check and the delete in one transaction, so no ledger slips in between.
            SqlTransaction txn(db, TransactionMode::Immediate);
            // Both refusals return before anything has been written, so leaving without a commit
            // loses nothing.
            if (db.scalar(QStringLiteral("SELECT 1 FROM ledgers WHERE company_id = ? AND "
                                         "group_code = ? LIMIT 1"),
                          {id, group.code}))
                return uiText("acc_group_has_accounts_cannot_delete");
            if (db.scalar(QStringLiteral("SELECT 1 FROM account_groups WHERE company_id = ? "
                                         "AND under_group_code = ? LIMIT 1"),
                          {id, group.code}))
                return uiText("acc_group_has_subgroups_cannot_delete");
            db.execute(QStringLiteral("DELETE FROM account_groups WHERE group_code = ? AND "
                                      "company_id = ? AND is_system <> 'Y'"),
                       {group.code, id});
            txn.commit();
            return QString();
        };
        const QString refusal = co_await runOnCompanyDatabase(companyId, work4);
        // A refused delete changes nothing, so the list is not reloaded and the selection stays.
        if (!refusal.isEmpty()) co_return GroupResult{false, refusal, {}};
    } catch (const std::exception& e) {
        co_return GroupResult{
            false,
            AppStrings::template_(QStringLiteral("acc_group_save_failed_template"),
                                  {{QStringLiteral("error"), QString::fromUtf8(e.what())}}),
            {}};
    }
    if (alive.expired()) co_return GroupResult{true, {}, {}};
    co_await _loadGroupsFromDatabase();
    if (alive.expired()) co_return GroupResult{true, {}, {}};
    // Without this the form would keep a group code that no longer exists and could offer it for
    // saving.
    if (_selectedGroup && _selectedGroup->code == group.code) {
        _selectedGroup.reset();
        _syncGroupText();
        _changed();
    }
    co_return GroupResult{true, uiText("acc_group_deleted_successfully"), {}};
}

}  // namespace orvanta
