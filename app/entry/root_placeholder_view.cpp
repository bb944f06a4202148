/*
 * Shows a centred title with a status line that stays empty until the channels have been probed.
 * The probe is a coroutine that may outlast the widget, so it reaches the widget only through a
 * QPointer.
 */
#include "root_placeholder_view.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "plugin_order.h"
#include "platform/message_channel.h"

namespace orvanta {

RootPlaceholderView::RootPlaceholderView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Orvanta"), this);
    QFont f = title->font();
    f.setPointSize(28);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    status_ = new QLabel(this);
    status_->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(status_);
    layout->addStretch();
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// owner.
void RootPlaceholderView::probeChannels() { runProbe(QPointer<RootPlaceholderView>(this)); }

// A coroutine takes its state by value: a lambda's captures would die with the lambda.
QCoro::Task<> RootPlaceholderView::runProbe(QPointer<RootPlaceholderView> self) {
    QStringList answered;
    // One ping is awaited at a time, so the answers are listed in kPluginOrder's order.
    for (auto name : host::kPluginOrder) {
        const MessageChannel channel(QString::fromLatin1(name.data(), qsizetype(name.size())));
        const ChannelResult r = co_await channel.call(QStringLiteral("ping"));
        // The view may have been deleted during the await, which leaves `self` null; this check
        // must follow every await.
        if (!self) co_return;
        if (r.ok) answered << channel.pluginName();
    }
    self->status_->setText(QStringLiteral("Plug-in channels answering (") +
                           QString::number(answered.size()) + QStringLiteral("): ") +
                           answered.join(QStringLiteral(", ")));
}

}  // namespace orvanta
