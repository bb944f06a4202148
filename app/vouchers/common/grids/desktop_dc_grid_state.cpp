/*
 * Keeps the rows of the debit/credit table as typed text beside the account picked for each, and
 * derives sides, suggestions, the balancing figure and the totals from them on demand. A setter
 * changes its row and then calls notify, which gives the host the current lines. Text in the
 * account cell counts for nothing until an account is picked, since totals, balance and lines skip
 * rows without one. Accounts are looked up in the list of the row's side, so the side has to be
 * settled before an account is searched or placed.
 */
#include "vouchers/common/grids/desktop_dc_grid_state.h"

#include <cmath>

#include "language/app_strings.h"
#include "utils/data_error.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "vouchers/common/amount_text.h"
#include "vouchers/common/grids/entry_grid_rows.h"

namespace orvanta {

namespace {

QString dcRowText(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isNull() ? QString() : v.toString();
}

// Anything other than D, a blank included, gives D.
QString otherSide(const QString& side) {
    return side == QLatin1String("D") ? QStringLiteral("C") : QStringLiteral("D");
}

// Amounts beyond what paise can count (a row of nines) are never balanced and fill nothing.
bool balanced(double a, double b) {
    try {
        // The tolerance is below one paisa: a difference of 0.005 is 5 thousandths and passes,
        // while 0.01 is 10 and does not. It absorbs the small errors of adding doubles.
        return money::withinMilli(a, b, 9);
    } catch (const DataError&) {
        return false;
    }
}

bool aboveNineMilli(double amount) {
    try {
        // A remainder of 0.01 is 10 thousandths and is worth filling in; 0.009 and negative
        // figures are not.
        return money::toMilli(amount) > 9;
    } catch (const DataError&) {
        return false;
    }
}

QString dcTwoDecimals(double amount) {
    return QString::number(money::round(amount), 'f', 2);
}

}  // namespace

QString DesktopDcGridState::Row::code() const {
    return account ? dcRowText(*account, "account_code") : QString();
}

QString DesktopDcGridState::Row::name() const {
    return account ? dcRowText(*account, "name_en") : QString();
}

double DesktopDcGridState::Row::amountValue() const {
    // Text that gives no amount counts as zero, so the totals can be worked out while the user is
    // still typing.
    return figure_limits::readAmount(amountText).value_or(0.0);
}

bool DesktopDcGridState::Row::amountRefused() const {
    return !amountNote().isEmpty();
}

// Gives the reason why an amount is refused, or an empty text. amountRefused tests only this text,
// so a new reason has to come with a note that is not empty.
QString DesktopDcGridState::Row::amountNote() const {
    if (figure_limits::refusesAmount(amountText)) return amount_text::tooLargeText();
    if (money::finerThanPaise(amountValue())) return uiText("figure_more_than_two_decimals");
    return QString();
}

// The side is left out on purpose of the test: it is filled in as soon as its cell gets the focus,
// and such a row still holds nothing of the user's.
bool DesktopDcGridState::Row::isEmpty() const {
    return accountText.trimmed().isEmpty() && amountText.trimmed().isEmpty() &&
           narrationText.trimmed().isEmpty();
}

DcLine DesktopDcGridState::Row::toLine() const {
    return {.side = sideText,
            .accountCode = code(),
            .accountName = name(),
            .amount = amountValue(),
            .narration = narrationText.trimmed()};
}

// Below 10 the count is kept whatever the number of lines, and fill then ignores the lines beyond
// it; a negative count gives no rows. From 10 up the lines decide: 14 lines give 14 rows and 3
// lines give 10.
int DesktopDcGridState::rowsFor(int rowCount, size_t initialLines) {
    if (rowCount < 10) return std::max(rowCount, 0);
    return std::max<int>(10, static_cast<int>(initialLines));
}

// Whole figures lose their decimals and others get two: 1500 gives 1500 and 99.5 gives 99.50.
QString DesktopDcGridState::num(double value) {
    const double r = money::round(value);
    if (std::isfinite(r) && r == std::trunc(r) && std::fabs(r) < 1e15)
        return QString::number(r, 'f', 0);
    return QString::number(r, 'f', 2);
}

QString DesktopDcGridState::formatSide(const QString& oldText, const QString& newText) {
    if (newText.isEmpty()) return QString();
    const QString upper = newText.toUpper();
    // Searched from the end, so a letter typed behind the old one wins: D followed by c gives C.
    for (qsizetype i = upper.size() - 1; i >= 0; --i)
        if (upper[i] == QLatin1Char('D') || upper[i] == QLatin1Char('C')) return upper.mid(i, 1);
    return oldText;
}

DesktopDcGridState::DesktopDcGridState(AccountsFor accountsFor, QString firstSide, int rowCount,
                                       const std::vector<DcLine>& initialLines, Report onChanged)
    : accountsFor_(std::move(accountsFor)),
      firstSide_(std::move(firstSide)),
      onChanged_(std::move(onChanged)),
      rows_(static_cast<size_t>(rowsFor(rowCount, initialLines.size()))) {
    // Fills without notify, so the owner's callback is not run while the owner is still being
    // built.
    fill(initialLines);
}

// The active row can lie outside the table, so it is brought into range here. With no rows at all
// the result is still 0, which is then not an index that can be used.
int DesktopDcGridState::activeRowClamped() const {
    return std::clamp(activeRow_, 0, std::max(0, rowCount() - 1));
}

QString DesktopDcGridState::defaultSide(int row) const {
    // With D as the first side, row 0 starts as D and each later row as C.
    return row == 0 ? firstSide_ : otherSide(firstSide_);
}

QString DesktopDcGridState::sideOrDefault(int row) const {
    if (!valid(row)) return defaultSide(row);
    const QString side = rows_[static_cast<size_t>(row)].sideText.trimmed();
    return side.isEmpty() ? defaultSide(row) : side;
}

std::vector<DesktopDcGridState::AccountRow> DesktopDcGridState::matches(int row,
                                                                        const QString& text) const {
    std::vector<AccountRow> out;
    const QString key = text.trimmed().toLower();
    if (key.isEmpty() || !accountsFor_) return out;
    // The side decides which accounts are offered, and a blank side is searched as its default.
    // Matches keep the order of the host's list, so the cut at kMaxSuggestions drops the later
    // ones.
    for (const AccountRow& a : accountsFor_(sideOrDefault(row))) {
        if (!dcRowText(a, "name_en").toLower().contains(key)) continue;
        out.push_back(a);
        if (static_cast<int>(out.size()) == kMaxSuggestions) break;
    }
    return out;
}

std::vector<DesktopDcGridState::AccountRow> DesktopDcGridState::suggestionsFor(int row) const {
    if (!valid(row)) return {};
    const Row& r = rows_[static_cast<size_t>(row)];
    // Once an account is picked its own name would match again, and the list would reopen under a
    // finished cell.
    if (r.account && r.accountText == r.name()) return {};
    return matches(row, r.accountText);
}

std::optional<DesktopDcGridState::AccountRow> DesktopDcGridState::findByName(
    const QString& side, const QString& name) const {
    const QString key = name.trimmed().toLower();
    if (key.isEmpty() || !accountsFor_) return std::nullopt;
    for (const AccountRow& a : accountsFor_(side))
        if (dcRowText(a, "name_en").toLower() == key) return a;
    return std::nullopt;
}

std::optional<DesktopDcGridState::AccountRow> DesktopDcGridState::findByCode(
    const QString& side, const QString& code) const {
    if (!accountsFor_) return std::nullopt;
    for (const AccountRow& a : accountsFor_(side))
        if (dcRowText(a, "account_code") == code) return a;
    return std::nullopt;
}

void DesktopDcGridState::setSideText(int row, const QString& text) {
    if (!valid(row) || rows_[static_cast<size_t>(row)].sideText == text) return;
    Row& r = at(row);
    r.sideText = text;
    // An account that the new side does not offer cannot stay in the row. Its text goes with it,
    // while the amount and narration are kept.
    if (r.account && !findByCode(text, r.code())) {
        r.account.reset();
        r.accountText.clear();
    }
    notify();
}

void DesktopDcGridState::fillBlankSide(int row) {
    if (valid(row) && rows_[static_cast<size_t>(row)].sideText.trimmed().isEmpty())
        setSideText(row, defaultSide(row));
}

void DesktopDcGridState::setAccountText(int row, const QString& text) {
    if (!valid(row)) return;
    Row& r = at(row);
    r.accountText = text;
    // Losing the picked account takes the row out of the totals and lines, so the host must hear
    // of it. Other typing changes neither and is not reported.
    if (r.account && text != r.name()) {
        r.account.reset();
        notify();
    }
}

void DesktopDcGridState::setAmountText(int row, const QString& text) {
    if (!valid(row)) return;
    at(row).amountText = text;
    notify();
}

void DesktopDcGridState::setNarrationText(int row, const QString& text) {
    if (!valid(row)) return;
    at(row).narrationText = text;
    notify();
}

DesktopDcGridState::AccountSubmit DesktopDcGridState::submitAccount(int row, int highlighted) {
    if (!valid(row)) return AccountSubmit::leaveGrid;
    const Row& r = rows_[static_cast<size_t>(row)];
    const QString text = r.accountText.trimmed();
    if (text.isEmpty()) return AccountSubmit::leaveGrid;
    // Tested before the search, so Enter on a finished cell moves on and does not pick again.
    if (r.account && r.name() == text) return AccountSubmit::toAmount;
    const std::vector<AccountRow> found = matches(row, text);
    if (found.empty()) return AccountSubmit::notFound;
    // The clamp turns -1, for nothing highlighted, into the first match, and a highlight past the
    // end into the last.
    pickAccount(row, found[static_cast<size_t>(std::clamp<int>(highlighted, 0, found.size() - 1))]);
    return AccountSubmit::picked;
}

// Gives what the row must carry for both sides to agree: the other side's amounts less those of
// its own side, without the row itself. For a C row beside D 500 and C 200 it is 500 - 200 = 300.
// It is negative when the row's own side is already the heavier.
double DesktopDcGridState::balancingFigure(int row) const {
    const QString side = sideOrDefault(row);
    double figure = 0;
    for (int i = 0; i < rowCount(); ++i) {
        const Row& o = rows_[static_cast<size_t>(i)];
        if (i == row || !o.account) continue;
        if (o.sideText == side)
            figure -= o.amountValue();
        else if (o.sideText == otherSide(side))
            figure += o.amountValue();
    }
    return figure;
}

void DesktopDcGridState::pickAccount(int row, const AccountRow& account) {
    if (!valid(row)) return;
    Row& r = at(row);
    // A row with a blank side would be missing from lines and the totals in spite of its account.
    if (r.sideText.trimmed().isEmpty()) r.sideText = defaultSide(row);
    r.account = account;
    r.accountText = r.name();
    // An amount already typed is never overwritten; only a blank one gets the balancing figure.
    if (r.amountText.trimmed().isEmpty()) {
        const double figure = balancingFigure(row);
        if (aboveNineMilli(figure)) r.amountText = num(figure);
    }
    notify();
}

DesktopDcGridState::AmountSubmit DesktopDcGridState::submitAmount(int row) const {
    if (!valid(row)) return AmountSubmit::stay;
    const Row& r = rows_[static_cast<size_t>(row)];
    if (!r.account) return AmountSubmit::toAccount;
    // Zero, blank and unreadable amounts keep the focus in the cell, since all of them read as 0.
    return r.amountValue() > 0 ? AmountSubmit::done : AmountSubmit::stay;
}

DesktopDcGridState::NarrationSubmit DesktopDcGridState::submitNarration(int row) {
    notify();
    return row >= rowCount() - 1 ? NarrationSubmit::leaveGrid : NarrationSubmit::nextRow;
}

bool DesktopDcGridState::deleteRow(int row) {
    if (!entry_grid_rows::remove(rows_, row)) return false;
    notify();
    return true;
}

bool DesktopDcGridState::repeatAbove(int row, Cell focused) {
    if (row <= 0 || row >= rowCount()) return false;
    // Points to the text field to copy, so amount and narration share the code below. An account
    // takes its own path because it has to be valid for this row's side.
    QString Row::*text = nullptr;
    switch (focused) {
        case Cell::none:
        case Cell::side:
            return false;
        case Cell::account: {
            const Row& above = rows_[static_cast<size_t>(row - 1)];
            Row& r = at(row);
            if (r.sideText.trimmed().isEmpty()) r.sideText = defaultSide(row);
            if (!above.account) return false;
            // The account above usually stands on the other side, so it is repeated only if this
            // row's side offers it too.
            const std::optional<AccountRow> found = findByCode(r.sideText, above.code());
            if (!found) return false;
            pickAccount(row, *found);
            return true;
        }
        case Cell::amount:
            text = &Row::amountText;
            break;
        case Cell::narration:
            text = &Row::narrationText;
            break;
    }
    if (!entry_grid_rows::copyFromAbove(rows_, row, text)) return false;
    notify();
    return true;
}

QString DesktopDcGridState::proposedNewName(int row) const {
    if (!valid(row)) return QString();
    const Row& r = rows_[static_cast<size_t>(row)];
    // A picked account gives no proposal, so its existing name is not offered for a new one.
    return r.account ? QString() : r.accountText.trimmed();
}

bool DesktopDcGridState::placeAddedAccount(int row, const QString& name) {
    if (!valid(row)) return false;
    if (at(row).sideText.trimmed().isEmpty()) at(row).sideText = defaultSide(row);
    const std::optional<AccountRow> found = findByName(at(row).sideText, name);
    // The row may have got an account while the new one was being created; that choice is kept.
    if (!found || at(row).account) return false;
    pickAccount(row, *found);
    return true;
}

bool DesktopDcGridState::applyModifiedAccount(int row, const QString& code) {
    if (!valid(row)) return false;
    const std::optional<AccountRow> found = findByCode(at(row).sideText, code);
    if (!found) return false;
    Row& r = at(row);
    r.account = *found;
    // The text must follow a changed name, because a text that differs from the account's name is
    // treated as not picked. The amount is left alone.
    r.accountText = r.name();
    notify();
    return true;
}

void DesktopDcGridState::fill(const std::vector<DcLine>& lines) {
    for (int i = 0; i < rowCount(); ++i) {
        Row& r = at(i);
        // Rows beyond the given lines are emptied, so nothing of the earlier content stays behind.
        if (static_cast<size_t>(i) >= lines.size()) {
            r.clear();
            continue;
        }
        const DcLine& line = lines[static_cast<size_t>(i)];
        r.sideText = line.side;
        std::optional<AccountRow> found = findByCode(line.side, line.accountCode);
        // An account missing from the side's list is rebuilt from the line's own code and name, so
        // the line still shows and counts in the totals.
        r.account = found ? *found
                          : AccountRow{{QStringLiteral("account_code"), line.accountCode},
                                       {QStringLiteral("name_en"), line.accountName}};
        if (r.accountText != r.name()) r.accountText = r.name();
        bool same = false;
        // Keeps the text when it already means the same amount: 100.0 is not rewritten as 100. If
        // the comparison raises, same stays false and the text is written from the line.
        try {
            same = money::samePaise(r.amountValue(), line.amount);
        } catch (const DataError&) {
        }
        if (!same) r.amountText = line.amount > 0 ? num(line.amount) : QString();
        if (r.narrationText != line.narration) r.narrationText = line.narration;
    }
}

void DesktopDcGridState::replaceLines(const std::vector<DcLine>& lines) {
    fill(lines);
}

double DesktopDcGridState::debitTotal() const {
    double sum = 0;
    for (const Row& r : rows_)
        if (r.account && r.sideText == QLatin1String("D")) sum += r.amountValue();
    return sum;
}

double DesktopDcGridState::creditTotal() const {
    double sum = 0;
    for (const Row& r : rows_)
        if (r.account && r.sideText == QLatin1String("C")) sum += r.amountValue();
    return sum;
}

bool DesktopDcGridState::isBalanced() const {
    return balanced(debitTotal(), creditTotal());
}

QString DesktopDcGridState::debitTotalText() const {
    return dcTwoDecimals(debitTotal());
}

QString DesktopDcGridState::creditTotalText() const {
    return dcTwoDecimals(creditTotal());
}

QString DesktopDcGridState::differenceAmountText() const {
    if (isBalanced()) return QString();
    // The sign is dropped, so the text does not tell which side is the heavier.
    return dcTwoDecimals(std::fabs(debitTotal() - creditTotal()));
}

std::vector<DcLine> DesktopDcGridState::lines() const {
    std::vector<DcLine> out;
    // A zero amount does not keep a row out, so the host also sees rows still waiting for their
    // figure. Skipped rows leave no gap, so an index in the result is not a row number.
    for (const Row& r : rows_)
        if (r.account && !r.sideText.isEmpty()) out.push_back(r.toLine());
    return out;
}

int DesktopDcGridState::refusedAmountRow() const {
    const int active = activeRowClamped();
    // The active row goes first, so the note stays where the user is typing even if a row above is
    // refused too. The count is tested because the clamped index is 0 in an empty table.
    if (rowCount() > 0 && rows_[static_cast<size_t>(active)].amountRefused()) return active;
    for (int i = 0; i < rowCount(); ++i)
        if (rows_[static_cast<size_t>(i)].amountRefused()) return i;
    return -1;
}

void DesktopDcGridState::notify() {
    // Runs the host's callback inside the setter that called it, so the row has to be in its final
    // state before notify is reached.
    if (onChanged_) onChanged_(lines());
}

}  // namespace orvanta
