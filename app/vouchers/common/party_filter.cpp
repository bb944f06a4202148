/*
 * Lower-cases the typed text and the ledger names, then collects the matching indexes in one pass.
 */
#include "vouchers/common/party_filter.h"

namespace orvanta {

PartyMatches matchParties(const std::vector<QVariantMap>& parties, const QString& typed) {
    PartyMatches r;
    const QString query = typed.trimmed().toLower();
    // Every name contains the empty text, so without this return a blank field would match the
    // whole list.
    if (query.isEmpty()) return r;
    const QString nameKey = QStringLiteral("name_en");
    for (std::size_t i = 0; i < parties.size(); ++i) {
        const QString name = parties[i].value(nameKey).toString().toLower();
        if (name == query) r.exact = true;
        if (name.contains(query)) r.matches.push_back(int(i));
    }
    return r;
}

}  // namespace orvanta
