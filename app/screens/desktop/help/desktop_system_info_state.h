#pragma once
// What the system information page shows: four sections of (label, value) rows, read once when
// the page opens. Labels are fixed English; only the section titles are string keys.
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <utility>

#include <qcoro/qcorotask.h>

#include "screens/desktop/desktop_sources.h"
#include "screens/desktop/help/system_info_provider.h"

namespace orvanta {

using InfoRows = QList<std::pair<QString, QString>>;

class DesktopSystemInfoState : public std::enable_shared_from_this<DesktopSystemInfoState> {
  public:
    // The open company from the preferences of `sources`, its drive account from its books.
    DesktopSystemInfoState(const DesktopSources& sources,
                           std::shared_ptr<SystemInfoProvider> provider);

    bool loading() const { return loading_; }
    // The section keys and their rows, in the order shown (empty while loading).
    const QList<std::pair<QString, InfoRows>>& sections() const { return sections_; }
    // The rows of `sectionKey` (empty when there is no such section).
    InfoRows rows(const QString& sectionKey) const;

    // Reads every section, one after the other, keeps the result and calls onLoaded, unless
    // `open` turned false meanwhile (the page was closed). The state must be held by a shared
    // pointer: the load keeps it alive until it ends.
    QCoro::Task<> _load();
    bool open = true;
    std::function<void()> onLoaded;

    // The loaders of the four sections.
    InfoRows _product() const;
    InfoRows _data() const;
    InfoRows _computer();
    QCoro::Task<InfoRows> _printerRows() const;
    QCoro::Task<InfoRows> _other() const;

    // One loader's rows, or the single row ("Error", its text) when it fails in any way.
    static InfoRows _safe(const std::function<InfoRows()>& loader);

  private:
    DesktopSources sources_;
    std::shared_ptr<SystemInfoProvider> provider_;
    bool loading_ = true;
    QList<std::pair<QString, InfoRows>> sections_;
};

}  // namespace orvanta
