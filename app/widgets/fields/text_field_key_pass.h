#pragma once
// Lets the shortcut keys of a screen through a text field. Qt's text fields on Linux bind some
// Ctrl keys of their own (Ctrl+D, Ctrl+K, Ctrl+E …) and type the letter of an Alt key; a field
// on Windows does neither. While one of these objects is installed, a key press in a text
// field that a KeyClaimer around the field claims goes straight to that claimer, from where it
// travels up as an unhandled key would (the widgets in between, a scroll area for one, never see
// it). The innermost claimer that claims the key decides: one that serves its keys in the field
// itself (the item grid, through its filter on its cells) keeps the key there. Typing and the
// field's own copy, paste, undo and select-all are never claimed by the claimers of this
// program.
#include <QtCore/QObject>

class QKeyEvent;
class QWidget;

namespace orvanta {

class KeyClaimer {
  public:
    virtual ~KeyClaimer() = default;
    // True when this widget acts on `event` even while a text field inside it has the focus.
    virtual bool claimsKey(const QKeyEvent& event) const = 0;
    // True when the keys this widget claims are served in the focused field itself (by its own
    // event filter on the field), so they stay there; false sends them to this widget.
    virtual bool servesKeysInField() const { return false; }
};

class TextFieldKeyPass final : public QObject {
    Q_OBJECT
  public:
    // Watches the application's key presses while it lives.
    explicit TextFieldKeyPass(QObject* parent = nullptr);
    ~TextFieldKeyPass() override;

    // True for the text-input controls (line edits, text edits, spin boxes, editable combos).
    static bool isTextField(const QWidget* widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace orvanta
