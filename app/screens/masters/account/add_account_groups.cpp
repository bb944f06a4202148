// The account master's groups: the list, the picker and the group sheets' add, rename and delete.
#include "screens/masters/account/add_account_state.h"
#include "screens/masters/account/add_account_state_p.h"

#include <QtCore/QDebug>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "services/accounts/account_group_store.h"
#include "utils/clock.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

// Clears a running-write flag when the write ends, unless the state is gone.
struct BusyFlag {
    // Watches the state that owns the flag: a coroutine can finish after its screen has gone, and
    // the pointer below would then dangle.
    Lifeline::Watch alive;
    bool* flag;
    ~BusyFlag() {
        if (!alive.expired()) *flag = false;
    }
};

}  // namespace

// ---- groups ---------------------------------------------------------------------------

QString AccountGroupPart::_groupLabel(const AccountGroupOption& g) const {
    // Hindi shows the Hindi name; every other language falls back to the English one.
    return appLanguageNotifier().value() == AppLanguage::hindi ? g.nameHi : g.nameEn;
}

int AccountGroupPart::_groupDepth(const AccountGroupOption& g) const {
    int depth = 0;
    std::optional<QString> code = g.parentCode;
    // Holds the codes already passed, starting with the group itself, so a parent chain that loops
    // ends the walk. If A has parent B and B has parent A, the depth of A is 1.
    std::set<QString> seen{g.code};
    while (code && !seen.count(*code)) {
        const auto parent = _groupByCode(*code);
        // A parent code that is not in the loaded list ends the walk and is not counted, so such a
        // group is shown at the level reached so far.
        if (!parent) break;
        ++depth;
        seen.insert(*code);
        code = parent->parentCode;
    }
    return depth;
}

QString AccountGroupPart::groupDisplayText(const AccountGroupOption& g) const {
    const int depth = _groupDepth(g);
    // A group two levels down gets six blanks, the arrow and its label; a top group gets its label
    // alone.
    return QString(depth * 3, u' ') + (depth > 0 ? QStringLiteral("↳ ") : QString()) +
           _groupLabel(g);
}

std::vector<AccountGroupOption> AddAccountState::_selectableGroupsForForm() const {
    // An existing account is offered the whole list, the bank group included; a new account is
    // offered all but that group.
    if (_editingAccountCode) return _groups;
    std::vector<AccountGroupOption> out;
    for (const auto& g : _groups)
        if (g.code != kBankGroup) out.push_back(g);
    return out;
}

std::vector<AccountGroupOption> AddAccountState::groupsMatching(const QString& typed) const {
    const auto offered = _selectableGroupsForForm();
    const QString q = typed.trimmed().toLower();
    // Text equal to the chosen group's label is a selection and not a search, so the whole list is
    // offered and the user can switch to another group. The label is compared with the text as
    // typed, before trimming and lowering.
    if (q.isEmpty() || (_selectedGroup && typed == _groupLabel(*_selectedGroup))) return offered;
    std::vector<AccountGroupOption> out;
    // Both names are searched whatever the display language, so a Hindi user can find a group by
    // its English name.
    for (const auto& g : offered)
        if (g.nameEn.toLower().contains(q) || g.nameHi.toLower().contains(q)) out.push_back(g);
    return out;
}

void AccountGroupPart::_syncGroupText() {
    _groupTextController = _selectedGroup ? _groupLabel(*_selectedGroup) : QString();
}

void AddAccountState::_onGroupPicked(const AccountGroupOption& g) {
    // Set first, because the capital check and the text sync below work from the chosen group.
    _selectedGroup = g;
    // Stock opens on the debit side and capital on the credit side; for other groups the side
    // stays as it was.
    if (g.code == QStringLiteral("GRP_STOCK_IN_HAND")) _openingSide = QStringLiteral("Dr");
    if (_isCapitalAccount()) _openingSide = QStringLiteral("Cr");
    _syncGroupText();
    _changed();
}

void AddAccountState::setGroupText(const QString& value) {
    _groupTextController = value;
    // Editing the text away from the label drops the choice, so the field cannot show one group
    // while another stays selected. Setting the same label again keeps it.
    if (_selectedGroup && value != _groupLabel(*_selectedGroup)) {
        _selectedGroup.reset();
        _changed();
    }
}

std::vector<AccountGroupOption> AccountGroupPart::customGroups() const {
    std::vector<AccountGroupOption> out;
    for (const auto& g : _groups)
        if (!g.isSystem) out.push_back(g);
    return out;
}

QCoro::Task<> AddAccountState::_loadGroupsFromDatabase() {
    // Taken before the first suspension; after each wait it tells whether members may still be
    // touched.
    const Lifeline::Watch alive = alive_.watch();
    if (!_isLoading) {
        _isLoading = true;
        _changed();
    }
    try {
        // The company id is copied into the work, so the work does not read the state, which may
        // go away while it runs.
        auto work0 = [id = companyId](SqliteDatabase& db) {
            return AccountGroupStore::groups(db, id);
        };
        std::vector<AccountGroupOption> groups = co_await _onBooks(work0);
        if (alive.expired()) co_return;
        _groups = std::move(groups);
    } catch (const std::exception& e) {
        // A failed read is logged and not passed on: the earlier list stays, loading still ends,
        // and callers carry on after the wait.
        if (alive.expired()) co_return;
        qDebug().noquote() << QStringLiteral("Error loading groups: ") +
                                  QString::fromUtf8(e.what());
    }
    _isLoading = false;
    _changed();
}

QCoro::Task<AddAccountState::GroupResult> AddAccountState::addGroup(
    QString nameEn, QString nameHi, std::optional<AccountGroupOption> parent) {
    const Lifeline::Watch alive = alive_.watch();
    if (_groupWriting) co_return GroupResult{};
    _groupWriting = true;
    // Created after the check above, so a call turned away does not clear the flag of the write
    // still running. From here each way out, early returns included, releases it.
    const BusyFlag busy{alive, &_groupWriting};
    nameEn = nameEn.trimmed();
    nameHi = nameHi.trimmed();
    if (nameEn.isEmpty() || !parent)
        co_return GroupResult{false, uiText("acc_name_parent_group_required"), {}};
    // The new group takes its nature from the parent and hangs below it by code. A blank Hindi
    // name is filled with the English one, so the label is not empty in Hindi.
    AccountGroupOption g{QStringLiteral("USR_GRP_") + QString::number(Clock::epochMillis()),
                         nameEn,
                         nameHi.isEmpty() ? nameEn : nameHi,
                         parent->nature,
                         parent->code,
                         false};
    try {
        // The group is captured by reference, which holds because it lives in this coroutine's
        // frame until the wait below is over.
        auto work1 = [&g, id = companyId](SqliteDatabase& db) {
            AccountGroupStore::add(db, id, g);
            return 0;
        };
        co_await _onBooks(work1);
    } catch (const std::exception& e) {
        co_return GroupResult{
            false,
            AppStrings::template_(QStringLiteral("acc_group_save_failed_template"),
                                  {{QStringLiteral("error"), QString::fromUtf8(e.what())}}),
            {}};
    }
    // The group is already stored, so the result is a success even when the screen has gone; just
    // the reload and the selection are skipped.
    if (alive.expired()) co_return GroupResult{true, {}, g};
    co_await _loadGroupsFromDatabase();
    // Checked again, since the state can also go away during the reload.
    if (alive.expired()) co_return GroupResult{true, {}, g};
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
    // A blank name or a system group ends here with an empty result and without a message, before
    // anything is written.
    if (nameEn.isEmpty() || group.isSystem) co_return GroupResult{};
    try {
        auto work2 = [&, id = companyId](SqliteDatabase& db) {
            return AccountGroupStore::rename(db, id, group.code, nameEn,
                                             nameHi.isEmpty() ? nameEn : nameHi);
        };
        const bool renamed = co_await _onBooks(work2);
        // Raised inside the try, so a rename that found no group takes the same path as a database
        // failure and gives the same kind of message.
        if (!renamed) throw DataError(QStringLiteral("the group no longer exists"));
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
    if (_selectedGroup && _selectedGroup->code == group.code) {
        // The selection is a copy, not a reference into the list, so it must be read again after
        // the reload to show the new name.
        _selectedGroup = _groupByCode(group.code);
        _syncGroupText();
        _changed();
    }
    co_return GroupResult{true, uiText("acc_group_updated_successfully"), _groupByCode(group.code)};
}

QCoro::Task<QString> AddAccountState::groupDeleteRefusal(AccountGroupOption group) {
    try {
        auto work3 = [&, id = companyId](SqliteDatabase& db) {
            return AccountGroupStore::use(db, id, group.code);
        };
        // An empty text means the group may be deleted. A failed read returns its error text, so
        // it counts as a refusal too. No member is touched after the wait, so no watch is needed.
        const AccountGroupStore::Use why = co_await _onBooks(work3);
        if (why == AccountGroupStore::Use::ledgers) co_return uiText("acc_group_has_accounts_cannot_delete");
        if (why == AccountGroupStore::Use::subgroups) co_return uiText("acc_group_has_subgroups_cannot_delete");
        co_return QString();
    } catch (const std::exception& e) {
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
        auto work4 = [&, id = companyId](SqliteDatabase& db) {
            return AccountGroupStore::remove(db, id, group.code);
        };
        // The removal reports use by itself, so a ledger or subgroup added after the earlier
        // question still leads to a refusal.
        const AccountGroupStore::Use use = co_await _onBooks(work4);
        const QString refusal = use == AccountGroupStore::Use::ledgers
                                    ? uiText("acc_group_has_accounts_cannot_delete")
                                : use == AccountGroupStore::Use::subgroups
                                    ? uiText("acc_group_has_subgroups_cannot_delete")
                                    : QString();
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
    if (_selectedGroup && _selectedGroup->code == group.code) {
        // The deleted group must not stay chosen; syncing afterwards empties the field's text as
        // well.
        _selectedGroup.reset();
        _syncGroupText();
        _changed();
    }
    co_return GroupResult{true, uiText("acc_group_deleted_successfully"), {}};
}

}  // namespace orvanta
