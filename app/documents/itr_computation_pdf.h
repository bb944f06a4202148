#pragma once
// The computation of total income and tax of the chosen regime: particulars, income heads, the
// tax with rebate, relief, surcharge, cess and prepaid taxes, the balance, and a detail per head.
#include <qcoro/qcorotask.h>
#include <QtCore/QString>

#include <optional>

#include "models/income_tax_records.h"
#include "documents/pdf_canvas.h"

namespace orvanta {

struct ItrReportInputs {
    QString address;
    QString name;
    QString dateOfBirth;
    QString fatherName;
    QString financialYear;  // "2025-26"
    std::optional<Form16Data> form16;
    double bookDepreciation = 0;
    double hraExemption = 0;
    double itActDepreciation = 0;
    double ltaExemption = 0;
    double netProfit = 0;
    double standardDeduction = 0;  // the salary detail's
    IncomeTaxComputationInput input;
    bool isBusiness = false;
    bool isNewRegime = false;
    QString pan;
    TaxRegimeResult result;
    // The year's book result on sold fixed assets, a loss positive (net profit holds it).
    double fixedAssetSaleResult = 0;
};

class ItrComputationPdfGenerator {
  public:
    // "2025-2026" and "2026-2027" for "2025-26"; another text as it stands and a blank year.
    static QString previousYear(const QString& financialYear);
    static QString assessmentYear(const QString& financialYear);
    // "Computation_" + the name made safe for a file + "_" + the previous year + ".pdf".
    static QString fileName(const ItrReportInputs& in);
    // The "Tax at Normal Rates" formula over the bands the result was worked out on.
    static QString slabFormula(const TaxRegimeResult& result);
    // The whole document. RAISES DataError outside a graphical application.
    static RenderedDocument render(const ItrReportInputs& in);
    // Renders and hands the document to the print-or-save step. RAISES what either raises.
    static QCoro::Task<> generateAndPrint(ItrReportInputs in);
};

}  // namespace orvanta
