#pragma once
// The three entry dialogs of the tax computation, apart from their widgets: the AIS/TIS
// figures, Form 16, and the TDS and advance-tax totals of 26AS. Each is prefilled from the
// computation, holds its fields' texts, and on Save gives the record it stands for; amounts read
// as the computation's own fields read them (grouping commas allowed), a default only for text
// that is still not a number.
#include <QtCore/QString>

#include <optional>
#include <utility>
#include <vector>

#include "models/income_tax_records.h"

namespace orvanta {

class ItrComputationState;

struct StatementEntryField {
    QString label;
    QString text;
    bool amount = true;    // "₹ " before it; a number
    bool divider = false;  // a rule stands above it
};

class StatementEntryForm {
  public:
    virtual ~StatementEntryForm() = default;
    virtual QString title() const = 0;
    virtual QString instruction() const = 0;
    std::vector<StatementEntryField>& fields() { return fields_; }
    const std::vector<StatementEntryField>& fields() const { return fields_; }
    // Saves into the computation (which then recomputes).
    virtual void saveInto(ItrComputationState& state) const = 0;

    // An amount's text read with commas dropped; nothing when it is not a finite number or the
    // amount limit refuses it (utils/figure_limits.h).
    static std::optional<double> amountOf(const QString& text);
    // The text, commas dropped, reads as an amount beyond the limit.
    static bool refusesAmount(const QString& text);
    // An amount as the dialogs prefill it: whole rupees.
    static QString whole(double amount);

  protected:
    std::vector<StatementEntryField> fields_;
};

class TisEntryState final : public StatementEntryForm {
  public:
    explicit TisEntryState(const ItrComputationState& state);
    QString title() const override;
    QString instruction() const override;
    TisData save() const;
    void saveInto(ItrComputationState& state) const override;

  private:
    bool business_;
    TisData prefilled_;
};

class Form16EntryState final : public StatementEntryForm {
  public:
    explicit Form16EntryState(const ItrComputationState& state);
    QString title() const override;
    QString instruction() const override;
    Form16Data save() const;
    void saveInto(ItrComputationState& state) const override;

  private:
    double defaultStdDed_;
};

class TdsAdvanceTaxState final : public StatementEntryForm {
  public:
    explicit TdsAdvanceTaxState(const ItrComputationState& state);
    QString title() const override;
    QString instruction() const override;
    // The two texts as typed.
    std::pair<QString, QString> save() const;
    void saveInto(ItrComputationState& state) const override;
};

}  // namespace orvanta
