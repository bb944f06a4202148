#pragma once
// Everything the terms screen shows and decides: the tick box, the saving flag, which text.
#include <optional>

#include "language/app_language.h"
#include "screens/shell/desktop_terms_texts.h"

namespace orvanta {

class DesktopTermsState {
  public:
    bool accepted() const { return accepted_; }
    bool saving() const { return saving_; }

    // The tick box: its new value, no value counting as false. Ignored while saving.
    void setAccepted(std::optional<bool> value);
    // A click on the tick box's label. Ignored while saving.
    void toggleAccepted();

    bool nextEnabled() const { return accepted_ && !saving_; }
    bool tickBoxEnabled() const { return !saving_; }

    // A press on Next: starts saving and returns true, or returns false and changes nothing
    // when Next is disabled (not ticked, or already saving). Saving is never turned off again:
    // the screen is replaced.
    bool beginSave();

    // The Hindi text for Hindi, the English text for English and Punjabi.
    static const TermsText& textFor(AppLanguage language);

  private:
    bool accepted_ = false;
    bool saving_ = false;
};

}  // namespace orvanta
