#pragma once
// The program's theme (palette, font and style sheet) installed for one test, as the program
// installs it at start-up, and taken off again at the end of the scope.
#include <QtGui/QFont>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

#include "theme/app_theme.h"

namespace orvanta::test {

class AppThemeScope {
  public:
    AppThemeScope() : palette_(QApplication::palette()), font_(QApplication::font()) {
        AppTheme::light().install();
    }
    ~AppThemeScope() {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(palette_);
        QApplication::setFont(font_);
    }
    AppThemeScope(const AppThemeScope&) = delete;
    AppThemeScope& operator=(const AppThemeScope&) = delete;

  private:
    QPalette palette_;
    QFont font_;
};

}  // namespace orvanta::test
