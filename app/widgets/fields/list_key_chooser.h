#pragma once
// Lets the list of matches under a text field be chosen with the keys. While the list shows,
// Down and Up in the field move the list's highlight (the focus stays in the field and the
// highlighted row is scrolled into view), and Enter in the field chooses the highlighted row;
// with the focus in the list itself, Enter and Space choose its current row. Choosing is a click
// on the row: the list's itemClicked signal, so the owner has one road for both.
#include <QtCore/QObject>

class QLineEdit;
class QListWidget;

namespace orvanta {

class ListKeyChooser final : public QObject {
  public:
    // Which row Enter in the field takes.
    enum class EnterTakes {
        // The row Down or Up moved to; the list is no Tab stop, the highlight drawn as it moves.
        rowMovedTo,
        // The highlighted row, for a list whose owner highlights its first match as it fills
        // it: Enter takes the match at once, Down and Up move on from it, and Tab still reaches
        // the list.
        highlightedRow,
    };
    // Watches `field` and `list`; owned by `list`.
    static void attach(QLineEdit* field, QListWidget* list,
                       EnterTakes enter = EnterTakes::rowMovedTo);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ListKeyChooser(QLineEdit* field, QListWidget* list, EnterTakes enter);
    // Whether the list's current row is the one the keys go from.
    bool armed() const;
    // Chooses the current row; false when there is none.
    bool choose();

    QLineEdit* field_;
    QListWidget* list_;
    EnterTakes enter_;
    // Whether Down has put the highlight on the list since the field's text last changed (the
    // owner then rebuilds the list, and its first Down starts at the first row).
    bool armed_ = false;
};

}  // namespace orvanta
