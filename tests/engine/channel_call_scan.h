#pragma once
// Reads the application's sources for the plug-in methods it calls: every `.call(` on a
// MessageChannel, with the channel's plug-in name and the method name followed back to the
// literals they come from (through local names, helper functions that return a channel, and
// helpers that hand a name or a channel on from their parameters).
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <set>
#include <utility>
#include <vector>

namespace orvanta::test {

struct ChannelCall {
    QString plugin;
    QString method;
    QString where;  // "path:line" of the .call
};

struct ChannelCallScan {
    std::vector<ChannelCall> calls;
    // Calls whose plug-in or method the scan could not follow back to a literal, as
    // "path:line: reason". A call the scan cannot read is a failure, never skipped.
    QStringList unreadable;
};

// Scans every .h and .cpp under `appRoot`; paths in the answer are relative to it.
ChannelCallScan scanChannelCalls(const QString& appRoot);

// The code of a C++ source with comments blanked and each string literal replaced by a
// placeholder "@<n>" whose text is literals[n]; line breaks stay where they were.
QString codeOfSource(const QString& source, QStringList& literals);

}  // namespace orvanta::test
