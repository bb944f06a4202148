#include "host_window.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QVBoxLayout>

#include <iostream>

#include "engine_qt.h"
#include "plugin_registry.h"

namespace orvanta::host {

HostWindow::HostWindow(engine::EngineProject project) : project_(std::move(project)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

HostWindow::~HostWindow() {
    // The view (our child) goes first, then the engine that served it.
    if (content_) {
        QPointer<QWidget> guard(content_);
        delete guard.data();
        content_ = nullptr;
    }
    viewController_.reset();
}

bool HostWindow::open(const QString& title, int x, int y, int width, int height) {
    setWindowTitle(title);
    // Qt applies the screen's scale itself: the geometry stays in logical pixels.
    move(x, y);
    resize(width, height);
    return afterCreate();
}

bool HostWindow::afterCreate() {
    viewController_ = engine::ViewController::create(width(), height(), project_);
    if (!viewController_->engine() || !viewController_->hasView()) {
        std::cerr << "Orvanta: the view could not be created: " << viewController_->failureReason()
                  << std::endl;
        viewController_.reset();
        return false;
    }
    engine::Engine* eng = viewController_->engine();
    registered_ = plugins::registerPlatformPlugins(*eng);
    // The view widget sits behind the registrar of any plug-in; take it from the first one.
    QWidget* view = engine::viewWidget(eng->registrarForPlugin(registered_.front()));
    setContentWindow(view);
    QPointer<HostWindow> self(this);
    eng->setNextFrameCallback([self]() {
        if (self && !self->isVisible()) self->show();
    });
    viewController_->forceRedraw();
    return true;
}

void HostWindow::setContentWindow(QWidget* content) {
    content_ = content;
    content->setParent(this);
    layout()->addWidget(content);
    content->show();
    focusContent();
}

void HostWindow::focusContent() {
    if (!content_) return;
    // The keyboard stays with the view; a field inside it that had the focus keeps it (Qt gives
    // it back itself when the window is activated again).
    QWidget* current = focusWidget();
    if (current && (current == content_ || content_->isAncestorOf(current))) return;
    content_->setFocus(Qt::ActiveWindowFocusReason);
}

void HostWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) focusContent();
    QWidget::changeEvent(event);
}

void HostWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    focusContent();
}

void HostWindow::closeEvent(QCloseEvent* event) {
    // Closing needs no confirmation; the process ends with the window.
    event->accept();
}

}  // namespace orvanta::host
