#pragma once
// One entry of a flyout menu: a branch that unfolds in place (it has children) or a leaf with an
// action. Nodes are immutable and shared; the flyout tells them apart by identity, so a newly
// built tree shows every branch collapsed again.
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

namespace orvanta {

struct DesktopMenuNode;
using MenuNodePtr = std::shared_ptr<const DesktopMenuNode>;

struct DesktopMenuNode {
    QString labelKey;  // string-table key of the label
    QString label;     // when not empty, shown instead of the key's text
    std::vector<MenuNodePtr> children;
    std::function<void()> onTap;  // leaves only
    bool groupStart = false;      // a separator line above the node
    bool enabled = true;

    bool isBranch() const { return !children.empty(); }
    // `label`, else the key's text in the current language, on one line.
    QString text() const;
};

}  // namespace orvanta
