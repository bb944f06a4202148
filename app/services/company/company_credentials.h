#pragma once
// A company's user name and password, kept in three columns of its own `companies` row:
// `security_user` (trimmed), `security_pass_hash` (64 lower-case hex digits of SHA-256 over the
// UTF-8 of password + ":" + salt) and `security_salt` (16 random bytes in URL-safe Base64 with
// padding, new at every save). Existing databases, backups and restores carry this format, so it
// stays as it is. The password itself is never stored nor written to the debug output.
//
// Security is set exactly when the row exists and its hash is neither NULL nor empty.
#include <QtCore/QString>

#include <optional>

namespace orvanta {

class SqliteDatabase;

class CompanyCredentials {
  public:
    // Lower-case hex SHA-256 of the UTF-8 of `password` + ":" + `salt`. The password is hashed
    // exactly as typed, blanks included; the salt enters as its text.
    static QString digest(const QString& password, const QString& salt);
    // 16 bytes of the system's secure random source in URL-safe Base64 with "=" padding: 24
    // characters ending "==".
    static QString newSalt();
    // Whether two texts are the same, in a time that does not depend on where they differ.
    // Case-sensitive: an upper-case hash never equals the lower-case digest.
    static bool sameText(const QString& a, const QString& b);

    // The user name when security is set (empty text for a NULL user), nothing when it is not.
    // RAISES DataError.
    static std::optional<QString> userName(SqliteDatabase& db, const QString& companyId);
    // Whether `password` with the stored salt (a NULL salt is the empty text) gives the stored
    // hash; false when security is not set. RAISES DataError.
    static bool verify(SqliteDatabase& db, const QString& companyId, const QString& password);
    // How a save stands to a password that is already stored.
    enum class Saving {
        // Stores only while the company has no password: when two windows both found none, the
        // one that saves second stores nothing and keeps the first one's password.
        firstSetUp,
        // Replaces the stored password, once its holder has given it.
        replacement,
    };
    // Stores the trimmed user, a new salt and the password's digest in one UPDATE of the row.
    // Opens no transaction and logs no sync row. Returns whether a row changed: false when the
    // company has no `companies` row, or for a first set-up when a password is set (nothing is
    // stored then). RAISES DataError.
    static bool save(SqliteDatabase& db, const QString& companyId, const QString& user,
                     const QString& password, Saving saving);
};

}  // namespace orvanta
