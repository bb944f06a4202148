/*
 * Works out the tax identifiers a bill shows and builds the JSON kept in its company snapshot. The
 * short load fetches the shared database and preferences and passes them to the long one, which
 * decodes the bill's two stored snapshots and fills the gaps from live data.
 * BillLetterhead::snapshot places the resulting company identifiers among the letterhead's own
 * fields, and compactText turns a JSON object into text. A stored snapshot that cannot be decoded
 * counts as one without keys, so it leads to the fallbacks and not to an error.
 */
#include "voucher_tax_id_snapshot.h"

#include "services/db/database_helper.h"
#include "services/db/kept_statements.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"
#include "utils/outside_json.h"

namespace orvanta {

namespace {
// A present, non-null member as text (a number as its JSON text).
std::optional<QString> memberText(const Json& snapshot, const char* key) {
    const auto it = snapshot.find(key);
    if (it == snapshot.end() || it->is_null()) return std::nullopt;
    // A string is taken as it is, because dump() would put quotes around it; the number 1234 gives
    // "1234" either way.
    const std::string s = it->is_string() ? it->get<std::string>() : it->dump();
    return QString::fromStdString(s);
}

QString preferenceText(const PreferenceStore& prefs, const QString& key) {
    const QVariant v = prefs.get(key);
    return v.isValid() ? v.toString() : QString();
}
}  // namespace

Json VoucherTaxIdSnapshot::_decode(const QVariant& stored) {
    if (stored.typeId() != QMetaType::QString) return Json::object();
    const QByteArray text = stored.toString().toUtf8();
    if (text.isEmpty()) return Json::object();
    // The view points into `text`, which therefore has to outlive the parse. Malformed input shows
    // up as a discarded value, tested below.
    Json decoded = OutsideJson::parseOrDiscarded(
        std::string_view(text.constData(), std::size_t(text.size())), OutsideJson::kMaxStoredBytes);
    // Valid JSON of another shape, such as [1] or "x", is dropped too, so callers can look up
    // members by key without checking the type.
    if (decoded.is_discarded() || !decoded.is_object()) return Json::object();
    return decoded;
}

VoucherTaxIdSnapshot VoucherTaxIdSnapshot::load(const QString& companyId,
                                                std::optional<qint64> invoiceId,
                                                const QString& partyCode) {
    // The local shared_ptr keeps the database alive for the whole call, since the other load only
    // borrows a reference.
    const std::shared_ptr<SqliteDatabase> db = DatabaseHelper::instance().database();
    return load(*db, PreferenceStore::instance(), companyId, invoiceId, partyCode);
}

VoucherTaxIdSnapshot VoucherTaxIdSnapshot::load(SqliteDatabase& db, const PreferenceStore& prefs,
                                                const QString& companyId,
                                                std::optional<qint64> invoiceId,
                                                const QString& partyCode) {
    // Both start as empty objects, so a new bill, an id without a row and an undecodable snapshot
    // all take the same fallback path below.
    Json company = Json::object();
    Json party = Json::object();
    if (invoiceId) {
        const auto rows =
            db.query(QStringLiteral("SELECT company_snapshot_json, party_snapshot_json "
                                    "FROM invoice_master WHERE id = ? LIMIT 1"),
                     {QVariant::fromValue(*invoiceId)});
        if (!rows.empty()) {
            company = _decode(rows.front().value(QStringLiteral("company_snapshot_json")));
            party = _decode(rows.front().value(QStringLiteral("party_snapshot_json")));
        }
    }

    QString ledgerPan;
    // contains() is true for a key holding null, while memberText treats null as absent. So
    // {"pan": null} skips the ledger query and ends as an empty party PAN, whereas a null company
    // "pan" still falls back to the preference.
    if (!party.contains("pan") && !partyCode.isEmpty()) {
        const auto pan =
            KeptStatements::scalar(db,
                                   QStringLiteral("SELECT pan_no FROM ledgers WHERE company_id = ? "
                                                  "AND account_code = ? LIMIT 1"),
                                   {companyId, partyCode});
        if (pan && pan->isValid()) ledgerPan = pan->toString();
    }

    VoucherTaxIdSnapshot ids;
    // value_or evaluates its argument first, so the preference is read even when the snapshot's
    // value is the one used.
    ids.companyPan = memberText(company, "pan")
                         .value_or(preferenceText(prefs, companyId + QStringLiteral("_pan")));
    ids.companyTan = memberText(company, "tan")
                         .value_or(preferenceText(prefs, companyId + QStringLiteral("_tan")));
    ids.partyPan = memberText(party, "pan").value_or(ledgerPan);
    return ids;
}

Json BillLetterhead::snapshot(const VoucherTaxIdSnapshot& ids, const Json& ownKeys) const {
    const auto text = [](const QString& value) { return Json(value.toStdString()); };
    Json o = Json::object();
    o["name"] = text(name);
    // The fields below are assigned after this loop, so an own key with one of their names loses
    // its value to them; an own "name" replaces the letterhead's.
    for (const auto& [key, value] : ownKeys.items()) o[key] = value;
    o["address"] = text(address);
    o["gstin"] = text(gstin);
    o["pan"] = text(ids.companyPan);
    o["tan"] = text(ids.companyTan);
    o["msme"] = text(msme);
    o["phone"] = text(phone);
    o["email"] = text(email);
    // A missing logo path is written as null, so the key is present either way.
    o["logoPath"] = logoPath ? text(*logoPath) : Json(nullptr);
    o["upiId"] = text(upiId);
    // Starting from an object keeps empty bank details as {} and not null; the array below does
    // the same for the terms with []. If a bank key occurs twice, the later pair wins.
    Json bank = Json::object();
    for (const auto& [key, value] : bankDetails) bank[key.toStdString()] = text(value);
    o["bankDetails"] = bank;
    Json terms = Json::array();
    for (const QString& line : termsAndConditions) terms.push_back(text(line));
    o["termsAndConditions"] = terms;
    return o;
}

QString BillLetterhead::compactText(const Json& object) {
    // Indent -1 gives a single line, and false leaves non-ASCII characters unescaped. With
    // `replace`, invalid UTF-8 becomes the replacement character, where the default handler would
    // throw.
    return QString::fromStdString(object.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString BillLetterhead::joinAddress(const QString& street, const QString& area,
                               const QString& district, const QString& state,
                               const QString& pincode) {
    // Area "A", district "B", state "C" and PIN "1" give "A, B, C-1"; with the area blank the line
    // is "B, C-1".
    QStringList parts;
    if (!area.trimmed().isEmpty()) parts << area.trimmed();
    const QString d = district.trimmed();
    // "Model Town, Ludhiana" already names its district.
    if (!d.isEmpty() && !area.trimmed().contains(d, Qt::CaseInsensitive)) parts << d;
    if (!state.trimmed().isEmpty()) parts << state.trimmed();
    QString second = parts.join(QStringLiteral(", "));
    const QString p = pincode.trimmed();
    // The dash only joins the PIN to text before it; with no area, district or state the PIN
    // stands alone on the line.
    if (!p.isEmpty()) second = second.isEmpty() ? p : second + QLatin1Char('-') + p;
    QStringList lines;
    if (!street.trimmed().isEmpty()) lines << street.trimmed();
    if (!second.isEmpty()) lines << second;
    return lines.join(QLatin1Char('\n'));
}

}  // namespace orvanta
