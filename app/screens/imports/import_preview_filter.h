#pragma once
// Which rows of an import's plan the preview lists: the search (a part of the name, in any
// case) and "Only new" shared by the plan's lists, and per list the rows a kind's own filters
// keep. The names are lower-cased once per plan, so a keystroke only compares.
#include <QtCore/QString>

#include <functional>
#include <vector>

namespace orvanta {

class ImportPreviewFilter {
  public:
    enum class List { accounts, items };

    const QString& search() const { return search_; }
    bool onlyNew() const { return onlyNew_; }
    // Each is true when the value changed (the caller lists the rows again).
    bool setSearch(const QString& text);
    bool setOnlyNew(bool on);
    // A new plan: the search and "Only new" start blank, its names are read afresh.
    void startOver();

    // Lists the rows 0..count-1 of `list` that `keep` lets through and whose name (`name`)
    // holds the search.
    void refilter(List list, int count, const std::function<QString(int)>& name,
                  const std::function<bool(int)>& keep);
    // Nothing listed (no plan).
    void clear();
    // The plan's rows of `list` as listed, in plan order.
    const std::vector<int>& shown(List list) const { return lists_[index(list)].shown; }

  private:
    struct Listed {
        std::vector<QString> keys;  // the names, lower-cased
        std::vector<int> shown;
    };
    static std::size_t index(List list) { return list == List::accounts ? 0 : 1; }

    QString search_;
    bool onlyNew_ = false;
    Listed lists_[2];
};

}  // namespace orvanta
