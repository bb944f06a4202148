#pragma once
// What the control panel's state files share.
#include <QtCore/QDebug>
#include <QtCore/QString>

#include <exception>

#include "language/app_strings.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

inline QString fill(const char* key, const AppStrings::Values& values) {
    return AppStrings::template_(QString::fromLatin1(key), values);
}

inline QString errorText(const std::exception& e) {
    if (const auto* state = dynamic_cast<const StateError*>(&e)) return state->displayText();
    return messageOf(e);
}

inline void debugLine(const QString& text) {
    qDebug().noquote() << text;
}

inline const QString& nameKey() {
    static const QString key = QStringLiteral("active_company_name");
    return key;
}

}  // namespace

}  // namespace orvanta
