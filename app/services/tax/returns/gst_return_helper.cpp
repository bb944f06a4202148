#include "gst_return_helper.h"

#include <array>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include "services/db/sqlite_database.h"
#include "services/tax/returns/gst_read_support.h"
#include "utils/json.h"
#include "utils/money.h"

namespace orvanta {

namespace {

const QString kGstSale = QStringLiteral("SALE");
const QString kGstCreditNote = QStringLiteral("CREDIT_NOTE");

// Reads a party snapshot without building it: whether it is one JSON object, and the text of
// its top-level "gstin" member. Any syntax error fails the whole parse.
class GstinSnapshotSax {
  public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return scalar({}); }
    bool boolean(bool v) { return scalar(v ? "true" : "false"); }
    bool number_integer(number_integer_t v) { return scalar(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) { return scalar(std::to_string(v)); }
    bool number_float(number_float_t, const string_t& text) { return scalar(text); }
    bool string(string_t& v) { return scalar(v); }
    bool binary(binary_t&) { return scalar({}); }
    bool start_object(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    bool key(string_t& k) {
        atGstin_ = depth_ == 1 && k == "gstin";
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

    bool isObject() const { return isObject_; }
    const std::string& gstin() const { return gstin_; }

  private:
    bool scalar(std::string_view text) {
        if (!started_) started_ = true;  // a top-level scalar: not an object
        if (atGstin_) gstin_ = text;
        atGstin_ = false;
        return true;
    }
    bool open(bool object) {
        if (!started_) {
            started_ = true;
            isObject_ = object;
        }
        if (atGstin_) gstin_.clear();  // an object or array is no GSTIN
        atGstin_ = false;
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }

    int depth_ = 0;
    bool started_ = false;
    bool isObject_ = false;
    bool atGstin_ = false;
    std::string gstin_;
};

// Columns of the bills statements: those of the walk over the bills and their lines.
constexpr int kGbId = GstBillLines::kBillId;
constexpr int kGbType = GstBillLines::kBillType;
constexpr int kGbNo = GstBillLines::kBillNo;
constexpr int kGbDate = GstBillLines::kBillDate;
constexpr int kGbCancelled = GstBillLines::kBillCancelled;
constexpr int kGbCompanyState = GstBillLines::kBillCompanyState;
constexpr int kGbCustomerState = GstBillLines::kBillCustomerState;
constexpr int kGbOriginal = GstBillLines::kBillOriginal;
constexpr int kGbSnapshot = GstBillLines::kBillSnapshot;
constexpr int kGbAccount = GstBillLines::kBillAccount;
constexpr int kGbTaxable = GstBillLines::kBillTaxable;
constexpr int kGbCgst = GstBillLines::kBillCgst;
constexpr int kGbSgst = GstBillLines::kBillSgst;
constexpr int kGbIgst = GstBillLines::kBillIgst;
constexpr int kGbGrand = GstBillLines::kBillGrand;

const QStringList& gstBillAmountColumns() {
    static const QStringList columns = {
        QStringLiteral("im.taxable_amount"), QStringLiteral("im.cgst_total"),
        QStringLiteral("im.sgst_total"), QStringLiteral("im.igst_total"),
        QStringLiteral("im.grand_total")};
    return columns;
}

// The bill columns every bill statement here selects, in GstBillColumn order.
const QString& gstBillSelect() {
    static const QString sql =
        QStringLiteral(
            "SELECT im.id, im.voucher_type, im.invoice_no, im.invoice_date, "
            "im.is_cancelled, im.company_state_code, im.customer_state_code, "
            "im.original_invoice_id, im.party_snapshot_json, im.account_code, ") +
        gstBillAmountColumns().join(QStringLiteral(", ")) +
        QStringLiteral(" FROM invoice_master im ");
    return sql;
}

// Turns rows of the bills statement into GstInvoiceRow. The party ledgers' GSTINs are read
// once, and only when a bill has no snapshot that decides.
class GstBillReader {
  public:
    GstBillReader(SqliteDatabase& db, const QString& companyId) : ledgers_(db, companyId) {}

    GstInvoiceRow row(const SqlStatement& st) {
        GstInvoiceRow r;
        r.id = st.int64(kGbId);
        r.invoiceNo = st.text(kGbNo);
        r.invoiceDate = dates_.of(st.utf8(kGbDate));
        const std::optional<QString>& billed = snapshots_.of(st.utf8(kGbSnapshot));
        r.partyGstin = billed ? *billed : ledgerGstin(st.utf8(kGbAccount));
        r.placeOfSupply = states_.of(st.utf8(kGbCustomerState));
        const QString& companyState = states_.of(st.utf8(kGbCompanyState));
        r.interState = !companyState.isEmpty() && companyState != r.placeOfSupply;
        r.taxableValue = gstNumberAt(st, kGbTaxable, kGbNo, "taxable_amount");
        r.cgst = gstNumberAt(st, kGbCgst, kGbNo, "cgst_total");
        r.sgst = gstNumberAt(st, kGbSgst, kGbNo, "sgst_total");
        r.igst = gstNumberAt(st, kGbIgst, kGbNo, "igst_total");
        r.invoiceValue = gstNumberAt(st, kGbGrand, kGbNo, "grand_total");
        r.originalInvoiceId = st.isNull(kGbOriginal) ? 0 : st.int64(kGbOriginal);
        return r;
    }

  private:
    QString ledgerGstin(QByteArrayView account) { return ledgers_.of(account); }

    GstLedgerGstins ledgers_;
    GstTextPool dates_, states_;
    GstSnapshotGstins snapshots_;
};

void gstCount(GstDocumentSeries& series, const QString& no, const QString& date, bool cancelled) {
    if (series.total == 0) {
        series.firstNo = no;
        series.firstDate = date;
    }
    series.lastNo = no;
    series.lastDate = date;
    ++series.total;
    if (cancelled) ++series.cancelled;
}

// Marks the unregistered inter-state notes that correct a bill in B2CL. The bills they name
// are read whatever their date: a note of March may correct a bill of January.
void gstMarkNotesOnB2clBills(SqliteDatabase& db, const QString& companyId, GstBillReader& reader,
                             std::vector<GstInvoiceRow>& notes) {
    Json ids = Json::array();
    for (const GstInvoiceRow& n : notes)
        if (n.partyGstin.isEmpty() && n.interState && n.originalInvoiceId != 0)
            ids.push_back(n.originalInvoiceId);
    if (ids.empty()) return;
    SqlStatement st(db, gstBillSelect() +
                            // "+": by the listed ids, never a walk over the company's bills
                            QStringLiteral("WHERE im.id IN (SELECT value FROM json_each(?)) "
                                           "AND +im.company_id = ?"));
    st.bindAll({QString::fromStdString(ids.dump()), companyId});
    std::set<qint64> large;
    while (st.step()) {
        if (st.utf8(kGbType) != QByteArrayView("SALE") || st.int64(kGbCancelled) != 0) continue;
        const GstInvoiceRow original = reader.row(st);
        if (GstReturnHelper::isB2cl(original)) large.insert(original.id);
    }
    for (GstInvoiceRow& n : notes)
        n.onB2clBill =
            n.partyGstin.isEmpty() && n.interState && large.count(n.originalInvoiceId) > 0;
}

GstSectionRow gstFixedRow(const QString& label) {
    GstSectionRow r;
    r.label = label;
    r.indented = true;
    return r;
}

GstSectionRow gstAmountsRow(const QString& label, int count, const GstAmounts& a, bool indented,
                            bool bold) {
    GstSectionRow r;
    r.label = label;
    r.count = count;
    r.taxableValue = a.taxable.value();
    r.cgst = a.cgst.value();
    r.sgst = a.sgst.value();
    r.igst = a.igst.value();
    r.invoiceValue = r.taxableValue + r.cgst + r.sgst + r.igst;
    r.indented = indented;
    r.bold = bold;
    return r;
}

// Rows "12 - HSN-wise ...", "B2B Supplies" and "B2C Supplies" from the adjusted lines, fed one
// at a time: a note's lines count negative; a line is B2B when its bill's party has a GSTIN.
class GstHsnRowSums {
  public:
    void add(const GstLineView& l, bool registered) {
        const std::pair<const void*, double> at{l.hsnCode, l.gstRate};
        // A bill's lines mostly repeat the pair of the line before.
        if (!(hasLast_ && at == last_) && seen_.insert(at).second)
            keys_.emplace(*l.hsnCode, l.gstRate);
        last_ = at;
        hasLast_ = true;
        const double sign = *l.voucherType == kGstCreditNote ? -1 : 1;
        GstBillLines::addTo(registered ? b2b_ : b2c_, l, sign);
    }
    void rows(std::vector<GstSectionRow>& rows) const {
        // Every line is in one of the two: the sums are exact, so theirs is that of the lines.
        GstAmounts all = b2b_;
        all.taxable.add(b2c_.taxable);
        all.cgst.add(b2c_.cgst);
        all.sgst.add(b2c_.sgst);
        all.igst.add(b2c_.igst);
        rows.push_back(gstAmountsRow(QStringLiteral("12 - HSN-wise Summary of Outward Supplies"),
                                     static_cast<int>(keys_.size()), all, false, true));
        rows.push_back(gstAmountsRow(QStringLiteral("B2B Supplies"), keys_.empty() ? 0 : 1, b2b_,
                                     true, false));
        rows.push_back(gstAmountsRow(QStringLiteral("B2C Supplies"), 0, b2c_, true, false));
    }

  private:
    // The lines point to one QString per distinct code while they are read: pairs are told
    // apart by the code's address first, and only each new pair of address and rate by text.
    std::set<std::pair<const void*, double>> seen_;
    std::pair<const void*, double> last_;
    bool hasLast_ = false;
    std::set<std::pair<QString, double>> keys_;
    GstAmounts b2b_, b2c_;
};

// A row of the nil-rated supplies: the bills and notes with such lines, and their value (sales
// less notes) as taxable and invoice value; no tax.
GstSectionRow gstNilRow(const QString& label, const Gstr1SummaryResult& s, bool indented) {
    GstSectionRow r;
    r.label = label;
    GstSum value;
    for (const GstNilSupply& n : s.nil) {
        r.count += n.documents;
        value.add(n.amount);
    }
    r.taxableValue = value.value();
    r.invoiceValue = r.taxableValue;
    r.indented = indented;
    return r;
}

void gstDocumentRows(const Gstr1Period& p, std::vector<GstSectionRow>& rows) {
    GstSectionRow head;
    head.label = QStringLiteral("13 - Documents Issued");
    head.count = (p.saleBills.total > 0 ? 1 : 0) + (p.creditNotes.total > 0 ? 1 : 0);
    head.bold = true;
    rows.push_back(head);
    const int total = p.saleBills.total + p.creditNotes.total;
    const int cancelled = p.saleBills.cancelled + p.creditNotes.cancelled;
    rows.push_back(gstFixedRow(QStringLiteral("Total Docs : ") + QString::number(total)));
    rows.push_back(gstFixedRow(QStringLiteral("Cancelled Docs : ") + QString::number(cancelled)));
    rows.push_back(
        gstFixedRow(QStringLiteral("Net Issued Docs : ") + QString::number(total - cancelled)));
}

void gstSummaryRows(Gstr1Period& p, const GstHsnRowSums& hsn) {
    Gstr1SummaryResult& s = p.summary;
    std::vector<GstSectionRow>& rows = s.rows;
    const auto none = [&](const char* label) {
        rows.push_back(GstReturnHelper::_aggregate(QString::fromLatin1(label), {}));
    };
    const auto fixed = [&](const char* label) {
        rows.push_back(gstFixedRow(QString::fromLatin1(label)));
    };
    rows.push_back(GstReturnHelper::_aggregate(QStringLiteral("4A - B2B Regular"), s.b2b));
    none("4B - B2B Reverse Charge");
    rows.push_back(GstReturnHelper::_aggregate(QStringLiteral("5A - B2CL (Large)"), s.b2cl));
    none("6A - Exports (with/without payment)");
    fixed("EXPWP");
    fixed("EXPWOP");
    none("6B - Supplies made to SEZ unit");
    fixed("SEZWP");
    fixed("SEZWOP");
    none("6C - Deemed Exports (DE)");
    rows.push_back(GstReturnHelper::_aggregate(QStringLiteral("7 - B2CS (Others)"), s.b2cs));
    rows.push_back(gstNilRow(QStringLiteral("8 - Nil rated, Exempted and Non GST"), s, false));
    rows.push_back(gstNilRow(QStringLiteral("Nil Rated"), s, true));
    fixed("Exempted");
    fixed("Non-GST");
    rows.push_back(GstReturnHelper::_aggregate(
        QStringLiteral("9B - Credit/Debit Notes (Registered) - CDNR"), s.cdnr, true));
    rows.push_back(GstReturnHelper::_aggregate(
        QStringLiteral("9B - Credit/Debit Notes (Unregistered) - CDNUR"), s.cdnur, true));
    none("11A(1),11A(2) - Tax Liability (Advances Received)");
    none("11B(1),11B(2) - Adjustment of Advances");
    hsn.rows(rows);
    gstDocumentRows(p, rows);
    none("14 - Supplies made through E-Commerce Operators");
    fixed("Liable to collect tax u/s 52(TCS)");
    fixed("Liable to pay tax u/s 9(5)");

    GstSum cgst, sgst, igst;
    const auto add = [&](const std::vector<GstInvoiceRow>& bills, double sign) {
        for (const GstInvoiceRow& b : bills) {
            cgst.add(sign * b.cgst);
            sgst.add(sign * b.sgst);
            igst.add(sign * b.igst);
        }
    };
    add(s.b2b, 1);
    add(s.b2cl, 1);
    add(s.b2cs, 1);
    add(s.cdnr, -1);
    add(s.cdnur, -1);
    s.totalCgst = cgst.value();
    s.totalSgst = sgst.value();
    s.totalIgst = igst.value();
    s.totalTax = s.totalCgst + s.totalSgst + s.totalIgst;
}

}  // namespace

std::optional<QString> GstReturnHelper::snapshotGstin(QByteArrayView snapshotJson) {
    const QByteArrayView text = snapshotJson.trimmed();
    if (text.isEmpty()) return std::nullopt;
    GstinSnapshotSax sax;
    const char* begin = text.data();
    if (!Json::sax_parse(begin, begin + text.size(), &sax) || !sax.isObject()) return std::nullopt;
    return QString::fromStdString(sax.gstin()).trimmed();
}

QString GstReturnHelper::partyGstinOf(QByteArrayView snapshotJson, const QString& ledgerGstin) {
    return snapshotGstin(snapshotJson).value_or(ledgerGstin.trimmed());
}

QString GstReturnHelper::_partyGstinFromRow(const QVariantMap& row, const QVariant& ledgerGstin) {
    const QVariant snapshot = row.value(QStringLiteral("party_snapshot_json"));
    const QByteArray utf8 = snapshot.isNull() ? QByteArray() : snapshot.toString().toUtf8();
    return partyGstinOf(utf8, ledgerGstin.isNull() ? QString() : ledgerGstin.toString());
}

qint64 GstReturnHelper::b2clLimitPaise(const QString& billDate) {
    return billDate >= QLatin1String("2024-08-01") ? 100000LL * 100 : 250000LL * 100;
}

bool GstReturnHelper::isB2cl(const GstInvoiceRow& bill) {
    return bill.partyGstin.isEmpty() && bill.interState &&
           money::toPaise(bill.invoiceValue) > b2clLimitPaise(bill.invoiceDate);
}

GstSectionRow GstReturnHelper::_aggregate(const QString& label,
                                          const std::vector<GstInvoiceRow>& bills, bool negate) {
    GstSum invoice, taxable, cgst, sgst, igst;
    const double sign = negate ? -1 : 1;
    for (const GstInvoiceRow& b : bills) {
        invoice.add(sign * b.invoiceValue);
        taxable.add(sign * b.taxableValue);
        invoice.add(-sign * b.nilValue);
        taxable.add(-sign * b.nilValue);
        cgst.add(sign * b.cgst);
        sgst.add(sign * b.sgst);
        igst.add(sign * b.igst);
    }
    GstSectionRow r;
    r.label = label;
    r.count = static_cast<int>(bills.size());
    r.invoiceValue = invoice.value();
    r.taxableValue = taxable.value();
    r.cgst = cgst.value();
    r.sgst = sgst.value();
    r.igst = igst.value();
    return r;
}

namespace {

// What the lines of one bill showed: the value of its nil-rated lines and whether it has any
// line, and any taxed one.
struct GstBillNil {
    GstSum value;
    bool nilRated = false;
    bool taxed = false;
};

// Puts `lines` in the order of `spans` (each bill's lines, [begin, end), bills in the order
// wanted), moving each line once: the lines are read by bill id and wanted in date order.
void gstPutInBillOrder(std::vector<GstLineView>& lines,
                       const std::vector<std::pair<size_t, size_t>>& spans) {
    std::vector<size_t> to(lines.size());
    size_t next = 0;
    for (const auto& [begin, end] : spans)
        for (size_t i = begin; i < end; ++i) to[i] = next++;
    for (size_t i = 0; i < lines.size(); ++i)
        while (to[i] != i) {
            const size_t j = to[i];
            std::swap(lines[i], lines[j]);
            std::swap(to[i], to[j]);
        }
}

// The period's own copy of each distinct text its lines point to, for the reader's copies
// (which live only while the lines are read): a handful of types, codes and units.
class GstOwnTexts {
  public:
    explicit GstOwnTexts(std::deque<QString>& texts) : texts_(texts) {}
    const QString* of(const QString* theirs) {
        for (const auto& [from, to] : known_)
            if (from == theirs) return to;
        const QString* mine = &texts_.emplace_back(*theirs);
        known_.emplace_back(theirs, mine);
        return mine;
    }

  private:
    std::deque<QString>& texts_;
    std::vector<std::pair<const QString*, const QString*>> known_;
};

// The period of GstReturnHelper::readPeriod; its lines only when `keepLines`.
Gstr1Period gstReadPeriod(SqliteDatabase& db, const QString& companyId, const QString& from,
                          const QString& to, bool keepLines) {
    Gstr1Period p;
    Gstr1SummaryResult& s = p.summary;
    GstBillReader reader(db, companyId);
    // The bills first, cancelled ones too: they count among the documents issued; then the
    // lines of those that are not, by bill id from the lines' index. A bill's section waits for
    // its lines: one of nil-rated lines only is in none.
    std::vector<GstBillLines::Head> heads;
    std::vector<GstInvoiceRow> rows;  // the bills not cancelled, in date order (a Head's tag)
    std::vector<char> sales;          // by the same place: a sale bill, else a credit note
    GstTextPool typesPool;
    {
        SqlStatement st(db, gstBillSelect() +
                                QStringLiteral("WHERE im.company_id = ? AND ") +
                                QString::fromLatin1(GstBillLines::kIndexedTypes) +
                                QStringLiteral(" AND im.voucher_type IN ('SALE', 'CREDIT_NOTE') "
                                               "AND im.invoice_date BETWEEN ? AND ? "
                                               "ORDER BY im.invoice_date, im.id"));
        st.bindAll({companyId, from, to});
        while (st.step()) {
            const bool sale = st.utf8(kGbType) == QByteArrayView("SALE");
            const qint64 cancelled = st.int64(kGbCancelled);
            if (cancelled != 0) {
                gstCount(sale ? p.saleBills : p.creditNotes, st.text(kGbNo), st.text(kGbDate),
                         cancelled == 1);
                continue;
            }
            GstInvoiceRow row = reader.row(st);
            gstCount(sale ? p.saleBills : p.creditNotes, row.invoiceNo, row.invoiceDate, false);
            GstBillLines::Head& h = heads.emplace_back();
            h.id = row.id;
            h.voucherType = &typesPool.of(st.utf8(kGbType));
            h.header[0] = row.taxableValue;
            h.header[1] = row.cgst;
            h.header[2] = row.sgst;
            h.header[3] = row.igst;
            h.tag = rows.size();
            rows.push_back(std::move(row));
            sales.push_back(sale ? 1 : 0);
        }
    }

    // The lines come by bill id; kept, they are put back in the bills' date order, in place.
    GstHsnRowSums hsn;
    std::vector<GstBillNil> nil(rows.size());
    std::vector<std::pair<size_t, size_t>> spans(keepLines ? rows.size() : 0);
    GstOwnTexts texts(p.lineTexts);
    // The last line's texts as the reader and as the period hold them: lines repeat them.
    std::array<const QString*, 3> lastTheirs{}, lastMine{};
    const auto own = [&](size_t k, const QString* theirs) {
        if (theirs != lastTheirs[k]) {
            lastTheirs[k] = theirs;
            lastMine[k] = texts.of(theirs);
        }
        return lastMine[k];
    };
    const auto take = [&](const GstBillLines::Head& bill, const GstLineView& l) {
        hsn.add(l, !rows[bill.tag].partyGstin.isEmpty());
        GstBillNil& n = nil[bill.tag];
        if (GstBillLines::isNilRated(l)) {
            n.value.add(l.taxableValue);
            n.nilRated = true;
        } else {
            n.taxed = true;
        }
        if (!keepLines) return;
        std::pair<size_t, size_t>& span = spans[bill.tag];
        if (span.first == span.second) span.first = p.lines.size();
        GstLineView& kept = p.lines.emplace_back(l);
        kept.voucherType = own(0, l.voucherType);
        kept.hsnCode = own(1, l.hsnCode);
        kept.unitCode = own(2, l.unitCode);
        span.second = p.lines.size();
    };
    GstBillLines::forEachViewOfBills(db, heads, take);
    if (keepLines) gstPutInBillOrder(p.lines, spans);
    // What only the lines' read needed goes before the sections' lists are made.
    std::vector<GstBillLines::Head>().swap(heads);
    std::vector<std::pair<size_t, size_t>>().swap(spans);

    // Each section's list is made at its size: the rows are moved once.
    enum GstPlace : char { kB2b, kB2cl, kB2cs, kNote, kNilSale, kNilNote };
    std::vector<char> places(rows.size());
    std::array<size_t, 6> counts{};
    for (size_t i = 0; i < rows.size(); ++i) {
        const GstBillNil& n = nil[i];
        const bool onlyNil = n.nilRated && !n.taxed;
        const GstInvoiceRow& row = rows[i];
        const GstPlace place = sales[i] == 0                  ? (onlyNil ? kNilNote : kNote)
                               : onlyNil                      ? kNilSale
                               : !row.partyGstin.isEmpty()    ? kB2b
                               : GstReturnHelper::isB2cl(row) ? kB2cl
                                                              : kB2cs;
        places[i] = place;
        ++counts[static_cast<size_t>(place)];
    }
    std::vector<GstInvoiceRow> notes;
    notes.reserve(counts[kNote]);
    std::vector<GstInvoiceRow>* const lists[] = {&s.b2b, &s.b2cl,     &s.b2cs,
                                                 &notes, &s.nilSales, &s.nilNotes};
    for (size_t k = 0; k < counts.size(); ++k) lists[k]->reserve(counts[k]);

    std::array<GstSum, Gstr1SummaryResult::kNilKinds> nilSums;
    for (size_t i = 0; i < rows.size(); ++i) {
        GstInvoiceRow& row = rows[i];
        const GstBillNil& n = nil[i];
        const bool sale = sales[i] != 0;
        if (n.nilRated) {
            row.nilValue = n.value.value();
            const int kind = (row.interState ? Gstr1SummaryResult::kNilInterB2b
                                             : Gstr1SummaryResult::kNilIntraB2b) +
                             (row.partyGstin.isEmpty() ? 1 : 0);
            GstNilSupply& supply = s.nil[static_cast<size_t>(kind)];
            supply.present = true;
            ++supply.documents;
            nilSums[static_cast<size_t>(kind)].add(sale ? row.nilValue : -row.nilValue);
        }
        lists[static_cast<size_t>(places[i])]->push_back(std::move(row));
    }
    std::vector<GstInvoiceRow>().swap(rows);
    for (size_t k = 0; k < nilSums.size(); ++k) s.nil[k].amount = nilSums[k].value();
    gstMarkNotesOnB2clBills(db, companyId, reader, notes);
    size_t unregistered = 0;
    for (const GstInvoiceRow& n : notes) unregistered += n.partyGstin.isEmpty() ? 1 : 0;
    s.cdnur.reserve(unregistered);
    s.cdnr.reserve(notes.size() - unregistered);
    for (GstInvoiceRow& n : notes)
        (n.partyGstin.isEmpty() ? s.cdnur : s.cdnr).push_back(std::move(n));
    gstSummaryRows(p, hsn);
    return p;
}

}  // namespace

Gstr1Period GstReturnHelper::readPeriod(SqliteDatabase& db, const QString& companyId,
                                        const QString& from, const QString& to) {
    return gstReadPeriod(db, companyId, from, to, true);
}

Gstr1SummaryResult GstReturnHelper::getSummary(SqliteDatabase& db, const QString& companyId,
                                               const QString& from, const QString& to) {
    return gstReadPeriod(db, companyId, from, to, false).summary;
}

}  // namespace orvanta
