#pragma once
// The GSTR-1 summary engine: a company's sale bills and credit notes of a period sorted into the
// return's sections (B2B, B2CL, B2CS, CDNR, CDNUR), their nil-rated lines (every 0 % line that
// carries no tax) summed into the nil-rated table by kind instead, one summary row per table of
// the return, the HSN-wise summary (every line), the documents issued and the tax liability. Reads only; static and
// synchronous on the database the caller's unit of work gives it. Dates are yyyy-mm-dd text and
// a period includes both of its ends.
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <deque>
#include <optional>
#include <vector>

#include "services/tax/returns/gst_bill_lines.h"
#include "services/tax/returns/gstr1_summary_result.h"

namespace orvanta {

class SqliteDatabase;

// The bills of one voucher type of a period, cancelled ones included, in date order, then id.
struct GstDocumentSeries {
    int total = 0;
    int cancelled = 0;  // is_cancelled = 1
    QString firstNo;
    QString lastNo;
    QString firstDate;  // yyyy-mm-dd, of the bill numbered firstNo
    QString lastDate;
};

// Everything of a period that the GSTR-1 summary and its portal JSON are made from, read once.
// Moved, never copied: its lines point into its own texts.
struct Gstr1Period {
    Gstr1Period() = default;
    Gstr1Period(Gstr1Period&&) = default;
    Gstr1Period& operator=(Gstr1Period&&) = default;
    Gstr1Period(const Gstr1Period&) = delete;
    Gstr1Period& operator=(const Gstr1Period&) = delete;

    Gstr1SummaryResult summary;
    // The adjusted item lines of the summary's bills and notes (none cancelled; those of
    // nilSales and nilNotes too), in date order. Their texts (type, HSN code, unit) are those
    // of lineTexts.
    std::vector<GstLineView> lines;
    // One copy of each distinct text of the lines; its elements stay put as the period moves.
    std::deque<QString> lineTexts;
    GstDocumentSeries saleBills;
    GstDocumentSeries creditNotes;
};

class GstReturnHelper {
  public:
    // The summary of the company's sale bills ("SALE") and credit notes ("CREDIT_NOTE") dated
    // from..to. A From later than To selects nothing. Not rounded.
    // RAISES DataError when a statement fails or a stored amount is not a number.
    static Gstr1SummaryResult getSummary(SqliteDatabase& db, const QString& companyId,
                                         const QString& from, const QString& to);
    // getSummary with the item lines and the document series it was made from: one statement
    // for the bills and one for their lines; besides, when needed, one for the party ledgers'
    // GSTINs (bills without a snapshot that decides) and one for the bills that unregistered
    // inter-state notes correct (bound as a list of ids).
    // RAISES as getSummary.
    static Gstr1Period readPeriod(SqliteDatabase& db, const QString& companyId, const QString& from,
                                  const QString& to);

    // The one rule for the GSTIN of a bill's party. `row` is a row of invoice_master as a
    // column map (its "party_snapshot_json" is read), `ledgerGstin` the party ledger's gstin
    // (text, or an invalid/null value for none). A snapshot that is present and not blank
    // decides when it decodes as a JSON object: its "gstin" member as text (empty when missing,
    // null or not a scalar), trimmed, even when that is empty and the ledger has one. Otherwise
    // the ledger's GSTIN, trimmed, or empty. Never raises.
    static QString _partyGstinFromRow(const QVariantMap& row, const QVariant& ledgerGstin);
    // The same rule on the snapshot's UTF-8 text (a null view when the column is NULL), for
    // readers that step a statement.
    static QString partyGstinOf(QByteArrayView snapshotJson, const QString& ledgerGstin);
    // The first half of the rule: the GSTIN as billed when the snapshot decides, nullopt when
    // the ledger's GSTIN does (so that a reader asks for the ledger only then).
    static std::optional<QString> snapshotGstin(QByteArrayView snapshotJson);

    // The limit above which an inter-state bill to an unregistered party is a large (B2CL) one,
    // by the bill's date: Rs 1,00,000 from 1 August 2024, Rs 2,50,000 before. In paise.
    static qint64 b2clLimitPaise(const QString& billDate);
    // Whether a bill to an unregistered party is in B2CL: inter-state, and its grand total
    // above the limit of its date (compared in paise).
    static bool isB2cl(const GstInvoiceRow& bill);

    // A section row: the number of bills and the sums of their values (taxable and invoice
    // value less each bill's nilValue), each times -1 when `negate`; neither indented nor bold.
    static GstSectionRow _aggregate(const QString& label, const std::vector<GstInvoiceRow>& bills,
                                    bool negate = false);
};

}  // namespace orvanta
