#pragma once
// What a bill's party field lists for its text: the party ledgers whose name contains the typed
// text (no case, blanks around it ignored), in the list's order, and whether one of them bears
// exactly that name.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <vector>

namespace orvanta {

struct PartyMatches {
    std::vector<int> matches;  // indexes into the list, in its order; none for an empty text
    bool exact = false;        // some party's name is the text
};

// `parties` are ledger rows; their "name_en" is matched.
PartyMatches matchParties(const std::vector<QVariantMap>& parties, const QString& typed);

}  // namespace orvanta
