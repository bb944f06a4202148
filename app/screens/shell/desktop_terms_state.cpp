/*
 * Guards the tick and the saving flag: once beginSave succeeds, accepted_ can no longer change, so
 * the acceptance being stored cannot be unticked.
 */
#include "screens/shell/desktop_terms_state.h"

namespace orvanta {

void DesktopTermsState::setAccepted(std::optional<bool> value) {
    if (saving_) return;
    accepted_ = value.value_or(false);
}

void DesktopTermsState::toggleAccepted() {
    if (saving_) return;
    accepted_ = !accepted_;
}

bool DesktopTermsState::beginSave() {
    // A repeated press fails here, because saving_ makes nextEnabled false.
    if (!nextEnabled()) return false;
    saving_ = true;
    return true;
}

const TermsText& DesktopTermsState::textFor(AppLanguage language) {
    return language == AppLanguage::hindi ? DesktopTermsTexts::hindi()
                                          : DesktopTermsTexts::english();
}

}  // namespace orvanta
