#pragma once
// What the title bar shows besides its fixed parts: whether the window is maximised, and from
// that the middle caption button's icon.
#include "widgets/icons/line_icon.h"

namespace orvanta {

class DesktopTitleBarState {
  public:
    bool maximized() const { return maximized_; }
    // Returns true when the flag changed (the middle button is then redrawn).
    bool setMaximized(bool maximized) {
        if (maximized == maximized_) return false;
        maximized_ = maximized;
        return true;
    }
    // Two overlapping squares at 15 px while maximised, one square at 18 px otherwise.
    LineIcon middleIcon() const { return maximized_ ? LineIcon::restore : LineIcon::maximise; }
    int middleIconSize() const { return maximized_ ? 15 : 18; }

  private:
    bool maximized_ = false;
};

}  // namespace orvanta
