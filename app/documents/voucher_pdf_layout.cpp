/*
 * Lays a voucher out on A4 pages and draws it, from the title down to a footer fixed at the bottom
 * of the last page. render() runs VoucherPainter twice, once to count the pages and once to draw,
 * and the second pass reuses the text measures of the first. Within a pass run() carries a y
 * position through the sections, which hand back either their height or the position where they
 * end. The constructor settles what the sections share: the frame, the column widths, the tax
 * groups and the UPI payload. Sections that decide a page break are measured with drawing off
 * before they are drawn, so measuring and drawing must add up the same gaps.
 */
#include "documents/voucher_pdf_layout.h"

#include <QtCore/QDebug>
#include <QtCore/QUrl>

#include <algorithm>
#include <functional>
#include <memory>

#include "documents/pdf_common.h"
#include "services/vouchers/bills/extra_charge_gst.h"
#include "utils/data_error.h"
#include "utils/files/document_saver.h"
#include "utils/money.h"
#include "utils/text/upi_id.h"

namespace orvanta {
namespace {

const QColor kBrandGreen(56, 142, 60);
const QColor kTermsRed(183, 28, 28);
const QColor kEwayPurple(123, 31, 162);

constexpr double kMargin = 24;
constexpr double kPadding = 10;
constexpr double kRowFill = 15;  // height of one empty item row of the filler
constexpr int kFilledRows = 8;
constexpr double kLogo = 55;  // the logo's square, points

// Rounds the amount first, so that the formatting only writes out a value already at two decimals.
QString two(double v) {
    return QString::number(money::round(v, 2), 'f', 2);
}

bool blank(const QString& s) {
    return s.trimmed().isEmpty();
}

struct Column {
    QString title;
    double width;  // 0: takes what the others leave
    CellAlign align;
};

// One pass over the paper. Sections measure themselves with draw = false first, so page
// breaks fall between item rows and before the block that follows the last row.
class VoucherPainter {
  public:
    // Prepares all that run() reads. The input is kept by reference, so it must outlive the
    // painter. With totalPages at 1 or less no page numbers are written.
    VoucherPainter(const VoucherPdfInput& in, int totalPages,
                   PdfCanvas::Mode mode = PdfCanvas::Mode::paint)
        : in_(in),
          canvas_(QPageSize(QPageSize::A4), VoucherPdfLayout::title(in), mode),
          totalPages_(totalPages) {
        // Decides three things together: the HSN/SAC column, the tax rows of the totals and the
        // tax summary. The item cells in itemTable() test the same flag, so that cells and columns
        // stay in step.
        registered_ = !blank(in.companyGstin);
        // Compared in whole paise, so an IGST total below half a paisa, such as 0.004, still gives
        // the CGST and SGST layout.
        interState_ = money::toPaise(in.igstTotal) > 0;
        for (const QString& line : in.companyAddress.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (!t.isEmpty()) addressLines_ << t;
        }
        logo_ = PdfCommon::logoForBox(in.logoPath, QSizeF(kLogo, kLogo));
        payload_ = VoucherPdfLayout::upiPayload(in);
        groups_ = VoucherPdfLayout::taxGroups(in);
        // The extra 20 points taken off the height stay free under the frame for the page number,
        // which endPage() writes from 4 to 16 points below it.
        frame_ = QRectF(kMargin, kMargin, canvas_.pageWidth() - 2 * kMargin,
                        canvas_.pageHeight() - 2 * kMargin - 20);
        x0_ = frame_.left() + kPadding;
        width_ = frame_.width() - 2 * kPadding;
        top_ = frame_.top() + kPadding;
        bottom_ = frame_.bottom() - kPadding;
        // The order here is the order in which itemTable() fills its cells, and the description
        // has to stay at index 1, where its width is set below.
        columns_ = {{QStringLiteral("S.No"), 22, CellAlign::centre},
                    {QStringLiteral("Description of Goods"), 0, CellAlign::left}};
        if (registered_) columns_.push_back({QStringLiteral("HSN/SAC"), 42, CellAlign::centre});
        columns_.push_back({QStringLiteral("Qty"), 35, CellAlign::right});
        columns_.push_back({QStringLiteral("Unit"), 32, CellAlign::centre});
        columns_.push_back({QStringLiteral("Price"), 45, CellAlign::right});
        columns_.push_back({QStringLiteral("Amount(Rs.)"), 55, CellAlign::right});
        // Has to come before the sum below, or the description would be given width that the
        // figures then take.
        widenFigureColumns();
        double fixed = 0;
        for (const Column& c : columns_) fixed += c.width;
        // On A4, width_ is about 527 points; a registered company's fixed columns start at 22 + 42
        // + 35 + 32 + 45 + 55 = 231, which leaves about 296 for the description.
        columns_[1].width = width_ - fixed;
    }

    // Qty, Price and Amount as wide as the widest figure of the document, so that every figure
    // prints whole on one line; the description takes what is left.
    void widenFigureColumns() {
        // Finds the column by its title rather than its index, because the positions shift by one
        // when HSN/SAC is present. The starting width is a minimum: max() lets a column grow but
        // not shrink.
        const auto widen = [&](const QString& title,
                               const std::function<QString(const InvoiceItemModel&)>& cell) {
            for (Column& c : columns_) {
                if (c.title != title) continue;
                for (const InvoiceItemModel& item : in_.items)
                    c.width = std::max(c.width, PdfCommon::tableBodyCellWidth(canvas_, cell(item)));
            }
        };
        widen(QStringLiteral("Qty"), [](const InvoiceItemModel& i) { return two(i.quantity); });
        widen(QStringLiteral("Price"), [](const InvoiceItemModel& i) { return two(i.rate); });
        widen(QStringLiteral("Amount(Rs.)"),
              [](const InvoiceItemModel& i) { return two(VoucherPdfLayout::lineAmount(i)); });
    }

    // render() passes the measures of the layout pass to the drawing pass through this pair,
    // before the second run() starts.
    const std::shared_ptr<PdfCanvas::Measures>& measures() const { return canvas_.measures(); }
    void shareMeasures(const std::shared_ptr<PdfCanvas::Measures>& m) { canvas_.shareMeasures(m); }

    // Runs one whole pass and finishes the canvas, so it is called once per painter. titleLine(),
    // letterhead(), detailsRow() and totals() answer heights, to be added to y; itemTable(),
    // itemFiller() and afterTotals() answer the new y itself, because the tables may have moved on
    // to another page.
    RenderedDocument run() {
        startPage();
        double y = top_;
        y += titleLine(y);
        y += 6;
        y += letterhead(y);
        y += 6;
        canvas_.line({x0_, y}, {x0_ + width_, y}, 1, PdfCommon::kAccent);
        y += 1;
        y += detailsRow(y);
        // A sale shows its parties side by side inside detailsRow(); the other types have a single
        // party, set here across the full width.
        if (in_.voucherTypeCode != QStringLiteral("SALE")) {
            y += 8;
            canvas_.line({x0_, y}, {x0_ + width_, y}, 0.5, PdfCommon::kAccent);
            y += 4;
            // A credit note goes to a customer; the purchase and the debit note fall to the
            // supplier heading.
            const QString title = in_.voucherTypeCode == QStringLiteral("CREDIT_NOTE")
                                      ? QStringLiteral("Customer Details")
                                      : QStringLiteral("Supplier Details");
            y += PdfCommon::partyDetailsBlock(canvas_, x0_, y, width_, billedParty(title));
        }
        y += 10;
        y = itemTable(y);

        // Both parts are only measured here. afterTotals() starts from 0, so the end position it
        // answers is its height, with the whole tax summary counted as if it stood on one page.
        const double tail = totals(y, false) + afterTotals(0, false);
        const double footer = footerHeight();
        // Room left for the filler on this page; when the totals go to the next page anyway,
        // what the page has left.
        const double room = bottom_ - y - tail - footer;
        // With 75 points of empty rows wanted and 40 left above the totals, the filler shrinks to
        // 40 and the totals stay on this page. When room is negative the totals cannot stay whole
        // anyway, so the filler may use what is left of the page.
        y = itemFiller(y, room >= 0 ? room : bottom_ - y);
        // What fits on a page goes to the next one whole; a tax summary too long for any page
        // splits, and starts here when the totals, its heading and its first row fit.
        if (y + tail + footer > bottom_ &&
            (top_ + tail + footer <= bottom_ || y + totals(y, false) + summaryStart() > bottom_)) {
            // Reached in two cases: the rest does not fit here but fits on an empty page, or it
            // fits on no page and not even its start fits here. Otherwise drawing begins on this
            // page and afterTotals() breaks between summary rows.
            nextPage();
            y = top_;
        }
        y += totals(y, true);
        // Assigned, not added: the summary may have gone on to a new page, and y then counts from
        // the top of that one.
        y = afterTotals(y, true);
        // The footer hangs from the bottom of the frame instead of following y, so it stands at
        // the same place however short the voucher is.
        const double footerTop = bottom_ - footer;
        if (footerTop > y)
            canvas_.filler(QRectF(x0_, y, width_, footerTop - y), QStringLiteral("rest of frame"));
        drawFooter(footerTop);
        // The last page gets its number here; the earlier ones got theirs in nextPage().
        endPage();
        RenderedDocument out;
        out.pages = canvas_.page();
        out.bytes = canvas_.finish();
        out.boxes = canvas_.boxes();
        return out;
    }

  private:
    // The values fill PartyDetails by position, so their order must follow its members. The last
    // two say whether a tick box is shown and whether it is ticked; a tick needs both the box and
    // a shipping address that is the billing address.
    PdfCommon::PartyDetails billedParty(const QString& title, bool tickBox = false) const {
        return {title,          in_.partyName,   in_.partyAddress,
                in_.partyEmail, in_.partyMobile, in_.partyState,
                in_.partyGstin, tickBox,         tickBox && in_.shippingSameAsBilling};
    }

    void startPage() { canvas_.frame(frame_, 1.2, PdfCommon::kAccent); }
    // Writes below the frame and leaves y alone, so the layout pass, which has a total of 1 and
    // skips this, still breaks its pages at the same places.
    void endPage() {
        if (totalPages_ <= 1) return;
        const QString text = QStringLiteral("Page ") + QString::number(canvas_.page()) +
                             QStringLiteral(" / ") + QString::number(totalPages_);
        canvas_.text(QRectF(frame_.left(), frame_.bottom() + 4, frame_.width(), 12), text,
                     PdfTextStyle{8}, Qt::AlignRight | Qt::AlignTop);
    }
    // The old page is closed first, while canvas_.page() still gives its number. The caller must
    // set y back to top_ itself, since this method does not know it.
    void nextPage() {
        endPage();
        canvas_.newPage();
        startPage();
    }

    // The height is measured whether or not the text is drawn, so a section called with draw =
    // false answers the same height as when it is drawn. The vertical alignment is fixed to the
    // top; callers choose only the horizontal one.
    double put(double x, double y, double w, const QString& text, const PdfTextStyle& style,
               Qt::Alignment align = Qt::AlignLeft, bool draw = true) {
        const double h = canvas_.textHeight(text, style, w);
        if (draw) canvas_.text(QRectF(x, y, w, h), text, style, align | Qt::AlignTop);
        return h;
    }

    double titleLine(double y) {
        const double h = put(x0_, y, width_, VoucherPdfLayout::title(in_),
                             PdfTextStyle{13, true, false, true}, Qt::AlignHCenter);
        // Shares the title's line: it is centred vertically in the title's height and adds none of
        // its own.
        canvas_.text(QRectF(x0_, y, width_, h), QStringLiteral("Original Copy"),
                     PdfTextStyle{8, false, true}, Qt::AlignRight | Qt::AlignVCenter);
        return h;
    }

    double letterhead(double y) {
        double x = x0_;
        double w = width_;
        if (logo_) {
            canvas_.image(QRectF(x0_, y, kLogo, kLogo), logo_->image, logo_->shape);
            // The text loses 65 points on the left, the logo's 55 and a gap of 10, and as much on
            // the right through the 130 below, so it stays centred on the page and not on the
            // space beside the logo.
            x += 65;
            w -= 130;
        }
        double cy = y;
        const PdfTextStyle nameStyle{18, true, false, false, PdfCommon::kAccent};
        // A company that trades as a brand of another keeps its name as typed, with the "A Brand
        // of" line beneath; any other name is set in capitals.
        const QString name =
            in_.companyBrandOf.isEmpty() ? in_.companyName.toUpper() : in_.companyName;
        cy += put(x, cy, w, name, nameStyle, Qt::AlignHCenter);
        if (!in_.companyBrandOf.isEmpty())
            cy += put(x, cy, w, QStringLiteral("A Brand of ") + in_.companyBrandOf,
                      PdfTextStyle{9, true, false, false, kBrandGreen}, Qt::AlignHCenter);
        cy += 2;
        for (const QString& line : addressLines_)
            cy += put(x, cy, w, line, PdfTextStyle{9}, Qt::AlignHCenter);
        // The PAN stands in for a missing GSTIN; the two are not printed together.
        if (registered_)
            cy += put(x, cy, w, QStringLiteral("GSTIN: ") + in_.companyGstin, PdfTextStyle{9, true},
                      Qt::AlignHCenter);
        else if (!blank(in_.companyPan))
            cy += put(x, cy, w, QStringLiteral("PAN: ") + in_.companyPan, PdfTextStyle{9, true},
                      Qt::AlignHCenter);
        // Collected first and joined afterwards, so that a missing phone or email leaves no stray
        // comma.
        QStringList contact;
        if (!in_.companyPhone.isEmpty()) contact << QStringLiteral("Tel.: ") + in_.companyPhone;
        if (!in_.companyEmail.isEmpty()) contact << QStringLiteral("email: ") + in_.companyEmail;
        if (!contact.isEmpty())
            cy += put(x, cy, w, contact.join(QStringLiteral(", ")), PdfTextStyle{8}, Qt::AlignHCenter);
        if (!in_.companyMsme.isEmpty())
            cy += put(x, cy, w, QStringLiteral("MSME : ") + in_.companyMsme, PdfTextStyle{9},
                      Qt::AlignHCenter);
        // With few text lines the logo is the taller part, and what follows must clear it.
        return std::max(cy - y, logo_ ? kLogo : 0.0);
    }

    // Sets two columns side by side, each with its own running position, and answers the height of
    // the taller. The Billed to and Shipped to blocks belong to sales only.
    double detailsRow(double y) {
        // The 16.7 is the gap between the columns: 8 points, a rule of 0.7 and 8 more. With ruleX
        // and rx below, the right column ends exactly at the right edge of the content.
        const double colW = (width_ - 16.7) / 2;
        const QString& type = in_.voucherTypeCode;
        const bool sale = type == QStringLiteral("SALE");
        const bool note =
            type == QStringLiteral("CREDIT_NOTE") || type == QStringLiteral("DEBIT_NOTE");
        // Left column.
        double ly = y;
        // A type that is none of these three, such as SALE, gets the invoice label.
        const QString numberLabel =
            type == QStringLiteral("PURCHASE")      ? QStringLiteral("Purchase Voucher No.")
            : type == QStringLiteral("DEBIT_NOTE")  ? QStringLiteral("Debit Note No.")
            : type == QStringLiteral("CREDIT_NOTE") ? QStringLiteral("Credit Note No.")
                                                    : QStringLiteral("Invoice No.");
        ly += put(x0_, ly, colW, numberLabel + QStringLiteral("  :  ") + in_.voucherNo,
                  PdfTextStyle{9, true});
        // The gap of 2 appears twice, once to place the line and once to count it. The optional
        // lines below do the same inside their conditions, so a line left out leaves no gap
        // behind.
        ly += 2 +
              put(x0_, ly + 2, colW, QStringLiteral("Dated  :  ") + in_.voucherDate, PdfTextStyle{9});
        if (!in_.placeOfSupply.isEmpty())
            ly += 2 + put(x0_, ly + 2, colW,
                          QStringLiteral("Place of Supply  :  ") + in_.placeOfSupply, PdfTextStyle{9});
        // Number and date are printed as a pair; when either is blank the whole line is dropped.
        if (in_.invoiceType == QStringLiteral("JOB_WORK") && !blank(in_.challanNo) &&
            !blank(in_.challanDate))
            ly += 2 + put(x0_, ly + 2, colW,
                          QStringLiteral("Challan No. / Date  :  ") + in_.challanNo +
                              QStringLiteral("  /  ") + in_.challanDate,
                          PdfTextStyle{8, true});
        // The optional is tested before it is read, and a blank number drops the line even if a
        // date is given. The date alone may be missing, and then only its separator goes too.
        if (note && in_.refDocNo && !blank(*in_.refDocNo)) {
            // A label in the input wins; the defaults name the kind of bill the note is raised
            // against.
            const QString label = in_.refDocLabel ? *in_.refDocLabel
                                  : type == QStringLiteral("CREDIT_NOTE")
                                      ? QStringLiteral("Against Sale Bill")
                                      : QStringLiteral("Against Purchase Bill");
            QString line = label + QStringLiteral("  :  ") + *in_.refDocNo;
            if (in_.refDocDate && !blank(*in_.refDocDate))
                line += QStringLiteral("  /  ") + *in_.refDocDate;
            ly += 2 + put(x0_, ly + 2, colW, line, PdfTextStyle{8, true});
        }
        if (sale) {
            ly += 8;
            canvas_.line({x0_, ly}, {x0_ + colW, ly}, 0.5, PdfCommon::kAccent);
            ly += 4;
            ly += PdfCommon::partyDetailsBlock(canvas_, x0_, ly, colW,
                                               billedParty(QStringLiteral("Billed to")));
        }
        // The rule between the columns.
        const double ruleX = x0_ + colW + 8;
        // Its length is fixed at 130 points, and the height answered at the end is never less, so
        // the rule cannot run into the section below.
        canvas_.line({ruleX, y}, {ruleX, y + 130}, 0.7, PdfCommon::kAccent);
        // Right column.
        const double rx = ruleX + 8.7;
        double ry = y;
        ry += put(rx, ry, colW, QStringLiteral("Reverse Charge  :  N"), PdfTextStyle{9});
        if (!in_.paymentTerms.isEmpty())
            ry += 2 + put(rx, ry + 2, colW, QStringLiteral("Payment Terms  :  ") + in_.paymentTerms,
                          PdfTextStyle{9, true, false, false, kTermsRed});
        // The e-way bill also needs both number and date. Its second line follows the first
        // without a gap, so the two read as one entry.
        if (!blank(in_.ewayBillNo) && !blank(in_.ewayBillDate)) {
            const PdfTextStyle eway{8, true, false, false, kEwayPurple};
            ry += 2 + put(rx, ry + 2, colW, QStringLiteral("E-Way Bill No.  :  ") + in_.ewayBillNo,
                          eway);
            ry +=
                put(rx, ry, colW, QStringLiteral("E-Way Bill Date  :  ") + in_.ewayBillDate, eway);
        }
        if (sale) {
            ry += 8;
            canvas_.line({rx, ry}, {rx + colW, ry}, 0.5, PdfCommon::kAccent);
            ry += 4;
            // Starts as a copy of the billed party with the tick box shown and ticked if the
            // addresses are the same. A separate shipping address replaces all of it, leaves email
            // and mobile empty and shows the box unticked.
            PdfCommon::PartyDetails shipped = billedParty(QStringLiteral("Shipped to"), true);
            if (!in_.shippingSameAsBilling)
                shipped = {QStringLiteral("Shipped to"),
                           in_.shippingName,
                           in_.shippingAddress,
                           {},
                           {},
                           in_.shippingState,
                           in_.shippingGstin,
                           true,
                           false};
            ry += PdfCommon::partyDetailsBlock(canvas_, rx, ry, colW, shipped);
        }
        return std::max({ly - y, ry - y, 130.0});
    }

    // Height of one item row, or draws it.
    double itemRow(double y, const QStringList& cells, bool header, bool draw) {
        // The first loop measures the cells in boxes of no height and keeps the tallest. The
        // second draws each cell in a box of that full height, so the borders of one row line up
        // even when only the description wraps. `cells` must hold one entry per column.
        double h = 0;
        double x = x0_;
        for (size_t c = 0; c < columns_.size(); ++c) {
            const QRectF box(x, y, columns_[c].width, 0);
            h = std::max(h, header ? PdfCommon::tableHeaderCell(canvas_, box, cells[int(c)], false)
                                   : PdfCommon::tableBodyCell(canvas_, box, cells[int(c)],
                                                              columns_[c].align, false));
            x += columns_[c].width;
        }
        if (!draw) return h;
        // The band goes down before the cells, or it would cover their text.
        if (header) canvas_.fill(QRectF(x0_, y, width_, h), PdfCommon::kBand);
        x = x0_;
        for (size_t c = 0; c < columns_.size(); ++c) {
            const QRectF box(x, y, columns_[c].width, h);
            if (header)
                PdfCommon::tableHeaderCell(canvas_, box, cells[int(c)]);
            else
                PdfCommon::tableBodyCell(canvas_, box, cells[int(c)], columns_[c].align);
            canvas_.frame(box, 0.5, PdfCommon::kAccent);
            x += columns_[c].width;
        }
        return h;
    }

    // Draws the heading and the item rows, each row whole on one page, and answers where the last
    // one ends. No room is held back for the totals here; run() deals with them afterwards.
    double itemTable(double y) {
        QStringList header;
        for (const Column& c : columns_) header << c.title;
        y += itemRow(y, header, true, true);
        // Counts through the whole document, so S.No goes on across page breaks.
        int position = 0;
        for (const InvoiceItemModel& item : in_.items) {
            QStringList cells{QString::number(++position), item.itemName};
            if (registered_) cells << item.hsnCd;
            cells << two(item.quantity) << item.uqcCode << two(item.rate)
                  << two(VoucherPdfLayout::lineAmount(item));
            // Measured before drawing because nothing can be taken back once it is on the page. A
            // row that ends exactly at bottom_ still fits.
            const double h = itemRow(y, cells, false, false);
            if (y + h > bottom_) {
                nextPage();
                // The heading is repeated on the new page, and its height counts before the row
                // goes below it.
                y = top_ + itemRow(top_, header, true, true);
            }
            y += itemRow(y, cells, false, true);
        }
        return y;
    }

    // The empty rows under a short item list, so the item area is never shorter than eight
    // rows; shortened (down to none) where it alone would push the totals onto another page.
    double itemFiller(double y, double room) {
        const int lines = int(in_.items.size());
        if (lines < kFilledRows) {
            // Three items ask for (8 - 3) * 15 = 75 points, cut down to `room` when that is
            // smaller. A negative room counts as none, and the item area then ends at its last
            // row.
            const double h = std::min((kFilledRows - lines) * kRowFill, std::max(0.0, room));
            if (h <= 0) return y;
            canvas_.filler(QRectF(x0_, y, width_, h), QStringLiteral("item rows"));
            double x = x0_;
            // Runs one step past the last column to draw the right-hand edge too; the check inside
            // keeps that step from reading a width that does not exist. Only vertical lines are
            // drawn, carrying the columns down through the empty area.
            for (size_t c = 0; c <= columns_.size(); ++c) {
                canvas_.line({x, y}, {x, y + h}, 0.5, PdfCommon::kAccent);
                if (c < columns_.size()) x += columns_[c].width;
            }
            y += h;
        }
        return y;
    }

    // Puts the amount in words in the left half and the summary rows in the right half. The answer
    // is a height that does not depend on y, which lets run() measure at one place and draw at
    // another.
    double totals(double y, bool draw) {
        const double start = y;
        if (draw) canvas_.line({x0_, y}, {x0_ + width_, y}, 0.5, PdfCommon::kAccent);
        y += 6;
        const double half = width_ / 2;
        // The 4 points above the words are added to their height, so a long amount that wraps is
        // counted in full when the two halves are compared.
        const double left = put(x0_, y + 4, half, PdfCommon::rupeesInWords(in_.grandTotal),
                                PdfTextStyle{9, true, true}, Qt::AlignLeft, draw) +
                            4;
        const double bx = x0_ + half;
        double by = y;
        // Moves `by` down by the row's height in both modes. The plus sign is for the round-off:
        // 0.40 prints as "+0.40", while a negative amount already carries its minus.
        const auto row = [&](const QString& label, double amount, bool plus = false) {
            QString text = two(amount);
            if (plus && money::toPaise(amount) > 0) text.prepend(QLatin1Char('+'));
            by += PdfCommon::summaryRow(canvas_, bx, by, half, label, text, draw);
        };
        // A charge without an amount is still listed, as 0.00.
        for (const VoucherCharge& c : in_.extraCharges)
            row(c.description + QStringLiteral(":"), c.amount.value_or(0));
        row(QStringLiteral("Sub Total:"), in_.subTotal);
        if (registered_) {
            if (interState_) {
                row(QStringLiteral("IGST Total:"), in_.igstTotal);
            } else {
                row(QStringLiteral("CGST Total:"), in_.cgstTotal);
                row(QStringLiteral("SGST Total:"), in_.sgstTotal);
            }
        }
        if (draw) canvas_.line({bx, by}, {bx + half, by}, 0.5, PdfCommon::kAccent);
        // Judged in paise, so a leftover too small to print does not produce a row of zeros.
        if (money::toPaise(in_.roundOff) != 0)
            row(QStringLiteral("Round Off:"), in_.roundOff, true);
        // The grand-total band.
        const PdfTextStyle label{10, true};
        const PdfTextStyle amount{11, true};
        const QString total =
            QStringLiteral("Rs. ") + QString::number(PdfCommon::wholeRupees(in_.grandTotal));
        // The taller of the two texts plus 8, which is the 4 points that `inner` takes off at the
        // top and again at the bottom.
        const double bandH =
            std::max(canvas_.textHeight(total, amount, half),
                     canvas_.textHeight(QStringLiteral("Grand Total:"), label, half)) +
            8;
        if (draw) {
            const QRectF band(bx, by, half, bandH);
            canvas_.fill(band, PdfCommon::kBand);
            const QRectF inner = band.adjusted(4, 4, -4, -4);
            canvas_.text(inner, QStringLiteral("Grand Total:"), label,
                         Qt::AlignLeft | Qt::AlignVCenter);
            canvas_.text(inner, total, amount, Qt::AlignRight | Qt::AlignVCenter);
        }
        by += bandH;
        if (draw) {
            // The box round the right half can only be closed here, when `by` has passed the last
            // row.
            canvas_.line({bx, y}, {bx, by}, 0.5, PdfCommon::kAccent);
            canvas_.line({bx + half, y}, {bx + half, by}, 0.5, PdfCommon::kAccent);
            canvas_.line({bx, by}, {bx + half, by}, 0.5, PdfCommon::kAccent);
        }
        // The second term is the gap of 6 under the opening rule, by which y has moved since
        // `start`.
        return std::max(left, by - y) + (y - start);
    }

    // Five titles with IGST, six with CGST and SGST. summaryCells() branches on the same flag and
    // must give as many cells, since the column width is the content width divided by their
    // number.
    QStringList summaryHeader() const {
        QStringList header{QStringLiteral("HSN/SAC"), QStringLiteral("Tax Rate"),
                           QStringLiteral("Taxable Amt")};
        if (interState_)
            header << QStringLiteral("IGST Amt");
        else
            header << QStringLiteral("CGST Amt") << QStringLiteral("SGST Amt");
        header << QStringLiteral("Total Tax");
        return header;
    }
    QStringList summaryCells(const VoucherTaxGroup& g) const {
        QStringList cells{g.hsn, money::shortestText(g.rate) + QStringLiteral("%"), two(g.taxable)};
        if (interState_)
            cells << two(g.igst);
        else
            cells << two(g.cgst) << two(g.sgst);
        // Adds all three taxes, whichever of them have a column of their own.
        cells << two(g.cgst + g.sgst + g.igst);
        return cells;
    }
    // Height of one row of the tax summary.
    double summaryRowHeight(const QStringList& cells, bool head) {
        // The columns share the width equally, as in afterTotals(). A different width here would
        // wrap text differently and give heights that do not match the drawn rows.
        const double colW = width_ / cells.size();
        double h = 0;
        for (int c = 0; c < cells.size(); ++c) {
            const QRectF box(x0_ + c * colW, 0, colW, 0);
            h = std::max(h, head ? PdfCommon::tableHeaderCell(canvas_, box, cells[c], false)
                                 : PdfCommon::tableBodyCell(canvas_, box, cells[c],
                                                            CellAlign::right, false));
        }
        return h;
    }
    // The gap, heading and first row of the tax summary: what must fit for it to start.
    double summaryStart() {
        // Without a summary there is nothing that could split, so the totals alone decide. The 10
        // below is the gap with which afterTotals() begins.
        if (!registered_ || groups_.empty()) return 0;
        return 10 + summaryRowHeight(summaryHeader(), true) +
               summaryRowHeight(summaryCells(groups_.front()), false);
    }
    double bankBoxHeight() {
        // Zero means that no box is drawn, which afterTotals() tests for. The 12 taken off the
        // width and added to the height is an inset of 6 on each side.
        if (in_.voucherTypeCode != QStringLiteral("SALE") || bankLine().isEmpty()) return 0;
        return canvas_.textHeight(bankLine(), PdfTextStyle{8, true}, width_ - 12) + 12;
    }
    // "Bank Details: HDFC Bank, Model Town   |   A/c No: 123   IFSC: HDFC0001": a part left
    // empty leaves out its label and its separator.
    QString bankLine() const {
        // A key that is not in the map reads as empty text, just like a blank value.
        const auto detail = [&](const char* key) {
            return in_.bankDetails.value(QString::fromLatin1(key)).trimmed();
        };
        const QString bankName = detail("bank_name");
        // The bank's name is the condition for the whole line: an account number or IFSC without
        // it prints nothing.
        if (bankName.isEmpty()) return {};
        QString bank = bankName;
        if (!detail("branch").isEmpty()) bank += QStringLiteral(", ") + detail("branch");
        QStringList account;
        if (!detail("account_no").isEmpty())
            account << QStringLiteral("A/c No: ") + detail("account_no");
        if (!detail("ifsc").isEmpty()) account << QStringLiteral("IFSC: ") + detail("ifsc");
        QString line = QStringLiteral("Bank Details: ") + bank;
        if (!account.isEmpty())
            line += QStringLiteral("   |   ") + account.join(QStringLiteral("   "));
        return line;
    }

    // The HSN summary and the bank box, with their gaps; answers where they end. Drawn, the
    // summary's rows go on to the next page, heading repeated, where they would run past the
    // frame, and its last row keeps the bank box and the footer with it.
    double afterTotals(double y, bool draw) {
        // This gap is added even when no summary follows, so the bank box keeps its distance from
        // the totals.
        y += 10;
        if (registered_) {
            const QStringList header = summaryHeader();
            const double colW = width_ / header.size();
            // Draws one row when `draw` is set and moves y down in either case. It changes the y
            // of the enclosing method, so the page-break code can reset y and go on using it.
            const auto tableRow = [&](const QStringList& cells, bool head) {
                const double h = summaryRowHeight(cells, head);
                if (draw) {
                    if (head) canvas_.fill(QRectF(x0_, y, width_, h), PdfCommon::kBand);
                    for (int c = 0; c < cells.size(); ++c) {
                        const QRectF box(x0_ + c * colW, y, colW, h);
                        if (head)
                            PdfCommon::tableHeaderCell(canvas_, box, cells[c]);
                        else
                            PdfCommon::tableBodyCell(canvas_, box, cells[c],
                                                     c < 2 ? CellAlign::centre : CellAlign::right);
                        canvas_.frame(box, 0.5, PdfCommon::kAccent);
                    }
                }
                y += h;
            };
            tableRow(header, true);
            // What has to stand below the last row: the gap of 12, the bank box and the footer. It
            // is zero when only measuring, because run() adds the footer itself.
            const double rest = draw ? 12 + bankBoxHeight() + footerHeight() : 0;
            int rowsOnPage = 0;
            for (size_t i = 0; i < groups_.size(); ++i) {
                const QStringList cells = summaryCells(groups_[i]);
                const bool last = i + 1 == groups_.size();
                // With 100 points left and a rest of 150, a 15-point row stays when others follow
                // it but moves on when it is the last. The count of rows keeps a heading from
                // being left alone on its page: at least one row follows it before the next break.
                if (draw && rowsOnPage > 0 &&
                    y + summaryRowHeight(cells, false) + (last ? rest : 0) > bottom_) {
                    nextPage();
                    y = top_;
                    tableRow(header, true);
                    rowsOnPage = 0;
                }
                tableRow(cells, false);
                ++rowsOnPage;
            }
            // The same 12 points as in `rest` above; the two must change together.
            y += 12;
        }
        if (const double h = bankBoxHeight(); h > 0) {
            if (draw) {
                canvas_.frame(QRectF(x0_, y, width_, h), 0.5, PdfCommon::kAccent, 4);
                canvas_.text(QRectF(x0_ + 6, y + 6, width_ - 12, h - 12), bankLine(),
                             PdfTextStyle{8, true}, Qt::AlignHCenter | Qt::AlignVCenter);
            }
            y += h;
        }
        return y;
    }

    // The widths of the footer's parts, in order from the left; qrW is 0 when there is no QR code.
    struct FooterGeometry {
        double termsW, qrW, signW;
    };
    FooterGeometry footerGeometry() const {
        const bool qr = payload_.has_value();
        // The gaps and rules between the parts, step for step as drawFooter() moves x: 16.7 points
        // with two parts, 33.4 with three.
        const double fixed = 8 + 0.7 + 8 + (qr ? 8 + 8 + 0.7 : 0);
        // On about 527 points with a QR code a share is (527 - 33.4) / 12 = 41.1, so terms, code
        // and signature get about 206, 123 and 165. Without one the split is 7 to 4 over eleven
        // shares, and the parts again fill the width.
        const double part = (width_ - fixed) / (qr ? 12 : 11);
        return {part * (qr ? 5 : 7), qr ? part * 3 : 0, part * 4};
    }

    // Repeats the steps of drawFooter(): 2 points after the heading and 1 after each term. A
    // change there must be made here too, or the terms would run past the frame.
    double termsHeight(double w) {
        double h =
            canvas_.textHeight(QStringLiteral("Terms & Conditions:"), PdfTextStyle{9, true}, w) + 2;
        for (const QString& t : in_.termsAndConditions)
            h += canvas_.textHeight(t, PdfTextStyle{7}, w) + 1;
        return h;
    }
    double signatureHeight(double w) {
        // Follows the signature column of drawFooter(): 30 points to sign in, the line of 0.5 with
        // 6 below it, the name, then 20 before the last label.
        return canvas_.textHeight(QStringLiteral("Receiver's Signature:"), PdfTextStyle{8}, w) + 30 +
               0.5 + 6 + canvas_.textHeight(signatureName(), PdfTextStyle{9, true}, w) + 20 +
               canvas_.textHeight(QStringLiteral("Authorised Signatory"), PdfTextStyle{8}, w);
    }
    // Signs for the owning company where the letterhead shows a brand, and for the company itself
    // otherwise.
    QString signatureName() const {
        return QStringLiteral("For ") +
               (in_.companyBrandOf.isEmpty() ? in_.companyName : in_.companyBrandOf).toUpper();
    }
    double footerHeight() {
        const FooterGeometry g = footerGeometry();
        // At least 80 points, the length of the vertical rules that drawFooter() draws between the
        // parts.
        double row = std::max({80.0, termsHeight(g.termsW), signatureHeight(g.signW)});
        if (payload_)
            row = std::max(row, canvas_.textHeight(QStringLiteral("Payment QR Code"),
                                                   PdfTextStyle{7, true}, g.qrW) +
                                    4 + 60);
        // The rule across the top and the gap beneath it, which drawFooter() also steps over
        // first.
        return 0.7 + 8 + row;
    }

    // Draws without checking for room: y must be bottom_ less footerHeight(), as run() passes it.
    void drawFooter(double y) {
        canvas_.line({x0_, y}, {x0_ + width_, y}, 0.7, PdfCommon::kAccent);
        y += 0.7 + 8;
        const FooterGeometry g = footerGeometry();
        double x = x0_;
        double ty =
            y + put(x, y, g.termsW, QStringLiteral("Terms & Conditions:"), PdfTextStyle{9, true}) + 2;
        for (const QString& t : in_.termsAndConditions)
            ty += put(x, ty, g.termsW, t, PdfTextStyle{7}) + 1;
        x += g.termsW + 8;
        if (payload_) {
            canvas_.line({x, y}, {x, y + 80}, 0.7, PdfCommon::kAccent);
            x += 0.7 + 8;
            const double h = put(x, y, g.qrW, QStringLiteral("Payment QR Code"), PdfTextStyle{7, true},
                                 Qt::AlignHCenter);
            // The code is a square of 60 points, centred in its part and 4 below its caption,
            // matching the 4 + 60 in footerHeight().
            canvas_.qrCode(QRectF(x + (g.qrW - 60) / 2, y + h + 4, 60, 60), payload_->toUtf8());
            x += g.qrW + 8;
        }
        canvas_.line({x, y}, {x, y + 80}, 0.7, PdfCommon::kAccent);
        x += 0.7 + 8;
        double sy = y + put(x, y, g.signW, QStringLiteral("Receiver's Signature:"), PdfTextStyle{8},
                            Qt::AlignRight);
        sy += 30;
        // Ends at the right edge, like the right-aligned texts around it.
        canvas_.line({x + g.signW - 130, sy}, {x + g.signW, sy}, 0.5, PdfCommon::kAccent);
        sy += 0.5 + 6;
        sy += put(x, sy, g.signW, signatureName(), PdfTextStyle{9, true}, Qt::AlignRight);
        sy += 20;
        put(x, sy, g.signW, QStringLiteral("Authorised Signatory"), PdfTextStyle{8}, Qt::AlignRight);
    }

    // Only referred to; render() keeps the input alive for both passes.
    const VoucherPdfInput& in_;
    PdfCanvas canvas_;
    int totalPages_;
    bool registered_ = false;
    bool interState_ = false;
    QStringList addressLines_;
    std::optional<PdfCommon::PrintImage> logo_;
    // When empty there is no QR code, and the footer is divided in two parts instead of three.
    std::optional<QString> payload_;
    std::vector<VoucherTaxGroup> groups_;
    std::vector<Column> columns_;
    QRectF frame_;
    // The content area inside the frame's padding. Nothing belonging to the body may end below
    // bottom_.
    double x0_ = 0, width_ = 0, top_ = 0, bottom_ = 0;
};

}  // namespace

// The voucher type is looked at before the invoice type, so job work shows only on the invoice
// titles. A job work invoice of a company without a GSTIN reads "INVOICE (JOB WORK ONLY)".
QString VoucherPdfLayout::title(const VoucherPdfInput& in) {
    const QString& type = in.voucherTypeCode;
    if (type == QStringLiteral("PURCHASE")) return QStringLiteral("PURCHASE VOUCHER");
    if (type == QStringLiteral("DEBIT_NOTE")) return QStringLiteral("DEBIT NOTE");
    if (type == QStringLiteral("CREDIT_NOTE")) return QStringLiteral("CREDIT NOTE");
    const bool jobWork = in.invoiceType == QStringLiteral("JOB_WORK");
    const QString base =
        blank(in.companyGstin) ? QStringLiteral("INVOICE") : QStringLiteral("TAX INVOICE");
    return jobWork ? base + QStringLiteral(" (JOB WORK ONLY)") : base;
}

// Written without spaces because the label goes into the file name. An unknown code counts as a
// sale, as it does in title().
QString VoucherPdfLayout::typeLabel(const QString& code) {
    if (code == QStringLiteral("PURCHASE")) return QStringLiteral("Purchase");
    if (code == QStringLiteral("CREDIT_NOTE")) return QStringLiteral("CreditNote");
    if (code == QStringLiteral("DEBIT_NOTE")) return QStringLiteral("DebitNote");
    return QStringLiteral("Sale");
}

QString VoucherPdfLayout::fileName(const VoucherPdfInput& in) {
    return DocumentSaver::buildFileName(QStringLiteral("pdf"), in.voucherNo,
                                        typeLabel(in.voucherTypeCode));
}

// Builds the payment link behind the QR code. It answers nothing for other voucher types and for a
// blank or malformed id, and the footer is then laid out without the code.
std::optional<QString> VoucherPdfLayout::upiPayload(const VoucherPdfInput& in) {
    if (in.voucherTypeCode != QStringLiteral("SALE")) return std::nullopt;
    const QString id = in.companyUpiId.trimmed();
    if (id.isEmpty()) return std::nullopt;
    if (!UpiId::isWellFormed(id)) {
        qDebug().noquote() << "VoucherPdfLayout: the UPI id is not <handle>@<provider>; no QR code";
        return std::nullopt;
    }
    // The name is percent-encoded because an "&" in it would end the field early: "A & B" becomes
    // "A%20%26%20B". The amount has two decimals and no grouping, so 1250 is sent as 1250.00.
    return QStringLiteral("upi://pay?pa=") + id + QStringLiteral("&pn=") +
           QString::fromLatin1(QUrl::toPercentEncoding(in.companyName, "!~*'()")) +
           QStringLiteral("&am=") + two(in.grandTotal) + QStringLiteral("&cu=INR");
}

// Quantity x rate to the paisa on the two numbers as written, as the bill took it (3 x 2.675 is
// 8.03, where the binary product says 8.0249999), less the line's discount.
double VoucherPdfLayout::lineAmount(const InvoiceItemModel& item) {
    qint64 product = 0;
    try {
        // Works in whole paise: 3 x 2.675 gives 803, and a discount of 0.50 takes it to 753,
        // answered as 7.53.
        product = money::roundedProductPaise(item.quantity, item.rate);
    } catch (const DataError&) {
        // When the exact product raises DataError, the ordinary floating-point product is rounded
        // instead, so the line still gets an amount.
        product = money::toPaise(item.quantity * item.rate);
    }
    return money::fromPaise(product - money::toPaise(item.discountAmount));
}

// Gathers the items by HSN code and tax rate in order of first appearance, then spreads the extra
// charges over those groups. The taxable column then adds up to the lines plus the charges
// whenever the split gives any shares.
std::vector<VoucherTaxGroup> VoucherPdfLayout::taxGroups(const VoucherPdfInput& in) {
    std::vector<VoucherTaxGroup> groups;
    // Holds positions and not pointers, because the vector may move its elements as it grows.
    QMap<QString, size_t> index;
    std::vector<TaxableLine> lines;
    for (const InvoiceItemModel& item : in.items) {
        const QString key = ExtraChargeGst::key(item.hsnCd, item.gstRate);
        if (!index.contains(key)) {
            // Must come before the push_back(): the size is still the position the new group will
            // get.
            index.insert(key, groups.size());
            groups.push_back({item.hsnCd, item.gstRate});
        }
        VoucherTaxGroup& g = groups[index.value(key)];
        const double amount = lineAmount(item);
        // Each sum goes through whole paise, so the small errors of binary fractions cannot build
        // up over many lines.
        g.taxable = money::fromPaise(money::toPaise(g.taxable) + money::toPaise(amount));
        g.cgst = money::fromPaise(money::toPaise(g.cgst) + money::toPaise(item.cgstAmount));
        g.sgst = money::fromPaise(money::toPaise(g.sgst) + money::toPaise(item.sgstAmount));
        g.igst = money::fromPaise(money::toPaise(g.igst) + money::toPaise(item.igstAmount));
        // The split gets each line on its own, with the same amount that was added to its group.
        lines.push_back({item.hsnCd, item.gstRate, amount});
    }
    qint64 net = 0;
    for (const VoucherCharge& c : in.extraCharges) net += money::toPaise(c.amount.value_or(0));
    const bool roundUp = in.voucherTypeCode == QStringLiteral("SALE");
    // Only the sum of the charges is passed on, so a negative charge lowers what the groups share.
    const std::vector<ChargeShare> shares =
        ExtraChargeGst::split(in.igstTotal > 0, lines, roundUp, money::fromPaise(net));
    qint64 withCharges = net;  // the lines and the charges, in paise
    for (const TaxableLine& l : lines) withCharges += money::toPaise(l.taxable);
    for (const ChargeShare& s : shares) {
        const auto it = index.find(ExtraChargeGst::key(s.hsn, s.rate));
        // A share that matches no group is not lost: it is missing from `printed` below and so
        // falls into the remainder.
        if (it == index.end()) continue;
        VoucherTaxGroup& g = groups[it.value()];
        g.taxable = money::round(g.taxable + s.share, 2);
        g.cgst = money::round(g.cgst + s.cgst, 2);
        g.sgst = money::round(g.sgst + s.sgst, 2);
        g.igst = money::round(g.igst + s.igst, 2);
    }
    // Each group's share is rounded to the paisa on its own: what the rounded shares leave of
    // the charges falls on the first taxed group (the first when none is taxed), so the column
    // makes the lines and the charges.
    if (!shares.empty() && !groups.empty()) {
        // Charges of 100.00 shared as 33.33 three times leave 0.01, which goes to one group's
        // taxable amount; the taxes stay as they are. Without shares this step is skipped, because
        // the remainder would then be the whole of the charges.
        qint64 printed = 0;
        for (const VoucherTaxGroup& g : groups) printed += money::toPaise(g.taxable);
        auto first = std::find_if(groups.begin(), groups.end(), [](const VoucherTaxGroup& g) {
            return money::rateHundredths(g.rate) != 0;
        });
        // Safe to dereference only because the condition above rules out an empty list.
        if (first == groups.end()) first = groups.begin();
        first->taxable = money::fromPaise(money::toPaise(first->taxable) + withCharges - printed);
    }
    return groups;
}

// The layout painter must live until its measures have been handed on, and both painters refer to
// `in` throughout.
RenderedDocument VoucherPdfLayout::render(const VoucherPdfInput& in) {
    // A pass that only lays out finds the page count for the "Page n / N" lines; the page
    // breaks do not depend on those lines.
    VoucherPainter layout(in, 1, PdfCanvas::Mode::layoutOnly);
    const int pages = layout.run().pages;
    VoucherPainter paper(in, pages);
    // Has to precede run(), so that the drawing pass can look up text sizes already worked out
    // instead of measuring them again.
    paper.shareMeasures(layout.measures());
    return paper.run();
}

// Not a coroutine: the input moves into the render step, owned there.
QCoro::Task<> VoucherPdfLayout::generateAndPrint(VoucherPdfInput in) {
    // The render step holds a share of the input, so the input lives as long as that step does,
    // even after this function has returned its task. A reference to the parameter would be left
    // dangling by then.
    auto shared = std::make_shared<const VoucherPdfInput>(std::move(in));
    return PdfCommon::printAndSave(fileName(*shared),
                                   PdfCommon::resolvePageFormat(QStringLiteral("A4")),
                                   [shared] { return render(*shared).bytes; });
}

}  // namespace orvanta
