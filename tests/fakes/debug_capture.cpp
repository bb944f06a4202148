/*
 * Installs a Qt message handler that appends each message's text, whatever its type, to one static
 * list, and puts the earlier handler back on destruction.
 */
#include "fakes/debug_capture.h"

namespace orvanta::test {

namespace {
QStringList& captured() {
    static QStringList lines;
    return lines;
}
void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    captured() << message;
}
}  // namespace

DebugCapture::DebugCapture() {
    // The list outlives each capture, so lines left by an earlier one must go first.
    captured().clear();
    previous_ = qInstallMessageHandler(collect);
}

DebugCapture::~DebugCapture() {
    qInstallMessageHandler(previous_);
}

const QStringList& DebugCapture::lines() const {
    return captured();
}

bool DebugCapture::contains(const QString& text) const {
    for (const QString& line : captured())
        if (line.contains(text)) return true;
    return false;
}

bool DebugCapture::has(const QString& prefix) const {
    for (const QString& line : captured())
        if (line.startsWith(prefix)) return true;
    return false;
}

}  // namespace orvanta::test
