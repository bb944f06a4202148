#pragma once
// The entry gate's one decision: which first screen the root navigator shows.
#include <QtCore/QString>

#include <optional>

namespace orvanta {

enum class EntryScreen { none, terms, homeShell };

class DesktopEntryGateState {
  public:
    // Preference set once the user has accepted the terms.
    static constexpr const char* kTermsAcceptedKey = "desktop_terms_accepted";

    EntryScreen chosenScreen() const { return chosen_; }
    // True the first time only: the decision is started once for the life of the gate.
    bool beginDecision();
    // The screen for a stored terms flag: the shell only when it is true.
    static EntryScreen screenFor(std::optional<bool> termsAccepted);
    void choose(EntryScreen screen) { chosen_ = screen; }

  private:
    bool started_ = false;
    EntryScreen chosen_ = EntryScreen::none;
};

}  // namespace orvanta
