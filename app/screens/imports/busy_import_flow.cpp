/*
 * Takes the user from choosing export files to the import screen and answers whether an import was
 * made. The flow asks a steps object for paths, reads and merges the files itself, then either
 * shows a message and ends with false or hands the merged record to the screen and awaits its
 * answer. File dialog, message and screen are reached through the steps, so the order of events
 * can run without a window. A cancelled choice, a failed file or a record without masters ends the
 * flow before a screen is opened.
 */
#include "screens/imports/busy_import_flow.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <vector>

#include "language/app_strings.h"
#include "navigation/navigator_stack.h"
#include "platform/message_channel.h"
#include "screens/imports/busy_import_screen.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

Json busyFilesArgs() {
    return {{"filters", Json::array({{{"name", "Busy data (.DAT)"},
                                      {"extensions", Json::array({"dat", "DAT", "xml"})}}})}};
}

class StandardBusyFlowSteps final : public BusyImportFlowSteps {
  public:
    StandardBusyFlowSteps(QWidget* context, const ItemBillSources& sources)
        : context_(context), sources_(sources) {}

    QCoro::Task<std::optional<QStringList>> chooseFiles() override {
        const Json args = busyFilesArgs();
        MessageChannel channel(QStringLiteral("file_dialog"));
        QCoro::Task<ChannelResult> asking = channel.call(QStringLiteral("chooseFilesToOpen"), args);
        const ChannelResult r = co_await std::move(asking);
        // A failed call throws out of the flow instead of passing for a cancel. An answer that is
        // no array, is empty or holds no strings does count as a cancel.
        if (!r.ok) throw DataError(QStringLiteral("The file dialog failed: ") + r.errorMessage);
        if (!r.value.is_array() || r.value.empty()) co_return std::nullopt;
        QStringList paths;
        for (const Json& p : r.value)
            if (p.is_string()) paths << QString::fromStdString(p.get<std::string>());
        if (paths.isEmpty()) co_return std::nullopt;
        co_return paths;
    }
    QCoro::Task<> message(QString text) override {
        if (!context_) co_return;
        // Deleted only after its answer arrived: the answer is queued to the dialog itself.
        auto* dialog = new QDialog(context_->window());
        dialog->setObjectName(QStringLiteral("busyImportMessage"));
        dialog->setWindowTitle(uiText("bimp_title"));
        auto* column = new QVBoxLayout(dialog);
        auto* title = new QLabel(uiText("bimp_title"), dialog);
        title->setStyleSheet(QStringLiteral("font-weight: bold;"));
        column->addWidget(title);
        auto* body = new QLabel(text, dialog);
        body->setObjectName(QStringLiteral("busyImportMessageText"));
        body->setWordWrap(true);
        body->setFixedWidth(460);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(body);
        auto* ok = new QPushButton(uiButtonText("ok"), dialog);
        ok->setObjectName(QStringLiteral("busyImportMessageOk"));
        ok->setDefault(true);
        column->addWidget(ok, 0, Qt::AlignRight);
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
        // Noted before the dialog opens, since opening and focusing OK moves the focus; it is
        // given back at the end if that widget still exists.
        QPointer<QWidget> back = context_->window()->focusWidget();
        dialog->open();
        ok->setFocus();
        // The dialog is a child of the window and may go with it during the wait, so afterwards it
        // is touched only through this guard.
        QPointer<QDialog> guard(dialog);
        auto closed = qCoro(dialog, &QDialog::finished);
        co_await std::move(closed);
        if (guard) guard->deleteLater();
        if (back) back->setFocus();
    }
    QCoro::Task<bool> openScreen(QString companyId, BusyData data) override {
        NavigatorStack* nav = context_ ? NavigatorStack::of(context_) : nullptr;
        // Without a living context inside a navigator there is nowhere to push the screen, which
        // counts as no import.
        if (!nav) co_return false;
        auto* screen = new BusyImportScreen(sources_, companyId, std::move(data));
        QCoro::Task<QVariant> waiting = nav->pushAndWait(screen);
        const QVariant result = co_await std::move(waiting);
        // The screen's answer is what it was popped with; an invalid variant counts as no import.
        co_return result.isValid() && result.toBool();
    }

  private:
    // Turns null when the widget is destroyed; message and openScreen test it before use, as the
    // steps can outlive the widget.
    QPointer<QWidget> context_;
    ItemBillSources sources_;
};

}  // namespace

std::unique_ptr<BusyImportFlowSteps> BusyImportFlow::standardSteps(QWidget* context,
                                                                   const ItemBillSources& sources) {
    return std::make_unique<StandardBusyFlowSteps>(context, sources);
}

std::variant<BusyData, QString> BusyImportFlow::readExports(const QStringList& paths) {
    BusyFilesRead read = BusyData::readFiles(paths);
    // failedFile is an index into paths and negative when no file failed: 1 out of three paths
    // names the second one. The message carries the bare file name without its folder.
    if (read.failedFile >= 0)
        return AppStrings::template_(
            QStringLiteral("bimp_bad_file_template"),
            {{QStringLiteral("file"), QFileInfo(paths[read.failedFile]).fileName()}});
    std::vector<BusyData> records = std::move(read.records);
    BusyData merged = BusyData::merge(std::move(records));
    // Asked of the merged record and not of each file, so masters and vouchers may come in
    // separate exports.
    if (!merged.hasMasters()) return uiText("bimp_need_masters");
    return merged;
}

QCoro::Task<bool> BusyImportFlow::start(QWidget* context, ItemBillSources sources,
                                        QString companyId) {
    // Held here and copied into the inner flow, so the steps stay alive across each wait of the
    // file dialog, the message and the screen.
    std::shared_ptr<BusyImportFlowSteps> steps = standardSteps(context, sources);
    QCoro::Task<bool> flow = start(std::move(companyId), steps);
    const bool done = co_await std::move(flow);
    co_return done;
}

QCoro::Task<bool> BusyImportFlow::start(QString companyId,
                                        std::shared_ptr<BusyImportFlowSteps> steps) {
    QCoro::Task<std::optional<QStringList>> choosing = steps->chooseFiles();
    const std::optional<QStringList> paths = co_await std::move(choosing);
    // Both forms of an empty choice end quietly: the user cancelled, so no message is due.
    if (!paths || paths->isEmpty()) co_return false;
    std::variant<BusyData, QString> read = readExports(*paths);
    if (const QString* message = std::get_if<QString>(&read)) {
        const QString text = *message;
        QCoro::Task<> telling = steps->message(text);
        co_await std::move(telling);
        co_return false;
    }
    BusyData data = std::move(std::get<BusyData>(read));
    QCoro::Task<bool> reviewing = steps->openScreen(companyId, std::move(data));
    const bool done = co_await std::move(reviewing);
    co_return done;
}

}  // namespace orvanta
