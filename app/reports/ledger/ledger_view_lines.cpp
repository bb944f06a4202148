/*
 * Presents the statement's lines to a view as a flat list, turning each into display text only
 * when asked. The lines and running balances are read from state_ at each call, so reload has to
 * follow a change there for views to ask again.
 */
#include "reports/ledger/ledger_view_lines.h"

#include <exception>

#include "reports/ledger/ledger_view_state.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/money.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

// An amount shows when it is not 0 at the paisa (NaN and the like show as they are: a paint
// never raises).
bool lvShown(double amount) {
    try {
        return money::toPaise(amount) != 0;
    } catch (const std::exception&) {
        return true;
    }
}

}  // namespace

LedgerViewLines::LedgerViewLines(const LedgerViewState& state, QObject* parent)
    : QAbstractListModel(parent), state_(state) {}

int LedgerViewLines::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for the children of a line, and a flat list has none.
    return parent.isValid() ? 0 : static_cast<int>(state_.lines().size());
}

// A debit of 500 with no credit gives only the "Dr " part; two amounts of zero give an empty text.
QString LedgerViewLines::amountsText(double debit, double credit) {
    QStringList parts;
    if (lvShown(debit)) parts << QStringLiteral("Dr ") + ReportFormat::formatIndianAmount(debit);
    if (lvShown(credit)) parts << QStringLiteral("Cr ") + ReportFormat::formatIndianAmount(credit);
    return parts.join(QStringLiteral("   "));
}

QVariant LedgerViewLines::data(const QModelIndex& index, int role) const {
    // Also turns away an index kept from before the lines became fewer.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const size_t i = static_cast<size_t>(index.row());
    const LedgerRow& row = state_.lines()[i];
    // A lambda, so that the running balance is looked up only for the two roles that show it. No
    // value from the state reads as "Hidden".
    const auto balance = [this, i] {
        const std::optional<double> b = state_.runningBalance(i);
        return b ? LedgerViewState::balanceText(*b) : QStringLiteral("Hidden");
    };
    switch (role) {
        case dateRole:
            return ReportFormat::_displayDate(row.entryDate);
        case typeRole:
            return LedgerReportHelper::typeLabel(row.vType);
        case labelRole:
            return row.otherLabel;
        case amountsRole:
            return amountsText(row.debit, row.credit);
        case balanceRole:
            return balance();
        case Qt::DisplayRole:
            // Empty parts keep their place between the separators, so the balance is the sixth
            // part whatever else is blank.
            return QStringList{ReportFormat::_displayDate(row.entryDate),
                               LedgerReportHelper::typeLabel(row.vType), row.voucherNo,
                               row.otherLabel, amountsText(row.debit, row.credit), balance()}
                .join(QStringLiteral(" | "));
        default:
            return {};
    }
}

// Nothing is altered between the two calls; the reset makes views drop their indexes and selection
// and read the lines anew.
void LedgerViewLines::reload() {
    beginResetModel();
    endResetModel();
}

}  // namespace orvanta
