#include "navigation/read_again_on_save.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

#include "navigation/navigator_stack.h"

namespace orvanta {

void ReadAgainOnSave::attach(QWidget* page, std::function<void()> readAgain) {
    new ReadAgainOnSave(page, std::move(readAgain));
}

ReadAgainOnSave::ReadAgainOnSave(QWidget* page, std::function<void()> readAgain)
    : QObject(page), page_(page), readAgain_(std::move(readAgain)) {
    page->installEventFilter(this);
}

bool ReadAgainOnSave::eventFilter(QObject* watched, QEvent* event) {
    if (watched == page_ && event->type() == QEvent::Show) watch();
    return false;
}

void ReadAgainOnSave::watch() {
    NavigatorStack* nav = NavigatorStack::of(page_);
    if (!nav || nav == nav_) return;
    if (nav_) disconnect(nav_, nullptr, this, nullptr);
    nav_ = nav;
    connect(nav, &NavigatorStack::popped, this, [this](QWidget* gone, const QVariant& result) {
        // Only the top page leaves the stack: one that is not this page, with this page still
        // on the stack, was above it.
        if (gone == page_ || !result.toBool() || !nav_ || nav_->indexOf(page_) < 0) return;
        readAgain_();
    });
}

}  // namespace orvanta
