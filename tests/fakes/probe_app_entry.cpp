// An application library for the host's tests, whose behaviour the environment variable
// ORVANTA_PROBE_APP chooses:
//   "report"       writes the arguments it was given, one a line, then the interface direction
//                  ("left-to-right" or "right-to-left") into the file ORVANTA_PROBE_REPORT, and
//                  answers 5 (no view, so the host ends)
//   "throw-entry"  throws from the entry
//   "throw-paint"  starts, with a root view that throws when it is drawn
//   "throw-key"    starts, with a root view that throws from its handler of a key posted to it
//                  at once; the handler first asks the event loop to end with 7
//   anything else  starts with a root view "probeRoot" that counts its paints in the property
//                  "paints"
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

#include <stdexcept>

#include "orvanta/app_entry.h"

namespace {

class ProbeRoot final : public QWidget {
  public:
    ProbeRoot(QWidget* parent, bool throwOnPaint) : QWidget(parent), throwOnPaint_(throwOnPaint) {
        setObjectName(QStringLiteral("probeRoot"));
        setProperty("paints", 0);
    }

  protected:
    void keyPressEvent(QKeyEvent*) override {
        // Asked before the throw: the loop ends with 7 only when it goes on after it.
        QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
        throw std::runtime_error("the probe's key handler gave up");
    }
    void paintEvent(QPaintEvent*) override {
        if (throwOnPaint_) throw std::runtime_error("the probe's view cannot be drawn");
        setProperty("paints", property("paints").toInt() + 1);
        QPainter(this).fillRect(rect(), Qt::darkCyan);
    }

  private:
    bool throwOnPaint_;
};

int report(const orvanta::engine::AppContext* ctx) {
    QFile out(qEnvironmentVariable("ORVANTA_PROBE_REPORT"));
    if (!out.open(QIODevice::WriteOnly)) return 4;
    for (int i = 0; i < ctx->argc; ++i) {
        out.write(ctx->argv[i]);
        out.write("\n");
    }
    out.write(QGuiApplication::layoutDirection() == Qt::RightToLeft ? "right-to-left\n"
                                                                    : "left-to-right\n");
    return 5;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int orvanta_app_main(
    const orvanta::engine::AppContext* ctx) {
    if (!ctx || !ctx->messenger || !ctx->viewHost) return 2;
    const QByteArray mode = qgetenv("ORVANTA_PROBE_APP");
    if (mode == "report") return report(ctx);
    if (mode == "throw-entry") throw std::runtime_error("the probe's entry gave up");
    auto* host = static_cast<QWidget*>(ctx->viewHost);
    auto* root = new ProbeRoot(host, mode == "throw-paint");
    host->layout()->addWidget(root);
    if (mode == "throw-key")
        QCoreApplication::postEvent(
            root, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    return 0;
}
