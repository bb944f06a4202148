/*
 * Keeps the data behind the bill series list and its edit form, between the widgets and
 * BillSeriesStore. The list state reads the series and the company's name from preferences; from
 * these it makes new ids and the names a form must refuse. The form state works on a copy: text
 * goes into a map by key, while logo, job worker and numbering choices have their own members.
 * Nothing reaches the store until save has checked the input and built a new series from them.
 * Whether a series is already used is asked of the books through a replaceable check.
 */
#include "screens/company/bill_series_state.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include "services/db/company_books.h"
#include "services/prefs/preference_store.h"
#include "services/vouchers/bills/bill_series_store.h"

namespace orvanta {

namespace {

// Company values are stored under the id plus a suffix, so id "c1" with "_name" reads "c1_name". A
// missing value becomes an empty string.
QString pref(const PreferenceStore& prefs, const QString& companyId, const char* suffix) {
    return prefs.getString(companyId + QString::fromLatin1(suffix)).value_or(QString());
}

// A GST invoice number is at most 16 characters.
constexpr int kMaxBillNumberLength = 16;

}  // namespace

void BillSeriesListState::load() {
    const PreferenceStore& prefs = sources_.prefs();
    list_ = BillSeriesStore::loadAll(prefs, companyId_);
    companyName_ = pref(prefs, companyId_, "_name");
    loading_ = false;
}

// Needs load first: the new id is worked out from the list held here, and an unread list would
// hide the ids already taken.
BillSeries BillSeriesListState::newSeries() const {
    return BillSeriesStore::prefilled(sources_.prefs(), companyId_, BillSeriesStore::newId(list_));
}

// The company's own name is always among them, so no series can take it.
QStringList BillSeriesListState::reservedNamesFor(const QString& seriesId) const {
    QStringList names{companyName_};
    for (const auto& s : list_)
        if (s.id != seriesId) names << s.name;
    return names;
}

// The order must match the values array in the constructor below, which pairs the two by index:
// entry 4 is "pincode" here and s_.pincode there. A key added to one needs its value in the same
// place in the other.
const QStringList& BillSeriesFormState::fieldKeys() {
    static const QStringList keys{
        QStringLiteral("name"),     QStringLiteral("street"),    QStringLiteral("area"),
        QStringLiteral("district"), QStringLiteral("pincode"),   QStringLiteral("mobile"),
        QStringLiteral("email"),    QStringLiteral("bankName"),  QStringLiteral("accountNo"),
        QStringLiteral("ifsc"),     QStringLiteral("branch"),    QStringLiteral("terms"),
        QStringLiteral("prefix"),   QStringLiteral("nextNumber")};
    return keys;
}

BillSeriesFormState::BillSeriesFormState(ItemBillSources sources, QString companyId,
                                         BillSeries series, bool isNew, QStringList reservedNames)
    : sources_(std::move(sources)),
      companyId_(std::move(companyId)),
      s_(std::move(series)),
      isNew_(isNew),
      reserved_(std::move(reservedNames)),
      jobWorker_(s_.isJobWorker),
      ownNumbering_(s_.ownNumbering),
      logoPath_(s_.logoPath) {
    const QString values[] = {s_.name,      s_.street,
                              s_.area,      s_.district,
                              s_.pincode,   s_.mobile,
                              s_.email,     s_.bankName,
                              s_.accountNo, s_.ifsc,
                              s_.branch,    s_.terms,
                              s_.prefix,    QString::number(s_.nextNumber)};
    for (int i = 0; i < fieldKeys().size(); ++i) fields_.insert(fieldKeys()[i], values[i]);
}

void BillSeriesFormState::setField(const QString& key, const QString& text) {
    // Unknown keys are dropped, so the map keeps exactly the keys of fieldKeys.
    if (fields_.contains(key)) fields_[key] = text;
}

void BillSeriesFormState::pickLogo(const QString& path) {
    if (!path.isEmpty()) logoPath_ = path;
}

// The check holds a reference to db, so the database must outlive it.
BillSeriesFormState::UsedCheck BillSeriesFormState::usedIn(SqliteDatabase& db) {
    return [&db](const QString& companyId, const QString& seriesId) {
        return BillSeriesStore::isUsed(db, companyId, seriesId);
    };
}

void BillSeriesFormState::loadCompany(const UsedCheck& isUsed) {
    if (!isNew_) {
        try {
            // An empty check counts as used, on the same cautious side as a failed one. A new
            // series skips the question altogether.
            used_ = !isUsed || isUsed(companyId_, s_.id);
        } catch (const std::exception& e) {
            // Not knowing must not offer a delete: the id would be handed out again.
            qDebug().noquote() << "bill series used check error:" << e.what();
            used_ = true;
        }
    }
    const PreferenceStore& prefs = sources_.prefs();
    legalName_ = pref(prefs, companyId_, "_name");
    gstin_ = pref(prefs, companyId_, "_gstin");
    state_ = pref(prefs, companyId_, "_state");
}

void BillSeriesFormState::loadCompany() {
    UsedCheck check;
    // A new series has no bills to look for, so its form opens without touching the database.
    if (!isNew_) {
        CompanyBooks* const books = sources_.books;
        check = [books](const QString& companyId, const QString& seriesId) -> bool {
            // A database that cannot be had raises: the check then fails closed.
            const std::shared_ptr<SqliteDatabase> db = books->database();
            return BillSeriesStore::isUsed(*db, companyId, seriesId);
        };
    }
    loadCompany(check);
}

BillSeriesFormState::Result BillSeriesFormState::save() {
    const QString name = field(QStringLiteral("name")).trimmed();
    if (name.isEmpty()) return {false, QStringLiteral("bser_err_name"), {}};
    // Names are compared without case or outer spaces: "City Shop " blocks "city shop".
    for (const QString& taken : reserved_)
        if (taken.trimmed().toLower() == name.toLower())
            return {false, QStringLiteral("bser_err_name_taken"), {}};
    // Eighteen digits always fit in a qint64, so toLongLong cannot overflow. Other text, the empty
    // one included, counts as 0, which own numbering refuses.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    const QString numberText = field(QStringLiteral("nextNumber")).trimmed();
    const qint64 next = digits.match(numberText).hasMatch() ? numberText.toLongLong() : 0;
    const QString prefix = field(QStringLiteral("prefix")).trimmed();
    if (ownNumbering_) {
        if (prefix.isEmpty() || next < 1) return {false, QStringLiteral("bser_err_number"), {}};
        // Measured on the parsed number, so "007" counts as one digit. A ten-character prefix fits
        // with 123456, 16 in all, but not with 1234567.
        if (QString(prefix + QString::number(next)).size() > kMaxBillNumberLength)
            return {false, QStringLiteral("bser_err_length"), {}};
    }

    // Starting from the stored series keeps its id and whatever the form does not edit.
    BillSeries out = s_;
    out.name = name;
    const auto trimmed = [&](const char* key) { return field(QString::fromLatin1(key)).trimmed(); };
    out.street = trimmed("street");
    out.area = trimmed("area");
    out.district = trimmed("district");
    out.pincode = trimmed("pincode");
    out.mobile = trimmed("mobile");
    out.email = trimmed("email");
    out.bankName = trimmed("bankName");
    out.accountNo = trimmed("accountNo");
    out.ifsc = trimmed("ifsc").toUpper();
    out.branch = trimmed("branch");
    out.terms = trimmed("terms");
    out.isJobWorker = jobWorker_;
    out.ownNumbering = ownNumbering_;
    out.prefix = prefix;
    // With shared numbering the field may be empty or 0; 1 is stored then, so the series never
    // holds a next number below 1.
    out.nextNumber = next > 0 ? next : 1;
    out.logoPath =
        logoPath_.isEmpty() ? QString() : BillSeriesStore::adoptLogo(companyId_, out.id, logoPath_);
    try {
        BillSeriesStore::save(sources_.prefs(), companyId_, out);
    } catch (const std::exception& e) {
        return {false, QStringLiteral("bser_save_failed"), QString::fromUtf8(e.what())};
    }
    // Taken over only after the store has succeeded, so a failed save leaves the former series and
    // isNew_ as they were and can be tried again.
    s_ = out;
    isNew_ = false;
    return {true, {}, {}};
}

BillSeriesFormState::Result BillSeriesFormState::remove() {
    // Checked here as well as in the form, so a call that bypasses the button is refused too.
    if (!canDelete()) return {false, QStringLiteral("bser_used_note"), {}};
    try {
        BillSeriesStore::delete_(sources_.prefs(), companyId_, s_.id);
    } catch (const std::exception& e) {
        return {false, QStringLiteral("bser_save_failed"), QString::fromUtf8(e.what())};
    }
    return {true, {}, {}};
}

}  // namespace orvanta
