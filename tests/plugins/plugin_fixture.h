/*
 * Gives each test a fresh engine whose view sits in a plain widget, and lets it call plug-in
 * methods as if they were synchronous. SetUp ends by handing the engine's messenger to
 * MessageChannel, which call() then goes through, so a derived fixture must run this SetUp before
 * calling anything.
 */
#pragma once
// The real engine with the platform plug-ins registered, in a top-level window, and the
// application's channels pointed at it.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>

#include "engine_qt.h"
#include "orvanta/engine.h"
#include "platform/message_channel.h"
#include "plugin_registry.h"

namespace orvanta::test {

class PluginFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString build = qEnvironmentVariable("ORVANTA_BUILD_DIR");
        auto project = engine::EngineProject::fromDataFolder(build.toStdString() + "/tests",
                                                            "empty_app_data");
        controller_ = engine::ViewController::create(800, 600, project);
        // A failure here ends only this function: a derived SetUp carries on, and TearDown still
        // runs with window_ null.
        ASSERT_NE(controller_->engine(), nullptr) << controller_->failureReason();
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 600);
        // The window now owns the view widget as its Qt child.
        engine::viewWidget(controller_->engine()->registrarForPlugin("print"))
            ->setParent(window_.get());
        plugins::registerPlatformPlugins(*controller_->engine());
        MessageChannel::setMessenger(&controller_->engine()->messenger());
    }
    void TearDown() override {
        // Cleared first, since the messenger belongs to the engine that controller_ holds; the
        // window follows, deleting its child view while that engine still lives.
        MessageChannel::setMessenger(nullptr);
        window_.reset();
        controller_.reset();
    }
    // Qt events keep running while this waits, so a timer started beforehand can answer a dialog
    // the method opens.
    static ChannelResult call(const char* plugin, const char* method, Json args = Json::object()) {
        return QCoro::waitFor(MessageChannel(QString::fromLatin1(plugin))
                                  .call(QString::fromLatin1(method), std::move(args)));
    }
    QWidget* window() const { return window_.get(); }
    engine::Messenger& messenger() { return controller_->engine()->messenger(); }

  private:
    std::unique_ptr<engine::ViewController> controller_;
    std::unique_ptr<QWidget> window_;
};

}  // namespace orvanta::test
