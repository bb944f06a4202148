#pragma once
// The address of a look-up question: a configured base address with one more path segment.
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace orvanta {

// `base`, "/", the fixed `route` with its trailing "/" (may be empty) and `segment`
// percent-encoded; nothing when the base is empty or not https (http is accepted only to
// 127.0.0.1 and ::1, for tests).
std::optional<QUrl> lookupUrl(const QString& base, const QString& route, const QString& segment);

}  // namespace orvanta
