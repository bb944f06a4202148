// The engine on Qt: loads the application library, gives it a view widget and the messenger.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QLibrary>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <exception>
#include <iostream>
#include <map>

#include "orvanta/app_entry.h"
#include "orvanta/engine.h"
#include "engine_qt.h"

namespace orvanta::engine {

namespace {

// A message as one line of the debug output.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

class QtEngine;

class Registrar final : public PluginRegistrar {
public:
    Registrar(std::string name, QtEngine* engine) : name_(std::move(name)), engine_(engine) {}
    const std::string& pluginName() const override { return name_; }
    Messenger& messenger() override;
    std::uintptr_t nativeView() const override;
    QWidget* view() const;

private:
    std::string name_;
    QtEngine* engine_;
};

// The view: a plain widget the application fills. It reports its first paint so that the host
// shows the window only once something has been drawn.
class EngineView final : public QWidget {
public:
    explicit EngineView(QWidget* parent = nullptr) : QWidget(parent) {
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
};

class QtEngine final : public Engine {
public:
    explicit QtEngine(EngineView* view) : view_(view) {}
    Messenger& messenger() override { return messenger_; }
    void reloadSystemFonts() override {
        // Qt 6.4 reads the installed fonts once, when the font database is first used, and
        // offers no public way to read them again.
        qInfo("Orvanta: the system fonts were not reloaded: Qt 6.4 cannot re-scan the "
              "installed fonts; fonts added or removed now are seen after a restart");
    }
    void setNextFrameCallback(std::function<void()> callback) override {
        // On the event loop's next turn, once the application has built its root view, the
        // view is drawn once off-screen (a hidden window gets no paint event), and then the
        // callback runs: the first frame shown is a drawn one. A view that cannot be drawn
        // ends the event loop with exit code 1 and the callback does not run.
        QTimer::singleShot(0, view_, [this, cb = std::move(callback)]() {
            try {
                view_->grab();
            } catch (const std::exception& e) {
                failFirstFrame(e.what());
                return;
            } catch (...) {
                failFirstFrame("unknown error");
                return;
            }
            if (cb) cb();
        });
    }
    PluginRegistrar* registrarForPlugin(const std::string& name) override {
        auto& slot = registrars_[name];
        if (!slot) slot = std::make_unique<Registrar>(name, this);
        return slot.get();
    }
    EngineView* view() const { return view_; }

private:
    static void failFirstFrame(const std::string& why) {
        std::cerr << "Orvanta: the first frame could not be drawn: " << oneLine(why) << std::endl;
        QCoreApplication::exit(1);
    }

    EngineView* view_;
    Messenger messenger_;
    std::map<std::string, std::unique_ptr<Registrar>> registrars_;
};

Messenger& Registrar::messenger() { return engine_->messenger(); }
std::uintptr_t Registrar::nativeView() const {
    return static_cast<std::uintptr_t>(engine_->view()->winId());
}
QWidget* Registrar::view() const { return engine_->view(); }

class QtViewController final : public ViewController {
public:
    QtViewController(int width, int height, const EngineProject& project) : project_(project) {
        view_ = new EngineView();
        view_->resize(width, height);
        engine_ = std::make_unique<QtEngine>(view_);
        if (!startApplication()) {
            delete view_;
            view_ = nullptr;
            engine_.reset();
        }
    }
    ~QtViewController() override {
        // The view belongs to the host window once reparented; delete it only when it still
        // exists, then the engine (and its messenger) after the application's widgets are gone.
        delete view_.data();
        engine_.reset();
        if (library_.isLoaded()) library_.unload();
    }

    Engine* engine() override { return engine_.get(); }
    bool hasView() const override { return !view_.isNull(); }
    std::uintptr_t nativeView() const override {
        return view_ ? static_cast<std::uintptr_t>(view_->winId()) : 0;
    }
    WindowMessageResult handleTopLevelWindowMessage(std::uintptr_t, unsigned, std::uintptr_t,
                                                    std::intptr_t) override {
        return {};  // Qt delivers window events to the widgets itself.
    }
    void forceRedraw() override {
        if (view_) view_->update();
    }
    std::string failureReason() const override { return failure_; }
    QWidget* viewWidget() const { return view_; }

private:
    bool startApplication() {
        library_.setFileName(QString::fromStdString(project_.applicationLibrary));
        if (!library_.load()) {
            failure_ = "cannot load application library: " + library_.errorString().toStdString();
            return false;
        }
        const std::string entryName =
            project_.entryPoint.empty() ? std::string(kDefaultEntryPoint) : project_.entryPoint;
        auto entry = reinterpret_cast<AppEntryFn>(library_.resolve(entryName.c_str()));
        if (!entry) {
            failure_ = "application library has no entry " + entryName;
            return false;
        }
        argv_.clear();
        for (const auto& a : project_.arguments) argv_.push_back(a.c_str());
        AppContext ctx;
        ctx.messenger = &engine_->messenger();
        ctx.viewHost = view_.data();
        ctx.assetsPath = project_.assetsPath.c_str();
        ctx.argc = static_cast<int>(argv_.size());
        ctx.argv = argv_.data();
        // Nothing may leave the entry as an exception: it would end the process unannounced.
        int rc = 0;
        try {
            rc = entry(&ctx);
        } catch (const std::exception& e) {
            failure_ = "the application's entry raised: " + oneLine(e.what());
            return false;
        } catch (...) {
            failure_ = "the application's entry raised an unknown error";
            return false;
        }
        if (rc != 0) {
            failure_ = "application entry failed with " + std::to_string(rc);
            return false;
        }
        return true;
    }

    EngineProject project_;
    QPointer<EngineView> view_;
    std::unique_ptr<QtEngine> engine_;
    QLibrary library_;
    std::vector<const char*> argv_;
    std::string failure_;
};

}  // namespace

EngineProject EngineProject::fromDataFolder(const std::string& executableDir,
                                            const std::string& dataFolder) {
    const QString data = QDir(QString::fromStdString(executableDir))
                             .filePath(QString::fromStdString(dataFolder));
    EngineProject p;
    p.assetsPath = data.toStdString();
    p.icuDataPath = QDir(data).filePath(QStringLiteral("icudtl.dat")).toStdString();
    p.applicationLibrary = QDir(data).filePath(QStringLiteral("app.so")).toStdString();
    return p;
}

std::unique_ptr<ViewController> ViewController::create(int width, int height,
                                                       const EngineProject& project) {
    return std::make_unique<QtViewController>(width, height, project);
}

unsigned monitorDpi(std::uintptr_t) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 96;
    return static_cast<unsigned>(screen->logicalDotsPerInch() + 0.5);
}

void resyncOutputStreams() {
    std::ios::sync_with_stdio(true);
    std::fflush(stdout);
    std::fflush(stderr);
}

QWidget* viewWidget(PluginRegistrar* registrar) {
    auto* r = dynamic_cast<Registrar*>(registrar);
    return r ? r->view() : nullptr;
}

}  // namespace orvanta::engine
