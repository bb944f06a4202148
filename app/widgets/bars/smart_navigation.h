#pragma once
// The navigation control at the right end of a screen's app bar. It is held open for a later
// use: today it draws nothing and takes no space, and its screen value changes nothing.
#include <QtWidgets/QWidget>

#include "widgets/bars/app_screen.h"

namespace orvanta {

class SmartNavigation final : public QWidget {
    Q_OBJECT
  public:
    explicit SmartNavigation(AppScreen screen, QWidget* parent = nullptr);

    AppScreen screen() const { return screen_; }

    QSize sizeHint() const override { return {0, 0}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

  private:
    AppScreen screen_;
};

}  // namespace orvanta
