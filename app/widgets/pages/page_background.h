#pragma once
// The light page colour behind a screen or its scrolled body.
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

#include "theme/app_colors.h"

namespace orvanta {

inline void fillWithPageBackground(QWidget* widget) {
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, AppColors::color(AppColors::background));
    widget->setPalette(pal);
}

}  // namespace orvanta
