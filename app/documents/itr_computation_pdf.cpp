/*
 * Lays out an income-tax computation sheet as a PDF from figures the tax engine has already worked
 * out. ItrLayout::build() writes the page from top to bottom: personal details, income heads, tax
 * calculation, then the salary or business detail. Its small builders put rows, notes and titles
 * into one ReportPageFlow, so the order of calls is the order on paper. Rows that must add up in
 * whole rupees go through step() or _incomeHeadRow() with a shared RupeeColumn, while totals are
 * printed from the exact figures by row(). render() wraps this for the page flow, and
 * generateAndPrint() hands it to the print-or-save step.
 */
#include "itr_computation_pdf.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <memory>

#include "utils/files/document_saver.h"
#include "utils/money.h"
#include "utils/rupee_column.h"
#include "documents/pdf_common.h"
#include "documents/report_page_flow.h"

namespace orvanta {

namespace {
QString itrAmount(double v) {
    return money::formatIndian(v, 0);
}
// Nearest multiple of ten rupees, five up (sections 288A and 288B); `v` not negative.
double nearestTen(double v) {
    const qint64 paise = money::toPaise(v);
    return money::fromPaise((paise + 500) / 1000 * 1000);
}
// Reads the first year of "2025-26" or "2025-2026", blanks around it ignored, and gives -1 for
// other forms. The second year is not compared with the first.
int fyStart(const QString& fy) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2,4})$"));
    const auto m = pattern.match(fy.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

const PdfTextStyle kPlain{};
const PdfTextStyle kBold{9, true};
const PdfTextStyle kSmallGrey{8, false, false, false, QColor(110, 110, 110)};
const PdfTextStyle kHead8{8, true};

// An amount row's options: bold, the label's indent, a rule above, no row at 0.
struct RowOpts {
    bool bold = false;
    double indent = 0;
    bool topBorder = false;
    bool hideIfZero = false;
};

// The document's tables: no rules but a row's own above it, in black; their rows are 16
// points high or, where a label wraps, as high as it needs.
ReportTable itrTable(std::vector<ReportColumn> columns) {
    ReportTable t;
    t.columns = std::move(columns);
    t.rules = ReportTable::Rules::none;
    t.ruleColor = Qt::black;
    return t;
}
ReportRow itrRow(std::vector<ReportCell> cells) {
    ReportRow r;
    r.cells = std::move(cells);
    r.minHeight = 16;
    return r;
}
ReportCell labelCell(const QString& text, const PdfTextStyle& style, double indent) {
    return {text, CellAlign::left, style, QMarginsF(indent, 2.5, 4, 1)};
}
// No inset on the right, so the figures end flush with the table's edge and under the section
// rules.
ReportCell amountCell(const QString& text, const PdfTextStyle& style) {
    return {text, CellAlign::right, style, QMarginsF(4, 2.5, 0, 1)};
}

// The document's builders over one page flow.
class ItrLayout {
  public:
    // Keeps references only, so the flow and the inputs must outlive the layout; render() uses it
    // as a temporary within one call.
    ItrLayout(ReportPageFlow& flow, const ItrReportInputs& in) : f_(flow), in_(in) {}

    void kv(const QString& label, const QString& value, bool bold = false) {
        const QString v = value;
        // The label has 130 points and the value the rest of the width; the taller of the two
        // wrapped texts sets the height, so a long address pushes the next line down.
        const double h = std::max(f_.canvas().textHeight(label, kPlain, 130),
                                  f_.canvas().textHeight(v, kPlain, f_.width() - 130)) +
                         2;
        // Captured by copy, so the drawing does not depend on the caller's temporary strings.
        f_.block(h, [=](PdfCanvas& c, const QRectF& box) {
            c.text(QRectF(box.left(), box.top(), 130, box.height()), label, kPlain);
            c.text(QRectF(box.left() + 130, box.top(), box.width() - 130, box.height()), v,
                   bold ? kBold : kPlain);
        });
    }
    void sectionTitle(const QString& title) {
        f_.space(6);
        f_.block(20, [=](PdfCanvas& c, const QRectF& box) {
            c.line(box.topLeft(), box.topRight(), 0.7, Qt::black);
            c.text(box, title, PdfTextStyle{10, true}, Qt::AlignCenter);
            c.line(box.bottomLeft(), box.bottomRight(), 0.7, Qt::black);
        });
        f_.space(6);
    }
    void row(const QString& label, double amount, RowOpts o = {}) {
        // Tested in paise, not in printed rupees: 0.40 is 40 paise, so its row stays and prints as
        // "0".
        if (o.hideIfZero && money::toPaise(amount) == 0) return;
        const PdfTextStyle& st = o.bold ? kBold : kPlain;
        // Static because all amount rows share one layout; it is built on the first call.
        static const ReportTable amountTable =
            itrTable({ReportColumn{.share = 4, .givesWay = true},
                      ReportColumn{.share = 1, .figures = true}});
        ReportRow r = itrRow({labelCell(label, st, o.indent), amountCell(itrAmount(amount), st)});
        r.ruleAbove = o.topBorder;
        f_.row(amountTable, r);
    }
    // A row of a column that adds up: the column's whole rupees for `amount` (taken off when
    // `less`, printed as a positive figure then); no row for an amount of 0 that hides at 0.
    void step(RupeeColumn& column, const QString& label, double amount, bool less, RowOpts o = {}) {
        // The amount joins the column before the test for a hidden row, so the column sees every
        // amount, printed or not. With `less`, 12500 goes in as -12500 and its sign is turned
        // again for printing. The same column object has to pass through all rows of one sum.
        const qint64 shown = column.add(less ? -amount : amount);
        if (o.hideIfZero && money::toPaise(amount) == 0) return;
        // Cleared because row() would test the whole-rupee figure: an amount of 0.40 may show as 0
        // and would then be dropped, although the real amount is not zero.
        o.hideIfZero = false;
        row(label, static_cast<double>(less ? -shown : shown), o);
    }
    void note(const QString& text, double indent) {
        // One line of 13 points with no measuring, so a note has to be short enough for the page's
        // width.
        f_.block(13, [=](PdfCanvas& c, const QRectF& box) {
            c.text(box.adjusted(indent, 1, 0, 0), text, kSmallGrey);
        });
    }
    // Label over three parts, then amounts over two parts each, right-aligned; the label gives
    // the amounts the width their widest figure needs.
    void columns(const QStringList& cells, const PdfTextStyle& first, const PdfTextStyle& rest,
                 bool ruleBelow = false) {
        std::vector<ReportColumn> parts{ReportColumn{.share = 3, .givesWay = true}};
        // Keeps the label's part and adds one figure part for each further cell, so the same
        // method serves the three-column and the four-column table.
        parts.resize(cells.size(), ReportColumn{.share = 2, .figures = true});
        const ReportTable table = itrTable(std::move(parts));
        std::vector<ReportCell> row{labelCell(cells.value(0), first, 0)};
        for (qsizetype i = 1; i < cells.size(); ++i) row.push_back(amountCell(cells.at(i), rest));
        f_.row(table, itrRow(std::move(row)));
        // These tables draw a rule only above a row, so the line below the headings is the upper
        // rule of an extra, empty row.
        if (ruleBelow) {
            ReportRow rule;
            rule.ruleAbove = true;
            f_.row(table, rule);
        }
    }
    // A head's row; the column after set-off adds up to the gross total income (`heads`).
    void _incomeHeadRow(RupeeColumn& heads, const QString& label, double amount) {
        const QString shown = itrAmount(static_cast<double>(heads.add(amount)));
        columns({label, shown, shown}, kPlain, kPlain);
    }
    // Only the amount after set-off joins the column. The one before it is formatted by itself,
    // because the gross total income does not include it.
    void _incomeHeadRow(RupeeColumn& heads, const QString& label, double beforeSetOff,
                        double afterSetOff) {
        columns({label, itrAmount(beforeSetOff),
                 itrAmount(static_cast<double>(heads.add(afterSetOff)))},
                kPlain, kPlain);
    }
    // Each amount is rounded by itself; no running column is used here.
    void _salaryParticularRow(const QString& label, double total, double exempted, double taxable,
                              bool bold = false) {
        const PdfTextStyle& st = bold ? kBold : kPlain;
        columns({label, itrAmount(total), itrAmount(exempted), itrAmount(taxable)}, st, st);
    }

    void build() {
        const TaxRegimeResult& r = in_.result;
        const IncomeTaxComputationInput& x = in_.input;
        kv(QStringLiteral("Name :"), in_.name, true);
        // Father's name and address are left out when blank, while the name, PAN and date of birth
        // lines always take their place.
        if (!in_.fatherName.trimmed().isEmpty())
            kv(QStringLiteral("Father's Name :"), in_.fatherName);
        if (!in_.address.trimmed().isEmpty()) kv(QStringLiteral("Address(O) :"), in_.address);
        pairLine(QStringLiteral("Permanent Account No :"), in_.pan,
                 QStringLiteral("Date of Birth :"), in_.dateOfBirth, false);
        pairLine(QStringLiteral("Status :"), QStringLiteral("Individual"),
                 QStringLiteral("Resident Status :"), QStringLiteral("Resident"), false);
        pairLine(QStringLiteral("Previous year :"),
                 ItrComputationPdfGenerator::previousYear(in_.financialYear),
                 QStringLiteral("Assessment Year :"),
                 ItrComputationPdfGenerator::assessmentYear(in_.financialYear), true);
        const QString yearNote = r.slabYearNote();
        if (!yearNote.isEmpty()) {
            f_.space(2);
            f_.text(yearNote, kSmallGrey);
        }

        // The heading names section 115BAC only for the new regime; the figures below come from
        // the result in either case.
        sectionTitle(QStringLiteral("Computation of Total Income") +
                     (in_.isNewRegime ? QStringLiteral(" (as per 115BAC)") : QString()));
        columns({QStringLiteral("Income Heads"), QStringLiteral("Income Before Set off"),
                 QStringLiteral("Income After Set off")},
                kBold, kHead8, true);
        // The salary head after its exemptions and the standard deduction; house property before
        // and after its set-off; so the heads add up to the gross total income.
        RupeeColumn heads;
        // r.salaryIncome carries the first head for a business too; only the label changes.
        _incomeHeadRow(heads,
                       in_.isBusiness ? QStringLiteral("Income From Business or Profession")
                                      : QStringLiteral("Income from Salary"),
                       r.salaryIncome);
        // Either amount is enough to show the row, so a loss still appears when nothing of it is
        // left after set-off, and the other way round.
        if (money::toPaise(r.housePropertyBeforeSetOff) != 0 ||
            money::toPaise(r.housePropertyIncome) != 0)
            _incomeHeadRow(heads, QStringLiteral("Income from House Property"),
                           r.housePropertyBeforeSetOff, r.housePropertyIncome);
        // A negative section 50 result counts as 0 here, so it neither lowers the gains nor gets a
        // row of its own.
        const double blockGain = std::max(0.0, x.stcgSection50);
        // Kept apart from the section 50 gain because only these two are listed further down as
        // taxable at the special rate; the capital gains head shows all three together.
        const double specialGains = r.stcgGross + r.ltcgGross;
        const double gains = specialGains + blockGain;
        if (money::toPaise(gains) > 0)
            _incomeHeadRow(heads, QStringLiteral("Income from Capital Gains"), gains);
        if (money::toPaise(x.otherSourcesIncome) != 0)
            _incomeHeadRow(heads, QStringLiteral("Income from Other Sources"),
                           x.otherSourcesIncome);
        row(QStringLiteral("Gross Total Income"), r.grossTotalIncome, {true, 0, true});
        // The deductions allowed (the engine keeps them off the gains u/s 111A and 112A).
        RupeeColumn income(r.grossTotalIncome);
        step(income, QStringLiteral("Less : Deduction under Chapter VIA"), r.totalDeductions, true);
        // Held at 0 when the deductions exceed the income, which also keeps nearestTen() within
        // its range.
        const double totalIncome = std::max(0.0, r.grossTotalIncome - r.totalDeductions);
        row(QStringLiteral("Total Income"), totalIncome, {true, 0, true});
        row(QStringLiteral("Rounding off u/s 288A"), nearestTen(totalIncome));
        f_.space(4);
        row(QStringLiteral("Income Taxable at Normal Rate"), r.taxableIncome);
        if (money::toPaise(specialGains) > 0)
            row(QStringLiteral("Income Taxable at Special Rate"), specialGains);

        sectionTitle(QStringLiteral("TAX CALCULATION"));
        // The upper end of the first slab, such as 4,00,000. A negative end marks a slab without a
        // limit; then, and when there are no slabs, the row shows 0.
        const double exemption = r.bands.empty() || r.bands.front().to < 0 ? 0 : r.bands.front().to;
        row(QStringLiteral("Basic Exemption Limit Rs."), exemption);
        // Every row of the tax, in whole rupees, adds up to the total under it.
        RupeeColumn tax;
        // Not bold, no indent, no rule, and no row at an amount of 0.
        const RowOpts hidden{false, 0, false, true};
        // Without `hidden`, so the slab tax is printed even at 0 and the formula in the note below
        // it has a row to explain.
        step(tax, QStringLiteral("Tax at Normal Rates"), r.slabTax, false);
        note(ItrComputationPdfGenerator::slabFormula(r), 6);
        step(tax, QStringLiteral("Tax on Short Term Capital Gain (Sec 111A) @ 20%"), r.stcgTax,
             false, hidden);
        step(tax, QStringLiteral("Tax on Long Term Capital Gain (Sec 112A) @ 12.5%"), r.ltcgTax,
             false, hidden);
        // A subtotal printed with row(), so it does not enter the tax column; adding it there
        // would count the three taxes twice.
        row(QStringLiteral("Total Tax"), r.slabTax + r.stcgTax + r.ltcgTax, {true, 0, true});
        step(tax, QStringLiteral("Less : Tax Rebate u/s 87A"), r.rebate87A, true, hidden);
        step(tax, QStringLiteral("Less : Marginal Relief"), r.marginalRelief, true, hidden);
        // The surcharge at its rate, then its own relief.
        step(tax, QStringLiteral("Add : Surcharge"), r.surcharge + r.surchargeRelief, false,
             hidden);
        // r.surcharge is already net of this relief, which is why the row before adds the relief
        // back. A net 30,000 with a relief of 20,000 prints as 50,000 and then 20,000 less, and
        // the column moves by 30,000 in all.
        step(tax, QStringLiteral("Less : Marginal Relief on Surcharge"), r.surchargeRelief, true,
             hidden);
        step(tax, QStringLiteral("Add : Health and Education Cess"), r.cess, false, hidden);
        row(QStringLiteral("Total"), r.totalTax, {true, 0, true});
        // Advance tax is counted in with TDS, and both appear in the one row "Less : TDS/TCS".
        const double prepaid = x.tdsDeducted + x.advanceTaxPaid;
        step(tax, QStringLiteral("Less : TDS/TCS"), prepaid, true);
        const double balance = money::round(r.totalTax - prepaid);
        row(QStringLiteral("Assessed Tax"), balance, {true, 0, true});
        // A balance of exactly 0 counts as payable, so the sheet then shows "Amount Payable" with
        // 0.
        const bool payable = money::toPaise(balance) >= 0;
        // The sign moves into the label. A tax of 52,343 with 60,000 prepaid gives -7,657: the
        // assessed tax prints negative, the refund prints as 7,657 and its rounded form as 7,660.
        const double magnitude = payable ? balance : -balance;
        row(payable ? QStringLiteral("Amount Payable") : QStringLiteral("Amount Refundable"),
            magnitude);
        row(payable ? QStringLiteral("Tax Rounded Off u/s 288B")
                    : QStringLiteral("Amount Refundable Rounded Off u/s 288B"),
            nearestTen(magnitude), {true});

        sectionTitle(QStringLiteral("COMPREHENSIVE DETAIL"));
        if (!in_.isBusiness)
            salaryDetail();
        else
            businessDetail();
        // Uses the same test as the income heads, so a detail block appears just when its head has
        // a row above.
        if (money::toPaise(gains) > 0) {
            f_.space(4);
            row(QStringLiteral("Income From Capital Gain(s)"), gains, {true, 0, true});
            row(QStringLiteral("Total Capital Gain(s)"), gains, {false, 6});
            row(QStringLiteral("Taxable L.T.C.G. Falling Under Proviso to Sec.112 & 112A"),
                r.ltcgTaxable, {false, 6});
            row(QStringLiteral("Taxable S.T.C.G. Under Sec.111A"), r.stcgGross, {false, 6});
            if (money::toPaise(blockGain) > 0)
                row(QStringLiteral("Short Term Capital Gain u/s 50"), blockGain, {false, 6});
        }
        if (money::toPaise(x.otherSourcesIncome) != 0) {
            f_.space(4);
            row(QStringLiteral("Income From Other Sources"), x.otherSourcesIncome, {true, 0, true});
        }
        f_.space(16);
        f_.text(QStringLiteral("Verified By : ") + in_.name, kBold);
    }

  private:
    // Two label and value pairs in one line of fixed height. In a box 540 points wide each half is
    // 270, which leaves 140 for the first value and 160 for the second. Nothing is measured, so
    // this suits short values; kv() is the one that grows.
    void pairLine(const QString& l1, const QString& v1, const QString& l2, const QString& v2,
                  bool boldSecond) {
        f_.block(14, [=](PdfCanvas& c, const QRectF& box) {
            const double half = box.width() / 2;
            c.text(QRectF(box.left(), box.top(), 130, 14), l1, kPlain);
            c.text(QRectF(box.left() + 130, box.top(), half - 130, 14), v1, kPlain);
            c.text(QRectF(box.left() + half, box.top(), 110, 14), l2, kPlain);
            c.text(QRectF(box.left() + half + 110, box.top(), half - 110, 14), v2,
                   boldSecond ? kBold : kPlain);
        });
    }
    void salaryDetail() {
        const IncomeTaxComputationInput& x = in_.input;
        row(QStringLiteral("Income from salary"), x.grossSalary, {true});
        const double std = in_.result.standardDeduction;
        // The table needs a Form 16 with an employer's name; without either, the shorter two-row
        // form below is used.
        if (in_.form16 && !in_.form16->employer.trimmed().isEmpty()) {
            const Form16Data& f16 = *in_.form16;
            f_.text(QStringLiteral("Name of employer : ") + f16.employer, kPlain);
            f_.text(QStringLiteral("Employment Period(In Month) : ") + QString::number(f16.months),
                    kPlain);
            columns({QStringLiteral("Particular"), QStringLiteral("Total Amount"),
                     QStringLiteral("Exempted Amount"), QStringLiteral("Taxable Amount")},
                    kHead8, kHead8, true);
            // The exemptions are set against the gross salary only, and perquisites are taxable in
            // full. With 12,00,000 gross, 1,50,000 exempt and 50,000 of perquisites, the total row
            // reads 12,50,000, 1,50,000 and 11,00,000.
            const double exempt = in_.hraExemption + in_.ltaExemption;
            _salaryParticularRow(QStringLiteral("Gross Salary"), f16.gross, exempt,
                                 f16.gross - exempt);
            if (f16.perquisites > 0)
                _salaryParticularRow(QStringLiteral("Perquisites u/s 17(2)"), f16.perquisites, 0,
                                     f16.perquisites);
            _salaryParticularRow(QStringLiteral("Total"), f16.gross + f16.perquisites, exempt,
                                 f16.gross + f16.perquisites - exempt, true);
        } else {
            row(QStringLiteral("Gross Salary"), x.grossSalary, {false, 6});
            row(QStringLiteral("Less : Exempt Allowances u/s 10"),
                in_.hraExemption + in_.ltaExemption, {false, 6, false, true});
        }
        row(QStringLiteral("Standard Deduction"), std, {false, 6});
        // Taken from the result and not worked out from the rows above, so it agrees with the
        // salary head on the first part of the sheet.
        row(QStringLiteral("Total Taxable Salary"), in_.result.salaryIncome, {true, 0, true});
    }
    // x.grossSalary holds the business income in this case. The first and last rows print it,
    // while the rows between show the way from the book profit.
    void businessDetail() {
        const IncomeTaxComputationInput& x = in_.input;
        row(QStringLiteral("Income from Business & Profession Details"), x.grossSalary, {true});
        f_.text(in_.name, kBold);
        row(QStringLiteral("Net Profit As per P&L A/c"), in_.netProfit, {false, 6});
        note(QStringLiteral("Add:Items Inadmissible/for Separate Consideration"), 6);
        row(QStringLiteral("Depreciation Separately Considered"), in_.bookDepreciation,
            {false, 12});
        // Positive is a loss to add back, negative a profit to take off. The label carries the
        // sign, so the figure is always printed positive, and a result of 0 has no row.
        if (money::toPaise(in_.fixedAssetSaleResult) > 0)
            row(QStringLiteral("Add: Loss on Sale of Fixed Assets"), in_.fixedAssetSaleResult,
                {false, 12});
        else if (money::toPaise(in_.fixedAssetSaleResult) < 0)
            row(QStringLiteral("Less: Profit on Sale of Fixed Assets"), -in_.fixedAssetSaleResult,
                {false, 12});
        // Added with its own sign: a profit of 5,00,000, depreciation of 60,000 and a sale result
        // of -10,000 give 5,50,000. With 80,000 allowed under the Act, the income row then shows
        // 4,70,000.
        const double subTotal = in_.netProfit + in_.bookDepreciation + in_.fixedAssetSaleResult;
        row(QStringLiteral("Sub Total"), subTotal, {false, 6, true});
        note(QStringLiteral("Less:Items Admissible/for Separate Consideration"), 6);
        row(QStringLiteral("Depreciation Allowed as Per IT Act"), in_.itActDepreciation,
            {false, 12});
        row(QStringLiteral("Income From ") + in_.name, subTotal - in_.itActDepreciation,
            {false, 6, true});
        row(QStringLiteral("Total of Business & Profession"), x.grossSalary, {true, 0, true});
    }

    ReportPageFlow& f_;
    const ItrReportInputs& in_;
};
}  // namespace

// "2025-26" becomes "2025-2026"; a text that fyStart() cannot read is returned as it came, so the
// sheet still names the year it was given.
QString ItrComputationPdfGenerator::previousYear(const QString& fy) {
    const int start = fyStart(fy);
    return start < 0 ? fy : QString::number(start) + QLatin1Char('-') + QString::number(start + 1);
}

// One year after the previous year: "2025-26" gives "2026-2027". An unreadable year gives an empty
// text, as no year can be worked out from it.
QString ItrComputationPdfGenerator::assessmentYear(const QString& fy) {
    const int start = fyStart(fy);
    return start < 0 ? QString()
                     : QString::number(start + 1) + QLatin1Char('-') + QString::number(start + 2);
}

QString ItrComputationPdfGenerator::fileName(const ItrReportInputs& in) {
    // Blanks become "_" too: the name reads as one word after "Computation_".
    const auto part = [](QString text) {
        // Done before safeFileName(), so tabs and line breaks in a name are already underscores
        // when it sees the text.
        for (QChar& ch : text)
            if (ch.isSpace()) ch = QLatin1Char('_');
        return DocumentSaver::safeFileName(text);
    };
    return QStringLiteral("Computation_") + part(in.name) + QLatin1Char('_') +
           part(previousYear(in.financialYear)) + QStringLiteral(".pdf");
}

QString ItrComputationPdfGenerator::slabFormula(const TaxRegimeResult& r) {
    const double income = r.taxableIncome;
    double lower = 0, sum = 0, rate = 0;
    for (const TaxBand& band : r.bands) {
        rate = band.ratePercent;
        // Relies on the bands being in rising order. An income exactly at a band's end still
        // belongs to that band, and a band with a negative end takes all that is left.
        if (band.to < 0 || income <= band.to) break;
        // Collects the tax of the bands filled completely. With bands of 0% to 4,00,000, 5% to
        // 8,00,000 and 10% to 12,00,000, an income of 10,00,000 leaves sum at 20,000 and lower at
        // 8,00,000, printed as "((10,00,000-8,00,000)*10%+20,000)".
        sum += (band.to - lower) * band.ratePercent / 100.0;
        lower = band.to;
    }
    QString out = QStringLiteral("((") + itrAmount(income) + QLatin1Char('-') + itrAmount(lower) +
                  QStringLiteral(")*") + QString::number(qRound(rate)) + QLatin1Char('%');
    // Left out when the lower bands bear no tax, so an income of 8,00,000 in the same example
    // reads "((8,00,000-4,00,000)*5%)".
    if (money::toPaise(sum) > 0) out += QLatin1Char('+') + itrAmount(sum);
    return out + QLatin1Char(')');
}

RenderedDocument ItrComputationPdfGenerator::render(const ItrReportInputs& in) {
    ReportPaper paper;
    paper.margin = 28;
    paper.title = fileName(in);
    ReportPageFlow::Parts parts;
    // The whole sheet is body content with no page heading, so the personal details appear once,
    // at the start.
    parts.body = [&in](ReportPageFlow& flow) { ItrLayout(flow, in).build(); };
    return ReportPageFlow::render(paper, parts);
}

QCoro::Task<> ItrComputationPdfGenerator::generateAndPrint(ItrReportInputs in) {
    // The render closure shares ownership of the inputs, so they live for as long as the print
    // step keeps the closure, without a second copy of them. `in` is moved from and must not be
    // read after this.
    auto shared = std::make_shared<ItrReportInputs>(std::move(in));
    QString name = fileName(*shared);
    const PageFormat format = PdfCommon::resolvePageFormat(QStringLiteral("A4"));
    // The task gets a name before it is awaited, which keeps the closure out of the co_await's own
    // operands; the depreciation schedule names its closures for the same reason. No sheet builder
    // is passed here, unlike there.
    QCoro::Task<> printed = PdfCommon::printAndSave(std::move(name), format,
                                                    [shared] { return render(*shared).bytes; });
    co_await printed;
}

}  // namespace orvanta
