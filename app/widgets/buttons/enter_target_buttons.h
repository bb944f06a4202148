#pragma once
// The buttons of a dialog that asks what comes next ("Done", "Add Another" and the like): Enter
// presses the button that has the keys, and that one, and only that one, is drawn as the
// default — filled navy in an amber ring — while the others stand outlined on white. Tab
// moves both the keys and the drawing, so what is seen is what Enter does.
class QDialog;

namespace orvanta {

// Sets up the push buttons `dialog` holds now; call it once they are all added.
void drawEnterTargetButtons(QDialog* dialog);

}  // namespace orvanta
