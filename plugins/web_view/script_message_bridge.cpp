/*
 * Checks each posted name against the current handler set, then delivers synchronously.
 */
#include "script_message_bridge.h"

namespace orvanta::plugins {

ScriptMessageBridge::ScriptMessageBridge(Deliver deliver, QObject* parent)
    : QObject(parent), deliver_(std::move(deliver)) {}

void ScriptMessageBridge::postMessage(const QString& name, const QString& message) {
    // The delivery may itself empty handlers_ through silence(), so the lookup comes first.
    if (handlers_.contains(name)) deliver_(name, message);
}

}  // namespace orvanta::plugins
