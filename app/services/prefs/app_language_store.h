#pragma once
// The chosen interface language, kept under "app_language" in the preference store.
#include "language/app_language.h"

namespace orvanta {

class AppLanguageStore {
  public:
    static constexpr const char* kPreferenceKey = "app_language";

    // Makes the stored language current: "hi" is Hindi, "pa" Punjabi, anything else (absent,
    // empty, other letter case) English. Writes nothing back.
    // RAISES DataError when the preference store cannot be opened.
    static void load();
    // Makes `language` current at once (listeners hear of a change before anything is stored),
    // then stores its code, even when it was already current.
    // RAISES DataError from the preference store; the interface has switched by then.
    static void set(AppLanguage language);
};

}  // namespace orvanta
