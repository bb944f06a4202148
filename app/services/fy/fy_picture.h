#pragma once
// A picture of a company's books at the cut-over of an oldest-year delete: balances, open bills
// and uncleared bank entries by key, taken before and after the change and compared.
#include <QtCore/QString>

#include <utility>
#include <variant>
#include <vector>

namespace orvanta {

// (reference or key, amount) pairs in a fixed order.
using FyPairList = std::vector<std::pair<QString, double>>;
using FyPictureValue = std::variant<double, FyPairList>;

struct FyPictureEntry {
    QString key;
    FyPictureValue value;
};

// Entries in the order they were taken.
using FyPicture = std::vector<FyPictureEntry>;

}  // namespace orvanta
