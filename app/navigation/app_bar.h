#pragma once
// The app bar of the theme that screens put at their top: navy, 60 px high, the title centred
// in white, a leading element at the left and the screen's SmartNavigation at the right end.
// The leading back arrow closes the page (its navigator may refuse, as with Esc); it is not
// drawn while the bar is inside a container marked with the property "hidesBackArrow" (the
// home shell's content area, whose pages are left through the shell).
#include <QtWidgets/QFrame>

#include <functional>

#include "widgets/bars/app_screen.h"

class QLabel;
class QToolButton;

namespace orvanta {

class SmartNavigation;

class AppBar final : public QFrame {
    Q_OBJECT
  public:
    enum class Leading { backArrow, logo, none };

    // `titleKey` is looked up in the string table on every language change; `onBack` replaces
    // closing the page when given.
    AppBar(QString titleKey, AppScreen screen, Leading leading = Leading::backArrow,
           QWidget* parent = nullptr);

    QString title() const;
    void setTitleKey(const QString& titleKey);
    void setOnBack(std::function<void()> onBack) { onBack_ = std::move(onBack); }
    // Whether the back arrow is drawn where the bar is now.
    bool backArrowShown() const;
    SmartNavigation* smartNavigation() const { return navigation_; }
    // Puts `widget` (a screen's own action) at the right, before the SmartNavigation. Takes
    // ownership.
    void addTrailing(QWidget* widget);

    // Whether `widget` lies in a container whose pages draw no back arrow.
    static bool hidesBackArrow(const QWidget* widget);

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void goBack();
    void retranslate();
    void placeLeading();

    QString titleKey_;
    Leading leading_;
    std::function<void()> onBack_;
    QToolButton* back_ = nullptr;
    QLabel* logo_ = nullptr;
    QWidget* leadingBox_;
    QLabel* title_;
    SmartNavigation* navigation_;
};

}  // namespace orvanta
