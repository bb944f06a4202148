/*
 * Turns column values read for the GST returns into texts, GSTINs and numbers, keeping earlier
 * results so repeated values skip the conversion. Texts and snapshots are looked up by their raw
 * UTF-8 bytes, so a repeat builds no QString. The ledgers' GSTINs are loaded in one query on first
 * use. A value that is no number stops the read with a DataError.
 */
#include "gst_read_support.h"

#include <QtCore/QVariant>

#include <bit>
#include <cstring>

#include "language/app_strings.h"
#include "services/db/sqlite_database.h"
#include "services/tax/returns/gst_return_helper.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

// The bytes of a text of at most 8 bytes as one number: with the length, the text itself.
quint64 gstShortBytes(const char* p, size_t n) {
    // The two halves overlap below 8 bytes: "ABCDE" gives ABCD and BCDE, so no byte is lost and
    // none is read past the end.
    if (n >= 4) {
        quint32 lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + n - 4, 4);
        return (static_cast<quint64>(hi) << 32) | lo;
    }
    if (n == 0) return 0;
    const auto byte = [&](size_t i) {
        return static_cast<quint64>(static_cast<unsigned char>(p[i]));
    };
    // One to three bytes: the middle index repeats the first or last byte when n is 1 or 2, so
    // equal results mean equal texts only together with an equal length.
    return byte(0) | (byte(n / 2) << 8) | (byte(n - 1) << 16);
}

}  // namespace

size_t gstTextHash(std::string_view s) {
    constexpr quint64 kMix = 0x9e3779b97f4a7c15ULL;
    quint64 h = s.size() * kMix;
    const char* p = s.data();
    size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = (std::rotl(h, 5) ^ w) * kMix;
    }
    if (n > 0) h = (std::rotl(h, 5) ^ gstShortBytes(p, n)) * kMix;
    // Multiplication carries differences only upwards; folding the high half down lets them reach
    // the low bits too.
    return static_cast<size_t>(h ^ (h >> 32));
}

// The first call for a text decides whether it is kept trimmed; later calls get that same QString
// whatever they pass for trim.
const QString& GstTextPool::of(QByteArrayView utf8, bool trim) {
    const std::string_view key(utf8.data() ? utf8.data() : "", static_cast<size_t>(utf8.size()));
    quint64 bytes = 0;
    size_t slot = 0;
    const bool isShort = key.size() <= 8;
    if (isShort) {
        bytes = gstShortBytes(key.data(), key.size());
        // The top 8 bits pick a slot from 0 to 255.
        slot = static_cast<size_t>(((bytes + key.size()) * 0x9e3779b97f4a7c15ULL) >> 56);
        const Short& s = short_[slot];
        if (s.text && s.bytes == bytes && s.size == utf8.size()) return *s.text;
    } else if (last_ && last_->first == key) {
        return last_->second;
    }
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        const QString text = QString::fromUtf8(utf8);
        it = texts_.emplace(std::string(key), trim ? text.trimmed() : text).first;
    }
    if (isShort) {
        Short& s = short_[slot];
        // The first text to claim a slot keeps it; others falling there go through texts_. Slots
        // and last_ point into texts_, so its entries must not move as it grows.
        if (!s.text) s = {bytes, utf8.size(), &it->second};
    }
    last_ = &*it;
    return it->second;
}

const std::optional<QString>& GstSnapshotGstins::of(QByteArrayView snapshotJson) {
    const std::string_view key(snapshotJson.data() ? snapshotJson.data() : "",
                               static_cast<size_t>(snapshotJson.size()));
    auto it = decided_.find(key);
    // A snapshot that yields no GSTIN is remembered as well, so it is not examined again.
    if (it == decided_.end())
        it = decided_.emplace(std::string(key), GstReturnHelper::snapshotGstin(snapshotJson)).first;
    return it->second;
}

QString GstLedgerGstins::of(QByteArrayView accountCode) {
    if (!gstins_) {
        gstins_.emplace();
        SqlStatement st(db_, QStringLiteral("SELECT account_code, gstin FROM ledgers "
                                            "WHERE company_id = ? AND gstin IS NOT NULL"));
        st.bind(1, companyId_);
        while (st.step()) gstins_->insert(st.text(0), st.text(1).trimmed());
    }
    // A code with no loaded GSTIN gives an empty text.
    return gstins_->value(QString::fromUtf8(accountCode));
}

double gstNumberAt(const SqlStatement& st, int column, int billNoColumn, const char* name) {
    if (const std::optional<double> v = st.number(column)) return *v;
    throw DataError(AppStrings::template_(QStringLiteral("gst_return_not_a_number_template"),
                                          {{QStringLiteral("bill"), st.text(billNoColumn)},
                                           {QStringLiteral("column"), QString::fromLatin1(name)}}));
}

}  // namespace orvanta
