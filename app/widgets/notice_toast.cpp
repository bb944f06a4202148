#include "notice_toast.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace orvanta {

void showNoticeToast(QWidget* anchor, const QString& text, bool success) {
    if (!anchor) return;
    QWidget* window = anchor->window();
    auto* label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("noticeToast"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFocusPolicy(Qt::NoFocus);
    label->setStyleSheet(QStringLiteral("background: %1; color: white; padding: 10px 18px; "
                                        "border-radius: 6px; font-weight: 600;")
                             .arg(success ? QStringLiteral("#16A34A") : QStringLiteral("#DC2626")));
    label->adjustSize();
    label->move((window->width() - label->width()) / 2, window->height() - label->height() - 24);
    label->show();
    label->raise();
    QTimer::singleShot(4000, label, &QObject::deleteLater);
}

}  // namespace orvanta
