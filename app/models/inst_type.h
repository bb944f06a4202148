#pragma once
// Payment instrument types of payments, receipts and contras, as stored in `inst_type`.
#include <QtCore/QString>

#include <optional>

namespace orvanta {

class InstType {
  public:
    static constexpr const char* kCheque = "CHQ";
    static constexpr const char* kCash = "CASH";
    static constexpr const char* kDigital = "DIGITAL";

    // The stored text trimmed and in upper case: empty (or none) gives `fallback` unchanged,
    // "CHQ", "CASH" and "DIGITAL" stay, anything else is "DIGITAL".
    static QString normalize(const std::optional<QString>& raw, const QString& fallback);
    // Display text in the current language: "CHQ" cheque, "CASH" cash, any other digital.
    static QString label(const QString& code);
};

}  // namespace orvanta
