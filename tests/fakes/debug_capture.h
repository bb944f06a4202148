#pragma once
// Collects the lines written to Qt's debug output while it lives (one capture at a time).
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtMessageHandler>

namespace orvanta::test {

class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;
    const QStringList& lines() const;
    // True when some line contains `text`.
    bool contains(const QString& text) const;
    // True when some line starts with `prefix`.
    bool has(const QString& prefix) const;

private:
    QtMessageHandler previous_;
};

}  // namespace orvanta::test
