#pragma once
// A test's text literal as a QString, read as UTF-8: s("₹ 1,000.00"), s("नमस्ते").
#include <QtCore/QString>

inline QString s(const char* text) {
    return QString::fromUtf8(text);
}
