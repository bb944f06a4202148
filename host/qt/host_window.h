#pragma once
#include <QtWidgets/QWidget>

#include <memory>

#include "orvanta/engine.h"

namespace orvanta::host {

// The host's one top-level window on Qt: it starts the engine with the application, registers
// the plug-ins, makes the engine's view its content and shows itself on the engine's first frame.
class HostWindow final : public QWidget {
public:
    explicit HostWindow(engine::EngineProject project);
    ~HostWindow() override;

    // Creates the engine and its view at the given logical geometry. False when the engine or its
    // view cannot be created; the window then stays hidden.
    bool open(const QString& title, int x, int y, int width, int height);

    // Names of the plug-ins in registration order (empty before open()).
    const std::vector<std::string>& registeredPlugins() const { return registered_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool afterCreate();
    void setContentWindow(QWidget* content);
    void focusContent();

    engine::EngineProject project_;
    std::unique_ptr<engine::ViewController> viewController_;
    QWidget* content_ = nullptr;
    std::vector<std::string> registered_;
};

}  // namespace orvanta::host
