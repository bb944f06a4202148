/*
 * Holds the search text and the onlyNew flag, and builds the row numbers to show for each list.
 * The setters leave those rows as they were until refilter runs, and onlyNew takes effect only
 * through the caller's `keep`.
 */
#include "screens/imports/import_preview_filter.h"

namespace orvanta {

bool ImportPreviewFilter::setSearch(const QString& text) {
    if (search_ == text) return false;
    search_ = text;
    return true;
}

bool ImportPreviewFilter::setOnlyNew(bool on) {
    if (onlyNew_ == on) return false;
    onlyNew_ = on;
    return true;
}

void ImportPreviewFilter::startOver() {
    search_.clear();
    onlyNew_ = false;
    for (Listed& l : lists_) l.keys.clear();
}

void ImportPreviewFilter::clear() {
    for (Listed& l : lists_) l.shown.clear();
}

void ImportPreviewFilter::refilter(List list, int count, const std::function<QString(int)>& name,
                                   const std::function<bool(int)>& keep) {
    Listed& l = lists_[index(list)];
    // Only a different count rebuilds the keys here, so a new plan with equally many rows needs
    // startOver first.
    if (l.keys.size() != std::size_t(count)) {
        l.keys.clear();
        l.keys.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) l.keys.push_back(name(i).toLower());
    }
    const QString needle = search_.toLower();
    l.shown.clear();
    l.shown.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        if (keep(i) && (needle.isEmpty() || l.keys[std::size_t(i)].contains(needle)))
            l.shown.push_back(i);
}

}  // namespace orvanta
