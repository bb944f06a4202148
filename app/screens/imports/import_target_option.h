#pragma once
// An entry an import row can be aimed at: a group or ledger code and its English name.
#include <QtCore/QString>

namespace orvanta {

struct ImportTargetOption {
    QString code;
    QString name;
};

}  // namespace orvanta
