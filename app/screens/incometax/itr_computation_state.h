#pragma once
// What the income-tax computation screen holds and decides: the typed amounts and flags, the
// preview of both regimes and the final result, both of all fields, the ITR
// form that applies, and the figures of the books read once by five loaders. The services it
// uses are replaceable functions, so tests run it without the books, preferences or master.
#include <qcoro/qcorotask.h>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "documents/itr_computation_pdf.h"
#include "models/income_tax_records.h"
#include "utils/lifeline.h"
#include "vouchers/common/item_bill_sources.h"

namespace orvanta {

// A figure of the books, read asynchronously (net profit, sales, purchases, TDS receivable,
// advance tax); a loader may raise.
using ItrAmountLoader = std::function<QCoro::Task<double>()>;

struct ItrLoaders {
    ItrAmountLoader netProfit, salesTotal, purchaseTotal, tdsReceivable, advanceTax;
};

struct ItrServices {
    // Both regimes of one input; RAISES DataError (TaxMasterEngine::compute by default).
    std::function<IncomeTaxComputationResult(const IncomeTaxComputationInput&)> compute;
    // A preference's text, empty when missing or unreadable.
    std::function<QString(const QString& key)> preference;
    // The depreciation totals of the year (books, income-tax act), the book result on sold
    // fixed assets (a loss positive) and the gain or loss of the income-tax blocks (section 50,
    // a gain positive), by company and financial year (DepreciationEngine's sums by default).
    using YearFigure = std::function<QCoro::Task<double>(QString companyId, QString financialYear)>;
    YearFigure bookDepreciation, itActDepreciation, fixedAssetSaleResult, blockGain;
    // Prints the computation (ItrComputationPdfGenerator::generateAndPrint by default).
    std::function<QCoro::Task<>(ItrReportInputs)> report;
    // Whose contacts the footer shows.
    MakerContact maker;
    // The program's tax engine and PDF, each preference read from the preferences of `sources`
    // and the depreciation figures from their books, asked on each call; the maker of `sources`.
    // `sources.books` must outlive the services.
    static ItrServices defaults(const ItemBillSources& sources);
};

class ItrComputationState {
  public:
    // The 31 text fields, in the order of the screen.
    enum class Field {
        grossSalary,
        standardDeduction,
        otherSources,
        houseProperty,
        ltcg112A,
        stcg111A,
        houseCount,
        employerNps,
        agniveer,
        jjaa,
        tds,
        advanceTax,
        basicSalary,
        hraReceived,
        rentPaid,
        lta,
        d80C,
        healthSelf,
        healthParents,
        d80CCD1B,
        d80TTA,
        d80TTB,
        homeLoan,
        d80DD,
        d80DDB,
        d80E,
        d80EEA,
        d80G,
        rent80GG,
        d80U,
        otherDeductions,
        count
    };
    enum class Flag {
        otherCapitalAssetSold,
        presumptive,
        metroCity,
        selfSeniorCitizen,
        parentsSeniorCitizen,
        dependantSevereDisability,
        patientSeniorCitizen,
        claim80GG,
        selfSevereDisability,
        count
    };
    static constexpr int kFieldCount = static_cast<int>(Field::count);

    ItrComputationState(QString companyName, QString pan, QString financialYear, QString companyId,
                        ItrLoaders loaders, ItrServices services);
    ~ItrComputationState();
    ItrComputationState(const ItrComputationState&) = delete;
    ItrComputationState& operator=(const ItrComputationState&) = delete;

    const QString& companyName() const { return companyName_; }
    const QString& pan() const { return pan_; }
    const QString& financialYear() const { return financialYear_; }
    const QString& companyId() const { return companyId_; }
    const ItrServices& services() const { return services_; }
    // The assessment year after the financial year ("2025-26" -> "2026-27"); a label of another
    // form is passed on as it stands.
    QString assessmentYear() const;

    // An amount's text: "," dropped, read as a typed figure (utils/text/typed_figure.h, the
    // digits of Hindi and Punjabi too); anything else 0 (also NaN,
    // the infinities and a figure the amount limit refuses, utils/figure_limits.h).
    static double _num(const QString& text);

    const QString& text(Field f) const { return texts_[static_cast<int>(f)]; }
    // The field's text reads as an amount beyond the limit: it counts as 0 and the screen says
    // so beside the field.
    bool refusesAmount(Field f) const;
    // What the field shows beside it: that the limit refuses its amount, that its text is no
    // number (it counts as 0; Devanagari and Gurmukhi digits are numbers), or nothing.
    QString fieldNote(Field f) const;
    // Stores the text and runs what the field asks for: the final computation (the preview with
    // it), or only a redraw.
    void setText(Field f, const QString& text);
    bool flag(Flag f) const { return flags_[static_cast<int>(f)]; }
    void setFlag(Flag f, bool on);
    AgeCategory ageCategory() const { return ageCategory_; }
    void setAgeCategory(AgeCategory age);
    // Whether the screen shows the field now (mode, regime, age group, the 80GG box).
    bool isShown(Field f) const;
    bool isShown(Flag f) const;

    IncomeTaxComputationInput _buildInput() const;
    // Both regimes of _buildInput() for the regime cards; cleared without a gross salary.
    void _computePreview();
    // Both regimes of _buildInput() for the final card, and for the regime cards as
    // _computePreview() (a failed computation leaves both as they were).
    void _computeFinal();
    void _selectRegime(TaxRegime regime);
    // The form that may be filed: ITR-1 (salaried) or ITR-4 (presumptive business income) for a
    // total income within 50 lakh, one house, no capital loss and no gain but a 112A gain within
    // its exemption; else ITR-2 (salaried) or ITR-3 (business).
    ApplicableItrForm _applicableItrForm() const;

    // Runs the five loaders together; all or nothing (a failure leaves every figure 0). Fills the
    // TDS and advance-tax fields when they read 0. Results after close() are dropped.
    QCoro::Task<> _loadAppData();
    // Settles business mode from the company's GSTIN preference; a business then reads the
    // year's block gain (section 50) and recomputes. A block gain that cannot be read counts 0,
    // and the notice says so.
    QCoro::Task<> _checkBusinessMode();
    bool _checkGstLinked() const;

    // What the report prints for the selected regime's final result: in business mode the
    // proprietor's particulars from the preferences and the year's depreciation totals.
    // REQUIRES: finalResult() and selectedRegime().
    QCoro::Task<ItrReportInputs> _reportInputs();
    // Builds the inputs and hands them to the report; RAISES what the report raises. Nothing
    // is printed when the screen closes meanwhile.
    QCoro::Task<> _generateReport();

    // The screen is gone: later results are dropped.
    void close();
    bool isClosed() const { return closed_.ended(); }

    double netProfit() const { return netProfit_; }
    double salesTotal() const { return salesTotal_; }
    double purchaseTotal() const { return purchaseTotal_; }
    double tdsReceivable() const { return tdsReceivable_; }
    // The year's short-term gain of the fixed-asset blocks (a loss negative); 0 until read and in
    // salaried mode.
    double blockGain() const { return blockGain_; }
    double advanceTaxPaid() const { return advanceTaxPaid_; }
    bool isBusiness() const { return isBusiness_; }
    bool checkingBusinessMode() const { return checkingBusinessMode_; }
    const std::optional<IncomeTaxComputationResult>& preview() const { return preview_; }
    const std::optional<IncomeTaxComputationResult>& finalResult() const { return finalResult_; }
    const std::optional<TaxRegime>& selectedRegime() const { return selectedRegime_; }
    // The last computation's failure, as shown in the notice bar; empty when none.
    const QString& notice() const { return notice_; }
    void clearNotice() { notice_.clear(); }

    // A regime card's lines: "Taxable: ₹…", "Tax: ₹…", or the hint to enter the gross salary.
    QStringList regimeCardLines(TaxRegime regime) const;
    // The final result card of the selected regime: label and "₹" + whole rupees, the tax rows in
    // rupees that add up to the total shown; empty without a result or a regime.
    std::vector<std::pair<QString, QString>> finalCardRows() const;
    // The line under the cards when the slab rows of another year stood in; empty otherwise.
    QString slabYearNote() const;

    // What the annual-statement dialogs fill: the Form 16 and AIS/TIS figures, their checks,
    // the accepted mismatch, and whether TDS and advance tax were entered there.
    std::optional<Form16Data> _form16;
    QStringList _form16Warnings;
    std::optional<TisData> _tisData;
    QStringList _tisMessages;
    bool _mismatchAccepted = false;
    bool _tdsAdvanceTaxEntered = false;

    // One row of the comparison of the books (or Form 16) with AIS.
    struct CompareRow {
        QString label;
        double appAmount = 0;
        double aisAmount = 0;
        // More than one rupee apart.
        bool differs() const;
    };

    // The messages drawn from AIS/TIS figures, with the Form 16 gross salary then entered.
    static QStringList _buildAisTisCrossCheckMessages(const TisData& tis, double form16Gross);
    // What looks wrong in a Form 16 entry.
    static QStringList _form16SanityCheck(const Form16Data& form16);
    // A saved AIS/TIS entry: stored with its messages, the other-sources, rent and gain fields
    // filled where above 0, the mismatch shown again, the final result recomputed.
    void _applyTisData(const TisData& tis);
    // A saved Form 16 entry: stored with its warnings; gross salary (with perquisites), standard
    // deduction and TDS filled; the final result and the preview recomputed.
    void _applyForm16(const Form16Data& form16);
    // A saved TDS and advance-tax entry: both texts copied ("" gives "0").
    void _applyTdsAdvanceTax(const QString& tds, const QString& advanceTax);
    // The standard deduction a Form 16 entry assumes when none is given: 75000, or 50000 while
    // the old regime is chosen.
    double defaultStandardDeduction() const;

    // The comparison card: its app-side title ("App Data" in business mode, "Form 16"), rows,
    // and whether its warning shows (a row differs and the mismatch was not accepted).
    QString compareAppTitle() const;
    std::vector<CompareRow> compareRows() const;
    bool comparisonWarningShown() const;
    void continueAnyway();

    // Called after every change the screen must draw.
    std::function<void()> onChanged;

    // "₹" + the amount in whole rupees without grouping, the minus after the sign.
    static QString rupees(double amount);

  private:
    void changed();
    std::optional<IncomeTaxComputationResult> run(const IncomeTaxComputationInput& input);

    QString companyName_, pan_, financialYear_, companyId_;
    ItrLoaders loaders_;
    ItrServices services_;
    Lifeline closed_;
    double netProfit_ = 0, salesTotal_ = 0, purchaseTotal_ = 0, tdsReceivable_ = 0,
           advanceTaxPaid_ = 0, blockGain_ = 0;
    std::array<QString, kFieldCount> texts_;
    std::array<bool, static_cast<int>(Flag::count)> flags_{};
    AgeCategory ageCategory_ = AgeCategory::below60;
    bool isBusiness_ = false;
    bool checkingBusinessMode_ = true;
    std::optional<IncomeTaxComputationResult> preview_;
    std::optional<TaxRegime> selectedRegime_;
    std::optional<IncomeTaxComputationResult> finalResult_;
    QString notice_;
};

}  // namespace orvanta
