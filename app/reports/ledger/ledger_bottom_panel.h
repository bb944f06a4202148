#pragma once
// A modal panel rising from the foot of a page over a dimmed page: the TDS deductions of a
// grouped statement line and the ledger report's account picker. It takes the keys while
// open; Esc or a click on the dimmed page dismisses it. It closes (and deletes itself) by
// close(); the page behind keeps its state.
#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

namespace orvanta {

class LedgerBottomPanel final : public QWidget {
    Q_OBJECT
  public:
    // Over `page`, at most `heightShare` of its height (the content's own height when less);
    // with `fixedShare` always that share.
    LedgerBottomPanel(QWidget* page, double heightShare, bool fixedShare,
                      const QString& objectName);

    // Where the panel's content goes.
    QVBoxLayout* content() const { return column_; }
    QWidget* panel() const { return panel_; }
    // Runs when the panel is dismissed (Esc, a click outside), not on close().
    void setOnDismiss(std::function<void()> onDismiss) { onDismiss_ = std::move(onDismiss); }
    // Shows it over the page; `focus` takes the keys.
    void open(QWidget* focus);
    // Hides it and deletes it once control returns to the event loop.
    void close();
    void dismiss();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();

    double share_;
    bool fixed_;
    QWidget* panel_;
    QVBoxLayout* column_;
    std::function<void()> onDismiss_;
    bool closing_ = false;
};

}  // namespace orvanta
