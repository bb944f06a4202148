#pragma once
// The way in to the other program's books: the export files chosen, each one checked and read,
// the records merged, and the import screen opened over them.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <variant>

#include "services/busy_import/busy_data.h"
#include "vouchers/common/item_bill_sources.h"

class QWidget;

namespace orvanta {

// What the flow asks of the window; the standard steps use the platform's file dialog, a
// message panel and the import screen, tests answer them.
class BusyImportFlowSteps {
  public:
    virtual ~BusyImportFlowSteps() = default;
    // The chosen paths in the dialog's order; nothing when cancelled.
    virtual QCoro::Task<std::optional<QStringList>> chooseFiles() = 0;
    // The message panel titled "Import Data from Busy"; finishes when closed.
    virtual QCoro::Task<> message(QString text) = 0;
    // The import screen over the merged record; true when it closed after an import.
    virtual QCoro::Task<bool> openScreen(QString companyId, BusyData data) = 0;
};

class BusyImportFlow {
  public:
    // True when an import was carried out through the screen this opened, which reads and
    // imports through `sources`.
    static QCoro::Task<bool> start(QWidget* context, ItemBillSources sources, QString companyId);
    static QCoro::Task<bool> start(QString companyId, std::shared_ptr<BusyImportFlowSteps> steps);
    // The chosen files read and merged; otherwise the message that ends the flow (a file that
    // is no export, cannot be read or parsed, or no masters among them).
    static std::variant<BusyData, QString> readExports(const QStringList& paths);
    static std::unique_ptr<BusyImportFlowSteps> standardSteps(QWidget* context,
                                                              const ItemBillSources& sources);
};

}  // namespace orvanta
