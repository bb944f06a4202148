#pragma once
// The texts of the closed-years changes dialog, apart from widgets.
#include <QtCore/QString>

#include <optional>

#include "services/fy/fy_change_report.h"

namespace orvanta {

class ClosedYearChangesTexts {
  public:
    // The magnitude with two decimals, no sign and no Dr/Cr (-1250.5 gives "1250.50", -0.0 and
    // 0.004 give "0.00").
    static QString amount(double value);
    // "0.00" below half a paisa, else amount() with " Dr" (positive) or " Cr" (negative).
    static QString balance(double value);
    // A stored yyyy-mm-dd as dd-mm-yyyy; anything without three hyphen-separated parts as stored.
    static QString date(const QString& stored);
    // "SALE RETURN 12 — Ravi": the type (the two notes by their return names), the number, and the
    // party when there is one.
    static QString description(const QString& voucherType, const QString& voucherNo,
                               const QString& party);
    // Old " → " new when both are known and differ by half a paisa or more; otherwise the new
    // amount, else the old one, else 0.
    static QString voucherAmount(std::optional<double> oldAmount, std::optional<double> newAmount);
    // The string-table text of the kind ("ADDED" → "fychg_added").
    static QString kind(const QString& kind);
    // Green for added and restored, orange for changed, red for deleted and cancelled (ARGB).
    static unsigned kindColor(const QString& kind);
    // "Net Profit (2024-25): 1200.00" or "Net Loss (2024-25): 300.00".
    static QString netResult(int fyStartYear, double netProfitLoss);
    // "Changes in F.Y. 2024-25".
    static QString title(int fyStartYear);
};

}  // namespace orvanta
