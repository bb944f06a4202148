/*
 * Lets the entry decision start once and treats an absent terms flag like false, so the terms
 * show.
 */
#include "screens/shell/desktop_entry_gate_state.h"

namespace orvanta {

bool DesktopEntryGateState::beginDecision() {
    if (started_) return false;
    started_ = true;
    return true;
}

EntryScreen DesktopEntryGateState::screenFor(std::optional<bool> termsAccepted) {
    return termsAccepted.value_or(false) ? EntryScreen::homeShell : EntryScreen::terms;
}

}  // namespace orvanta
