#pragma once
// What the sale bill's widget files share.
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <memory>

#include "theme/app_theme.h"
#include "vouchers/sale/sale_bill_screen.h"
#include "vouchers/sale/sale_bill_state.h"

namespace orvanta {

namespace {

inline QFrame* card(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setProperty("saleCard", true);
    frame->setStyleSheet(
        QStringLiteral("QFrame[saleCard=\"true\"] { background: white; "
                       "border: 1px solid #dde3ea; border-radius: 8px; }"));
    return frame;
}

inline QLabel* heading(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

inline QLabel* small(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont f = label->font();
    f = scaledFont(f, 0.85);
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: #55606e;"));
    return label;
}

}  // namespace

// The bill region's read-only rule: while active, no control inside takes a click, a key or the
// focus, except the exempt one (and what lies on the way to it). Nothing is greyed.
class RegionGuard final : public QObject {
  public:
    explicit RegionGuard(QObject* parent) : QObject(parent) {}
    bool active = false;
    QPointer<QWidget> exempt;

    bool exempted(QObject* object) const {
        auto* w = qobject_cast<QWidget*>(object);
        return exempt && w && (w == exempt || exempt->isAncestorOf(w));
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!active || exempted(watched)) return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ContextMenu:
                return true;
            case QEvent::Wheel:
                // Scrolling the page stays; a wheel must not turn a choice box.
                return qobject_cast<QComboBox*>(watched) != nullptr;
            default:
                return false;
        }
    }
};

// What the screen's tasks share: they keep it alive after the widget has gone.
struct SaleBillScreen::Core {
    std::shared_ptr<VoucherDialogs> dialogs;
    std::shared_ptr<SaleBillMasters> masters;
    std::unique_ptr<SaleBillScreenState> state;
    RegionGuard* guard = nullptr;
    bool pendingRefresh = false;
};

struct SaleBillScreen::ChargeRowWidgets {
    QWidget* box = nullptr;
    QLabel* accountLabel = nullptr;
    QLineEdit* account = nullptr;
    QListWidget* suggestions = nullptr;
    QLabel* amountLabel = nullptr;
    QLabel* prefix = nullptr;
    QLineEdit* amount = nullptr;
    QPushButton* remove = nullptr;
};

}  // namespace orvanta
