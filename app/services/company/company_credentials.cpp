/*
 * Stores and checks a company's password as a salted SHA-256 digest in its `companies` row. save
 * makes a fresh salt and writes it with the digest; verify reads both back, repeats the digest on
 * the given password and compares through sameText. The methods share no state beyond the database
 * passed in. save does not check the old password itself, so a caller replacing one calls verify
 * first.
 */
#include "company_credentials.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>

#include <array>

#include "services/db/sqlite_database.h"

namespace orvanta {

namespace {

// Overwrites a buffer that held password bytes before it is freed.
void wipe(QByteArray& bytes) {
    // The volatile pointer keeps the compiler from dropping writes to a buffer about to be freed.
    // data() detaches a shared QByteArray, so only an unshared buffer is really overwritten.
    volatile char* p = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) p[i] = 0;
}

}  // namespace

QString CompanyCredentials::digest(const QString& password, const QString& salt) {
    QByteArray input = (password + QLatin1Char(':') + salt).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(input, QCryptographicHash::Sha256);
    wipe(input);
    return QString::fromLatin1(hash.toHex());
}

QString CompanyCredentials::newSalt() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

bool CompanyCredentials::sameText(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // The length is no secret (every digest has 64 digits); the contents are compared in full.
    unsigned diff = x.size() == y.size() ? 0u : 1u;
    const qsizetype n = std::min(x.size(), y.size());
    // Differences are gathered with OR and never cleared, with no early exit: "a" against "A"
    // gives 0x61 ^ 0x41 = 0x20, which stays to the end.
    for (qsizetype i = 0; i < n; ++i) diff |= unsigned(quint8(x[i]) ^ quint8(y[i]));
    return diff == 0;
}

std::optional<QString> CompanyCredentials::userName(SqliteDatabase& db, const QString& companyId) {
    SqlStatement row(db, QStringLiteral("SELECT security_user, security_pass_hash FROM companies "
                                        "WHERE id = ? LIMIT 1"));
    row.bind(1, companyId);
    if (!row.step() || row.isNull(1) || row.text(1).isEmpty()) return std::nullopt;
    return row.isNull(0) ? QString() : row.text(0);
}

bool CompanyCredentials::verify(SqliteDatabase& db, const QString& companyId,
                                const QString& password) {
    SqlStatement row(db, QStringLiteral("SELECT security_pass_hash, security_salt FROM companies "
                                        "WHERE id = ? LIMIT 1"));
    row.bind(1, companyId);
    // Without this check a company with no stored password would go on to a comparison; here it is
    // refused whatever was typed.
    if (!row.step() || row.isNull(0) || row.text(0).isEmpty()) return false;
    const QString stored = row.text(0);
    const QString salt = row.isNull(1) ? QString() : row.text(1);
    return sameText(digest(password, salt), stored);
}

bool CompanyCredentials::save(SqliteDatabase& db, const QString& companyId, const QString& user,
                              const QString& password, Saving saving) {
    const QString salt = newSalt();
    QString sql = QStringLiteral(
        "UPDATE companies SET security_user = ?, security_pass_hash = ?, security_salt = ? "
        "WHERE id = ?");
    // The check and the write are one statement, so no other connection's save falls between.
    if (saving == Saving::firstSetUp)
        sql += QStringLiteral(" AND (security_pass_hash IS NULL OR security_pass_hash = '')");
    // The values follow the order of the placeholders, and the first set-up clause adds none, so
    // one list serves both forms. If that clause finds a hash, no row matches and the answer is
    // false.
    return db.execute(sql, {user.trimmed(), digest(password, salt), salt, companyId}) == 1;
}

}  // namespace orvanta
