/*
 * Turns stored tax figures into editable texts and back again for three entry forms. Each
 * constructor pushes its fields in a fixed order and save() reads them back by position, so the
 * two must change together. The AIS/TIS and Form 16 forms read amounts through amountOf, while the
 * TDS form passes its texts on unparsed. The computation is only read until saveInto hands it the
 * result of save().
 */
#include "screens/incometax/annual_statement_entry.h"

#include <cmath>

#include "screens/incometax/annual_statement_texts.h"
#include "screens/incometax/itr_computation_state.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "utils/text/typed_figure.h"

namespace orvanta {

namespace {

using statement_texts::q;

// Tests the value in paise; zero and negative values take the fallback, which callers give as an
// empty text, "0" or the default deduction.
QString positiveOr(double value, const QString& otherwise) {
    return money::toPaise(value) > 0 ? StatementEntryForm::whole(value) : otherwise;
}

}  // namespace

// Drops every comma wherever it stands, so 1,50,000 and 150,000 both read as 150000.
std::optional<double> StatementEntryForm::amountOf(const QString& text) {
    QString t = text;
    t.remove(u',');
    const std::optional<double> value = readTypedFigure(t);
    if (value && !figure_limits::amountFits(*value)) return std::nullopt;
    return value;
}

// amountOf returns nothing both for unreadable text and for a number over the limit; this tells
// the second case apart.
bool StatementEntryForm::refusesAmount(const QString& text) {
    QString t = text;
    t.remove(u',');
    const std::optional<double> value = readTypedFigure(t);
    return value && !figure_limits::amountFits(*value);
}

// The prefill carries no paise, so saving a form untouched stores the rounded figures, not the
// exact ones it opened with.
QString StatementEntryForm::whole(double amount) {
    return QString::number(static_cast<qint64>(money::round(amount, 0)));
}

// ---- AIS/TIS ----

TisEntryState::TisEntryState(const ItrComputationState& state)
    : business_(state.isBusiness()), prefilled_(state._tisData.value_or(TisData{})) {
    const TisData& t = prefilled_;
    const auto field = [this](const char* label, double value, bool divider = false) {
        fields_.push_back({q(label), positiveOr(value, QString()), true, divider});
    };
    // Business mode makes ten fields and the other mode nine, so Dividend stands at index 2 or at
    // index 1.
    if (business_) {
        field("Sale / Turnover (TIS)", t.sale);
        field("Purchase (TIS)", t.purchase);
    } else {
        field("Salary (TIS)", t.salary);
    }
    field("Dividend", t.dividend, true);
    field("Interest from Savings Bank", t.savingsInterest);
    field("Interest from Deposits (FD/RD)", t.depositInterest);
    field("Short Term Capital Gain", t.stcg);
    field("Long Term Capital Gain", t.ltcg);
    field("Rent from House Property", t.rent);
    field("Commission / Brokerage", t.commission);
    field("Other Income", t.otherIncome);
}

QString TisEntryState::title() const {
    return statement_texts::tisTitle();
}
QString TisEntryState::instruction() const {
    return statement_texts::tisInstruction();
}

TisData TisEntryState::save() const {
    TisData t = prefilled_;  // the fields of the other mode keep their values
    size_t i = 0;
    // Each call takes the next field, so the assignments below must follow the constructor's order
    // exactly. Empty or unreadable text gives 0.
    const auto next = [&]() { return amountOf(fields_[i++].text).value_or(0.0); };
    if (business_) {
        t.sale = next();
        t.purchase = next();
    } else {
        t.salary = next();
    }
    t.dividend = next();
    t.savingsInterest = next();
    t.depositInterest = next();
    t.stcg = next();
    t.ltcg = next();
    t.rent = next();
    t.commission = next();
    t.otherIncome = next();
    return t;
}

void TisEntryState::saveInto(ItrComputationState& state) const {
    state._applyTisData(save());
}

// ---- Form 16 ----

Form16EntryState::Form16EntryState(const ItrComputationState& state)
    : defaultStdDed_(state.defaultStandardDeduction()) {
    const std::optional<Form16Data>& f = state._form16;
    // save() reads these six fields by index, so a field inserted here shifts the index of each
    // one after it.
    fields_.push_back({q("Name of Employer"), f ? f->employer : QString(), false});
    fields_.push_back({q("Employment Period (Months)"),
                       f ? QString::number(f->months) : QStringLiteral("12"), false});
    fields_.push_back({q("Gross Salary"), f ? positiveOr(f->gross, QString()) : QString()});
    fields_.push_back({q("Perquisites (u/s 17(2))"),
                       f ? positiveOr(f->perquisites, QStringLiteral("0")) : QStringLiteral("0")});
    // A stored deduction of 0 opens as the default, just as a missing record does.
    fields_.push_back({q("Standard Deduction (u/s 16ia)"),
                       positiveOr(f ? f->stdDed : 0.0, whole(defaultStdDed_))});
    fields_.push_back({q("TDS (Part A summary से)"),
                       f ? positiveOr(f->tds, QStringLiteral("0")) : QStringLiteral("0")});
}

QString Form16EntryState::title() const {
    return statement_texts::form16Title();
}
QString Form16EntryState::instruction() const {
    return statement_texts::form16Instruction();
}

Form16Data Form16EntryState::save() const {
    Form16Data f;
    f.employer = fields_[0].text.trimmed();
    bool whole = false;
    // Only a whole number counts: 6 is kept, while an empty text or 6.5 clears the flag and gives
    // 12 months.
    const int months = withAsciiDigits(fields_[1].text).trimmed().toInt(&whole);
    f.months = whole ? months : 12;
    f.gross = amountOf(fields_[2].text).value_or(0.0);
    f.perquisites = amountOf(fields_[3].text).value_or(0.0);
    // Unreadable text falls back to the default deduction here, not to 0 as the other amounts do.
    f.stdDed = amountOf(fields_[4].text).value_or(defaultStdDed_);
    f.tds = amountOf(fields_[5].text).value_or(0.0);
    return f;
}

void Form16EntryState::saveInto(ItrComputationState& state) const {
    state._applyForm16(save());
}

// ---- TDS and advance tax ----

TdsAdvanceTaxState::TdsAdvanceTaxState(const ItrComputationState& state) {
    // Prefilled with the computation's own field texts, so no rounding happens on the way in.
    fields_.push_back({statement_texts::tdsField(), state.text(ItrComputationState::Field::tds)});
    fields_.push_back(
        {statement_texts::advanceTaxField(), state.text(ItrComputationState::Field::advanceTax)});
}

QString TdsAdvanceTaxState::title() const {
    return statement_texts::tdsTitle();
}
QString TdsAdvanceTaxState::instruction() const {
    return statement_texts::tdsInstruction();
}

std::pair<QString, QString> TdsAdvanceTaxState::save() const {
    return {fields_[0].text, fields_[1].text};
}

void TdsAdvanceTaxState::saveInto(ItrComputationState& state) const {
    const auto [tds, advance] = save();
    state._applyTdsAdvanceTax(tds, advance);
}

}  // namespace orvanta
