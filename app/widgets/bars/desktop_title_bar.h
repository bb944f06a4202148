#pragma once
// The program's own title bar (the native one is hidden): logo, product name, two taglines, the
// open company's name, and the minimise, maximise/restore and close buttons. Dragging the bar
// moves the window; a double click maximises or restores it.
#include <qcoro/qcorotask.h>
#include <QtCore/QPoint>
#include <QtWidgets/QWidget>

#include "desktop_title_bar_state.h"
#include "utils/observable_text.h"

class QLabel;

namespace orvanta {

class CaptionButton;
class ElidedLabel;

class DesktopTitleBar final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 44;

    explicit DesktopTitleBar(QWidget* parent = nullptr);
    ~DesktopTitleBar() override;

    // The open company's name, for the whole process; empty when none is open. The shell sets
    // it when a company opens or closes; every title bar follows it.
    static ObservableText& company();

    const DesktopTitleBarState& state() const { return state_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void retranslate();
    void showCompany(const QString& name);
    void setMaximized(bool maximized);
    void subscribe();
    static QCoro::Task<> _toggleMaximize();
    static QCoro::Task<> askMaximized(QPointer<DesktopTitleBar> self);

    DesktopTitleBarState state_;
    bool subscribed_ = false;
    bool dragStarted_ = false;
    QPoint pressPos_;
    bool pressed_ = false;
    QLabel* taglineSimple_;
    QLabel* taglineSmart_;
    QWidget* companyDivider_;
    ElidedLabel* companyName_;
    CaptionButton* maximiseButton_;
};

}  // namespace orvanta
