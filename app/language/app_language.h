#pragma once
// The interface languages and their stored codes.
#include <QtCore/QString>

#include <optional>

namespace orvanta {

// In this order; the index selects a text column of the string table.
enum class AppLanguage { english = 0, hindi = 1, punjabi = 2 };

inline constexpr int kAppLanguageCount = 3;

// The stored code by index: "en", "hi" or "pa".
QString appLanguageCode(AppLanguage language);

// The language whose code is exactly `code` ("en", "hi", "pa"); nothing for any other text,
// including other letter cases.
std::optional<AppLanguage> appLanguageFromCode(const QString& code);

}  // namespace orvanta
