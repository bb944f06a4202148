/*
 * Reads stored texts, GSTINs and numbers for the GST returns, doing the costly part of each lookup
 * once. Texts and snapshot GSTINs are kept under their raw UTF-8 bytes, ledger GSTINs under the
 * account code. A number that cannot be read ends the return with a DataError.
 */
#include "gst_read_support.h"

#include <QtCore/QVariant>

#include <cstring>

#include "language/app_strings.h"
#include "services/data_error.h"
#include "services/db/sqlite_database.h"
#include "services/tax/gst_return_helper.h"

namespace orvanta {

// Tries the last text, then the short ones, then the map. The key is the untrimmed text, so `trim`
// counts only when a text is first met.
const QString& GstTextPool::of(QByteArrayView utf8, bool trim) {
    const std::string_view key(utf8.data() ? utf8.data() : "", static_cast<size_t>(utf8.size()));
    if (last_ && last_->first == key) return last_->second;
    constexpr size_t kShortTexts = 32;
    quint64 bytes = 0;
    const bool isShort = key.size() <= sizeof bytes;
    if (isShort) {
        std::memcpy(&bytes, key.data(), key.size());
        // The unused bytes are zero, so the size must match too: "18" and "18" followed by a zero
        // byte give equal `bytes`.
        for (const Short& s : short_)
            if (s.bytes == bytes && s.size == utf8.size()) return *s.text;
    }
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        const QString text = QString::fromUtf8(utf8);
        it = texts_.emplace(std::string(key), trim ? text.trimmed() : text).first;
        if (isShort && short_.size() < kShortTexts) short_.push_back({bytes, utf8.size(), &it->second});
    }
    // This points into texts_, as short_ does, so entries must stay where they are.
    last_ = &*it;
    return it->second;
}

const std::optional<QString>& GstSnapshotGstins::of(QByteArrayView snapshotJson) {
    const std::string_view key(snapshotJson.data() ? snapshotJson.data() : "",
                               static_cast<size_t>(snapshotJson.size()));
    auto it = decided_.find(key);
    if (it == decided_.end())
        it = decided_.emplace(std::string(key), GstReturnHelper::snapshotGstin(snapshotJson)).first;
    return it->second;
}

QString GstLedgerGstins::of(QByteArrayView accountCode) {
    // The company's ledgers are read whole on the first call; later changes to them are not seen.
    if (!gstins_) {
        gstins_.emplace();
        SqlStatement st(db_, QStringLiteral("SELECT account_code, gstin FROM ledgers "
                                            "WHERE company_id = ? AND gstin IS NOT NULL"));
        st.bind(1, companyId_);
        while (st.step()) gstins_->insert(st.text(0), st.text(1).trimmed());
    }
    // An account without a GSTIN gives an empty text.
    return gstins_->value(QString::fromUtf8(accountCode));
}

double gstNumberAt(const SqlStatement& st, int column, int billNoColumn, const char* name) {
    if (const std::optional<double> v = st.number(column)) return *v;
    throw DataError(AppStrings::template_(QStringLiteral("gst_return_not_a_number_template"),
                                          {{QStringLiteral("bill"), st.text(billNoColumn)},
                                           {QStringLiteral("column"), QString::fromLatin1(name)}}));
}

}  // namespace orvanta
