#pragma once
// The host object that a web view's pages reach through the web channel: it forwards messages
// posted to the view's named handlers to the application, and drops those to any other name.
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>

namespace orvanta::plugins {

class ScriptMessageBridge final : public QObject {
    Q_OBJECT
  public:
    // `deliver` gets (handler name, message text) for every message to a registered handler.
    using Deliver = std::function<void(const QString& name, const QString& message)>;
    ScriptMessageBridge(Deliver deliver, QObject* parent);

    void addHandler(const QString& name) { handlers_.insert(name); }
    // Drops every later message: the view is being torn down (also from inside a delivery).
    void silence() { handlers_.clear(); }

    // Called by page scripts.
    Q_INVOKABLE void postMessage(const QString& name, const QString& message);

  private:
    Deliver deliver_;
    QSet<QString> handlers_;
};

}  // namespace orvanta::plugins
