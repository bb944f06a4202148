#pragma once
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <qcoro/qcorotask.h>

class QLabel;

namespace orvanta {

// The root view until the shell takes over: the product name and the plug-in channels that
// answered.
class RootPlaceholderView final : public QWidget {
public:
    explicit RootPlaceholderView(QWidget* parent = nullptr);
    // Pings every plug-in channel and lists which answered.
    void probeChannels();

private:
    static QCoro::Task<> runProbe(QPointer<RootPlaceholderView> self);
    QLabel* status_;
};

}  // namespace orvanta
