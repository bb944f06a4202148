#include "widgets/buttons/enter_target_buttons.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include "theme/app_colors.h"

namespace orvanta {

void drawEnterTargetButtons(QDialog* dialog) {
    // An auto-default button becomes the dialog's default while it has the focus, so Enter
    // presses it; the dialog's own default comes back when the focus leaves the buttons.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) button->setAutoDefault(true);
    const auto css = [](QRgb rgb) { return QColor::fromRgba(rgb).name(); };
    dialog->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2; "
                       "border-radius: 6px; padding: 6px 16px; min-width: 88px; }"
                       "QPushButton:default { background: %1; color: white; font-weight: 600; "
                       "border: 3px solid %3; padding: 4px 14px; }")
            .arg(css(AppColors::navy), css(AppColors::disabledGround),
                 css(AppColors::focusRing)));
}

}  // namespace orvanta
