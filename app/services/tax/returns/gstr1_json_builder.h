#pragma once
// The GSTR-1 return of a period as the JSON document the GST portal's offline upload takes
// (layout "GST3.2.2"), built from the GSTR-1 summary engine's sections and adjusted item lines.
// Reads only; static and synchronous on the database the caller's unit of work gives it.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "utils/json.h"

namespace orvanta {

class SqliteDatabase;

class Gstr1JsonBuilder {
  public:
    // The document for the company's bills dated from..to (yyyy-mm-dd, both included): "gstin"
    // (as passed), "fp" (the month of `to`), "version", "hash", then "b2b", "b2cl", "b2cs",
    // "nil", "cdnr", "cdnur", "hsn" and "doc_issue", each only when it holds something. Nil-rated
    // lines are in "nil" (sales less notes, one row per kind present) and in "hsn", in no
    // other section.
    // Refuses, before anything is written anywhere, what the portal would refuse: an item line
    // whose HSN code is not 4, 6 or 8 digits, and a bill or note number going into the file
    // ("inum", "nt_num", a series' "from" or "to") longer than 16 characters or holding anything
    // but letters, digits, "/" and "-". Bills with refused codes whose months' GSTR-1 is locked
    // (VoucherLockHelper::isGstr1Locked) cannot be entered again: when every such bill is in a
    // locked month, the refusal names them all and their months, whose returns are corrected
    // on the portal.
    // REQUIRES: `to` is a yyyy-mm-dd date.
    // RAISES DataError naming the code and the bill, or the number, and what to do; or as
    // GstReturnHelper::readPeriod.
    static Json build(SqliteDatabase& db, const QString& companyId, const QString& from,
                      const QString& companyGstin, const QString& to);
    // The file the portal takes: portalJsonText of build() as UTF-8, written as the document
    // is walked (GstJsonText): the document is never held as a tree, and build() is this text
    // parsed. RAISES as build().
    static QByteArray buildAndEncode(SqliteDatabase& db, const QString& companyId,
                                     const QString& from, const QString& companyGstin,
                                     const QString& to);

    // The text of a portal JSON document: two spaces of indent per level, members in their
    // order, reals in their shortest form with at least one decimal (18.0, 1234.5), no final
    // line break. Shared by the GST returns.
    static QString portalJsonText(const Json& document);
    // An amount as the portal files carry it: rounded half away from zero to paise
    // (money::round), and a negative zero as 0.0.
    static double _r2(double value);
    // "fp" of a return ending on `to` (yyyy-mm-dd): its month as two digits, then its year.
    static QString returnPeriod(const QString& to);
};

}  // namespace orvanta
