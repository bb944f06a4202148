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
    const QStringList& lines() const;
    // True when some line contains `text`.
    bool contains(const QString& text) const;

  private:
    QtMessageHandler previous_;
};

}  // namespace orvanta::test
