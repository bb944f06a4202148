#pragma once
// Whether a received copy of a master-data file may replace the one in use: the very reader of
// that file must take it whole.
#include <QtCore/QString>

#include <optional>

namespace orvanta {

class MasterDataCheck {
  public:
    // Why `content` received for the file `name` cannot be used, or nullopt when it can: a CSV
    // must start with the header line of `shipped` (the shipped text; blanks around it aside), and
    // the file's own reader must read it without refusing a row and find at least one row (one
    // quote for the screen saver's file). A name of none of the eight files is refused.
    static std::optional<QString> problem(const QString& name, const QString& content,
                                          const QString& shipped);
};

}  // namespace orvanta
