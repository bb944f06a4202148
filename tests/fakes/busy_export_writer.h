/*
 * Turns a BusyData into one XML document held as a QString and encoded to bytes only at the end.
 * Groups, accounts, items and units come first, each section left out when its list is empty, then
 * the vouchers in their given order. Records are built from the inside out: small helpers return
 * finished element strings, which the enclosing record joins and wraps. The public flags are read
 * while writing, so they must be set beforehand; writing changes no state and can be repeated.
 */
#pragma once
// Writes records as the other program's export files hold them, for the import's tests and
// benchmark: openings and bill values with the export's inverted sign, dates as dd-mm-yyyy (or
// a voucher's own dateText as it stands), optionally with a namespace prefix on the root and
// sections, a bare document type, names in CDATA, elements the reader skips, children in
// reverse order, and Latin-1 bytes.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "services/busy_import/busy_data.h"
#include "utils/money.h"

namespace orvanta::test {

class BusyExportWriter {
  public:
    // Sets both the declared encoding and the byte conversion, so the two agree. Characters
    // outside Latin-1, such as Hindi letters, do not survive it.
    bool latin1 = false;
    // Must end with its colon, because the last character is chopped off to declare xmlns:b.
    // Besides the root, only the voucher sections take it; AccountGroups, Accounts, Items and
    // Units are written without it.
    QString prefix;         // "b:" gives b:BusyData, b:Sales, ...
    bool doctype = false;   // a bare <!DOCTYPE BusyData>
    bool cdata = false;     // names as CDATA with surrounding blanks
    bool skipped = false;   // unknown elements inside every record
    bool reversed = false;  // a record's children in reverse order

    QByteArray write(const BusyData& d) const {
        QString out = latin1 ? QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n")
                             : QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        if (doctype) out += QStringLiteral("<!DOCTYPE BusyData>\n");
        out += u'<' + prefix + QStringLiteral("BusyData");
        if (!d.finYear.isEmpty()) out += QStringLiteral(" FinYear=\"") + dmy(d.finYear) + u'"';
        if (!prefix.isEmpty())
            out += QStringLiteral(" xmlns:") + prefix.chopped(1) + QStringLiteral("=\"urn:x\"");
        out += u'>';
        if (!d.groups.empty()) {
            out += QStringLiteral("<AccountGroups>");
            // A group with no parent still gets a ParentGroupName element, an empty one.
            for (const BusyGroup& g : d.groups)
                out += rec(QStringLiteral("AccountGroup"),
                           {name(QStringLiteral("Name"), g.name),
                            el(QStringLiteral("ParentGroupName"), g.parent.value_or(QString()))});
            out += QStringLiteral("</AccountGroups>");
        }
        if (!d.accounts.empty()) {
            out += QStringLiteral("<Accounts>");
            for (const BusyAccount& a : d.accounts) {
                QStringList address;
                for (int i = 0; i < a.addressLines.size(); ++i)
                    address << el(QStringLiteral("Address%1").arg(i + 1), a.addressLines[i]);
                address << el(QStringLiteral("StateName"), a.state)
                        << el(QStringLiteral("PINCode"), a.pinCode)
                        << el(QStringLiteral("GSTNo"), a.gstin) << el(QStringLiteral("ITPAN"), a.pan)
                        << el(QStringLiteral("Mobile"), a.mobile)
                        << el(QStringLiteral("Email"), a.email)
                        << el(QStringLiteral("AccNo"), a.bankAccountNo)
                        << el(QStringLiteral("C5"), a.ifsc);
                QStringList refs;
                for (const BusyBillRef& r : a.billRefs)
                    refs << billRef(QStringLiteral("BillReference"), r);
                out += rec(QStringLiteral("Account"),
                           {name(QStringLiteral("Name"), a.name),
                            name(QStringLiteral("ParentGroup"), a.group),
                            el(QStringLiteral("OPBal"), num(-a.opening)),
                            raw(QStringLiteral("Address"), address.join(QString())),
                            raw(QStringLiteral("BillByBillDetail"), refs.join(QString()))});
            }
            out += QStringLiteral("</Accounts>");
        }
        if (!d.items.empty()) {
            out += QStringLiteral("<Items>");
            for (const BusyItem& i : d.items)
                out += rec(QStringLiteral("Item"),
                           {name(QStringLiteral("Name"), i.name), el(QStringLiteral("MainUnit"), i.unit),
                            el(QStringLiteral("HSNCodeGST"), i.hsn),
                            el(QStringLiteral("TaxRateCentral"), num(i.gstRate)),
                            el(QStringLiteral("SalePrice"), num(i.salePrice))});
            out += QStringLiteral("</Items>");
        }
        if (!d.units.empty()) {
            out += QStringLiteral("<Units>");
            for (const BusyUnit& u : d.units)
                out += rec(QStringLiteral("Unit"),
                           {name(QStringLiteral("Name"), u.name), el(QStringLiteral("UQC"), u.uqc)});
            out += QStringLiteral("</Units>");
        }
        // One section per run of vouchers of one kind, so that sections repeat in file order.
        for (size_t i = 0; i < d.vouchers.size();) {
            const BusyVoucherKind kind = d.vouchers[i].kind;
            out += u'<' + prefix + section(kind) + u'>';
            // Advances the outer loop's index, which has no step of its own; the first voucher
            // always matches its own kind, so each pass consumes at least one. Journal, receipt,
            // journal gives Jrnls, Rcpts, Jrnls.
            for (; i < d.vouchers.size() && d.vouchers[i].kind == kind; ++i)
                out += voucher(d.vouchers[i]);
            out += QStringLiteral("</") + prefix + section(kind) + u'>';
        }
        out += QStringLiteral("</") + prefix + QStringLiteral("BusyData>");
        return latin1 ? out.toLatin1() : out.toUtf8();
    }

    static QString section(BusyVoucherKind kind) {
        // Indexed by the enumerator's integer value, so the order here must follow
        // BusyVoucherKind, and a value past 7 would read outside the table.
        static const char* const kSections[] = {"Sales", "Purcs", "SlRts", "PrRts",
                                                "Rcpts", "Pymts", "Jrnls", "Cntrs"};
        return QString::fromLatin1(kSections[int(kind)]);
    }
    static QString num(double v) { return money::shortestText(v); }
    // Reorders by position: 2024-05-02 becomes 02-05-2024. Only the length is checked, so any
    // ten-character text is cut up the same way, while other lengths, an empty date included, pass
    // unchanged.
    static QString dmy(const QString& iso) {
        return iso.size() == 10 ? iso.mid(8, 2) + u'-' + iso.mid(5, 2) + u'-' + iso.left(4) : iso;
    }
    static QString escaped(const QString& t) { return t.toHtmlEscaped(); }
    // Escapes its text, so it suits leaf values only; markup passed here would come out as literal
    // text.
    static QString el(const QString& tag, const QString& text) {
        return u'<' + tag + u'>' + escaped(text) + QStringLiteral("</") + tag + u'>';
    }
    // Inserts the inner text as it stands, so callers must pass finished markup or CDATA.
    static QString raw(const QString& tag, const QString& inner) {
        return u'<' + tag + u'>' + inner + QStringLiteral("</") + tag + u'>';
    }

  private:
    // Nothing is escaped inside CDATA, so the text must not contain the sequence that closes the
    // section. The two blanks before and the one after lie outside the section, and a reader has
    // to trim them to get the name back. An empty name stays a plain empty element.
    QString name(const QString& tag, const QString& text) const {
        if (!cdata || text.isEmpty()) return el(tag, text);
        return raw(tag, QStringLiteral("  <![CDATA[") + text + QStringLiteral("]]> "));
    }
    // Takes the children by value, since it reorders and extends its own copy. Only direct
    // children are turned round: the records inside ItemEntries keep their order, though each has
    // its own children reversed by its own call.
    QString rec(const QString& tag, QStringList children) const {
        if (reversed) std::reverse(children.begin(), children.end());
        // Inserted after the reversal, so the filler sits in the middle either way: with four
        // children it goes in at index 2. Its nesting makes a reader skip a whole subtree, not
        // just one tag.
        if (skipped)
            children.insert(children.size() / 2,
                            QStringLiteral("<PrintName>x<Deep><Deeper>y</Deeper></Deep></PrintName>"));
        return raw(tag, children.join(QString()));
    }
    // Shared by account openings and voucher entries, which differ only in the tag. A value of 250
    // is negated to minus 250.
    QString billRef(const QString& tag, const BusyBillRef& r) const {
        return rec(tag, {el(QStringLiteral("Method"), QString::number(r.method)),
                         el(QStringLiteral("RefNo"), r.refNo), el(QStringLiteral("Date"), dmy(r.date)),
                         el(QStringLiteral("Value1"), num(-r.value))});
    }
    QString voucher(const BusyVoucher& v) const {
        QStringList lines, entries;
        for (const BusyItemLine& l : v.itemLines)
            lines << rec(QStringLiteral("ItemDetail"),
                         {name(QStringLiteral("ItemName"), l.itemName),
                          el(QStringLiteral("UnitName"), l.unit),
                          el(QStringLiteral("ItemHSNCode"), l.hsn),
                          el(QStringLiteral("ItemTaxCategory"), l.taxCategory),
                          raw(QStringLiteral("ItemDescInfo"), el(QStringLiteral("Description1"), l.description)),
                          el(QStringLiteral("Qty"), num(l.quantity)), el(QStringLiteral("Price"), num(l.price)),
                          el(QStringLiteral("NettAmount"), num(l.netAmount))});
        for (const BusyEntry& e : v.entries) {
            QStringList refs;
            for (const BusyBillRef& r : e.billRefs) refs << billRef(QStringLiteral("BillDetails"), r);
            // Unlike openings and bill values, the amount keeps its sign for a debit and is
            // negated for a credit: 250 goes out as type 1 with 250, or type 2 with minus 250.
            entries << rec(QStringLiteral("AccDetail"),
                           {name(QStringLiteral("AccountName"), e.account),
                            el(QStringLiteral("AmountType"), e.debit ? QStringLiteral("1") : QStringLiteral("2")),
                            el(QStringLiteral("AmtMainCur"), num(e.debit ? e.amount : -e.amount)),
                            el(QStringLiteral("InstrumentNo"), e.instrumentNo),
                            el(QStringLiteral("tmpClrDate"), dmy(e.clearDate)),
                            raw(QStringLiteral("BillRefs"), refs.join(QString()))});
        }
        // Vouchers without lines or entries still get empty ItemEntries and AccEntries elements.
        return rec(QStringLiteral("Vch"),
                   {el(QStringLiteral("Date"), v.dateText.isEmpty() ? dmy(v.date) : v.dateText),
                    el(QStringLiteral("VchNo"), v.voucherNo),
                    el(QStringLiteral("Cancelled"), v.cancelled ? QStringLiteral("True") : QStringLiteral("False")),
                    name(QStringLiteral("MasterName1"), v.party),
                    raw(QStringLiteral("VchOtherInfoDetails"), el(QStringLiteral("Narration1"), v.narration)),
                    raw(QStringLiteral("BillingDetails"), el(QStringLiteral("GSTNo"), v.partyGstin)),
                    raw(QStringLiteral("ItemEntries"), lines.join(QString())),
                    raw(QStringLiteral("AccEntries"), entries.join(QString()))});
    }
};

}  // namespace orvanta::test
