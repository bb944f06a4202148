#pragma once
// A UPI id (virtual payment address) such as "name@bank". The id goes as it stands into a
// payment link, so anything beyond letters, digits, ".", "_" and "-" around one "@" (a blank,
// "&", "=", a second "@") is refused rather than escaped.
#include <QtCore/QString>

namespace orvanta {

class UpiId {
  public:
    // Whether the text, without blanks around it, is "<handle>@<provider>" with the handle of
    // letters, digits, ".", "_", "-" and the provider of letters, digits, ".", "-".
    static bool isWellFormed(const QString& text);
};

}  // namespace orvanta
