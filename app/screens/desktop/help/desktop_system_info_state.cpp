/*
 * Collects the rows of the system information page from the provider, the preferences, the company
 * books and the platform's message channels. _load runs the loaders in turn: plain ones go through
 * _safe, while the two coroutines that wait on a channel are caught where they are awaited. A
 * failing loader thus costs its own rows and not the others. The results stay in locals until the
 * end, then become the sections in one step, after which onLoaded runs. The `open` flag is looked
 * at again after each wait, since the page may have closed in between.
 */
#include "screens/desktop/help/desktop_system_info_state.h"

#include <exception>

#include "models/notifiers/app_notifiers.h"
#include "platform/message_channel.h"
#include "platform/window_control.h"
#include "screens/desktop/help/data_folder_size.h"
#include "services/company/company_data_store.h"
#include "services/company/company_setup_store.h"
#include "services/db/company_books.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

QString na(const QString& v) {
    return SystemInfoFormat::orNotAvailable(v);
}

// Empty for a missing key, a value that is no string or an `object` that is no object. The tests
// run in this order so that the subscript is reached only when the key is there.
QString text(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return {};
    return QString::fromStdString(object[key].get<std::string>());
}

}  // namespace

DesktopSystemInfoState::DesktopSystemInfoState(const DesktopSources& sources,
                                               std::shared_ptr<SystemInfoProvider> provider)
    : sources_(sources), provider_(std::move(provider)) {}

// An unknown key and a load still under way both give an empty list; loading() tells them apart.
InfoRows DesktopSystemInfoState::rows(const QString& sectionKey) const {
    for (const auto& [key, list] : sections_)
        if (key == sectionKey) return list;
    return {};
}

InfoRows DesktopSystemInfoState::_product() const {
    return {{QStringLiteral("Product"), QStringLiteral("Orvanta")},
            {QStringLiteral("Release"), QStringLiteral("1.0.0")},
            {QStringLiteral("Installed Path"), na(provider_->executableFolder())}};
}

// Reads the disk, the preferences and the books in one go, without waiting. An exception other
// than the DataError caught below leaves through _safe and replaces the whole section with one
// error row.
InfoRows DesktopSystemInfoState::_data() const {
    const QString root = CompanyDataStore::root();
    const qsizetype companies = CompanyDataStore::folderIds().size();
    const qint64 bytes = DataFolderSize::bytes(root);
    PreferenceStore& prefs = sources_.prefs();
    const QString name = prefs.getString(QStringLiteral("active_company_name")).value_or(QString());
    const QString companyId =
        prefs.getString(QStringLiteral("active_company_id")).value_or(QString()).trimmed();
    QString email;
    // Without an open company the books are not touched, and the account row reads "Not
    // Available". The id was trimmed above, so one of blanks alone counts as none.
    if (!companyId.isEmpty()) {
        const std::shared_ptr<SqliteDatabase> db = sources_.books->database();
        // A company whose row cannot be read shows no account, as one never linked.
        try {
            email = CompanySetupStore::linkedAccount(*db, companyId).value_or(QString()).trimmed();
        } catch (const DataError&) {
        }
    }
    return {{QStringLiteral("Location of Data"), root},
            {QStringLiteral("No. of Companies"), QString::number(companies)},
            {QStringLiteral("Data Size"), SystemInfoFormat::megabytes(bytes)},
            {QStringLiteral("Open Company"), na(name)},
            {QStringLiteral("Financial Year"),
             SystemInfoFormat::financialYear(activeFYStartYearNotifier().value())},
            {QStringLiteral("Google Drive Account"), na(email)}};
}

// Asks the platform for its printers. A failed call or an answer that is no array leaves `list`
// without a value, which differs from an empty array: the first shows "Not Available" twice, the
// second "Not Available" and "0".
QCoro::Task<InfoRows> DesktopSystemInfoState::_printerRows() const {
    const MessageChannel print(QStringLiteral("print"));
    const ChannelResult result = co_await print.call(QStringLiteral("printers"));
    std::optional<QList<PrinterEntry>> list;
    if (result.ok && result.value.is_array()) {
        list.emplace();
        // An entry that is malformed still becomes a printer, with an empty name or no default
        // mark, so the count matches the array's length.
        for (const Json& p : result.value)
            list->append({text(p, "name"), p.is_object() && p.contains("default") &&
                                               p["default"].is_boolean() &&
                                               p["default"].get<bool>()});
    }
    const auto [defaultPrinter, count] = SystemInfoFormat::printers(list);
    co_return InfoRows{{QStringLiteral("Default Printer"), defaultPrinter},
                       {QStringLiteral("No. of Printers Installed"), count}};
}

// Gives five rows whatever the provider could read, since a missing fact becomes "Not Available".
// _load relies on there being more than one, because it takes a single row for the error row of
// _safe.
InfoRows DesktopSystemInfoState::_computer() {
    const std::optional<int> cores = provider_->cores();
    const std::optional<qint64> memory = provider_->memoryMegabytes();
    return {{QStringLiteral("Computer Name"), na(provider_->computerName())},
            {QStringLiteral("Operating System"),
             SystemInfoFormat::operatingSystem(
                 provider_->productName(), provider_->displayVersion(), provider_->buildNumber())},
            {QStringLiteral("Processor"), na(provider_->processor())},
            {QStringLiteral("Processor Cores"),
             cores ? QString::number(*cores) : SystemInfoFormat::notAvailable()},
            {QStringLiteral("Memory (RAM)"),
             memory ? SystemInfoFormat::gigabytes(*memory) : SystemInfoFormat::notAvailable()}};
}

// Gathers the rows that need the window and screen channels. Each channel may fail on its own: its
// row then keeps the "Not Available" set at the start, and the others are still filled.
QCoro::Task<InfoRows> DesktopSystemInfoState::_other() const {
    // Taken once, before the waits, so that the date and the time rows come from the same instant
    // even around midnight.
    const QDateTime now = Clock::now();
    QString scale = SystemInfoFormat::notAvailable();
    QString resolution = SystemInfoFormat::notAvailable();
    const MessageChannel window(QString::fromLatin1(WindowControl::kPlugin));
    const ChannelResult ratio = co_await window.call(QStringLiteral("pixelRatio"));
    // Stands in for the screen's own ratio further down when neither channel reports one, which
    // leaves the bounds unscaled.
    double pixelRatio = 1.0;
    if (ratio.ok && ratio.value.is_number()) {
        pixelRatio = ratio.value.get<double>();
        scale = SystemInfoFormat::scale(pixelRatio);
    }
    const MessageChannel screens(QStringLiteral("screen_info"));
    const ChannelResult screen = co_await screens.call(QStringLiteral("primaryScreen"));
    if (screen.ok && screen.value.is_object() && screen.value.contains("bounds")) {
        // The bounds are multiplied by the ratio to get physical pixels: 1536 by 864 at 1.25 gives
        // "1920 x 1080". The screen's own ratio goes before the window's.
        const Json& b = screen.value["bounds"];
        const double r =
            screen.value.contains("pixelRatio") && screen.value["pixelRatio"].is_number()
                ? screen.value["pixelRatio"].get<double>()
                : pixelRatio;
        if (b.is_object() && b.contains("width") && b["width"].is_number() &&
            b.contains("height") && b["height"].is_number())
            resolution = SystemInfoFormat::resolution(b["width"].get<double>() * r,
                                                      b["height"].get<double>() * r);
    }
    co_return InfoRows{
        {QStringLiteral("Machine ID"), na(provider_->machineId())},
        {QStringLiteral("IP Address"), SystemInfoFormat::addresses(provider_->addresses())},
        {QStringLiteral("System Date"), SystemInfoFormat::date(now.date())},
        {QStringLiteral("System Time"), SystemInfoFormat::time(now.time())},
        {QStringLiteral("System Language"), na(provider_->locale())},
        {QStringLiteral("Screen Scale"), scale},
        {QStringLiteral("Screen Resolution"), resolution}};
}

// Covers only what the loader throws while it runs here. A coroutine hands its exception over at
// co_await, so _load wraps those calls in its own try blocks.
InfoRows DesktopSystemInfoState::_safe(const std::function<InfoRows()>& loader) {
    try {
        return loader();
    } catch (const std::exception& e) {
        return InfoRows{{QStringLiteral("Error"), QString::fromUtf8(e.what())}};
    } catch (...) {
        return InfoRows{{QStringLiteral("Error"), QStringLiteral("Unknown error")}};
    }
}

QCoro::Task<> DesktopSystemInfoState::_load() {
    // The page may close while a loader waits: the load holds the state until it ends, and
    // `open` tells whether anybody still wants the result.
    const std::shared_ptr<DesktopSystemInfoState> keep = shared_from_this();
    // These three run before the first wait, so no check of `open` is needed between them.
    const InfoRows product = _safe([this]() { return _product(); });
    const InfoRows data = _safe([this]() { return _data(); });
    InfoRows computer = _safe([this]() { return _computer(); });
    // A single row means that _computer failed; its error then stands alone. Otherwise the five
    // rows are followed by the printers and the user, eight in all when nothing fails.
    if (computer.size() > 1) {
        InfoRows printers;
        try {
            printers = co_await _printerRows();
        } catch (const std::exception& e) {
            printers = {{QStringLiteral("Error"), QString::fromUtf8(e.what())}};
        }
        // Leaving here keeps the sections empty and loading() true, and onLoaded is not called.
        if (!keep->open) co_return;
        computer += printers;
        computer += _safe([this]() {
            return InfoRows{{QStringLiteral("User Logged In"), na(provider_->userName())}};
        });
    }
    InfoRows other;
    try {
        other = co_await _other();
    } catch (const std::exception& e) {
        other = {{QStringLiteral("Error"), QString::fromUtf8(e.what())}};
    }
    if (!keep->open) co_return;
    // The order of this list is the order shown. It is filled and loading_ is cleared before
    // onLoaded, so the callback can read the finished state.
    sections_ = {{QStringLiteral("dsk_sysinfo_product"), product},
                 {QStringLiteral("dsk_sysinfo_data"), data},
                 {QStringLiteral("dsk_sysinfo_computer"), computer},
                 {QStringLiteral("dsk_sysinfo_other"), other}};
    loading_ = false;
    if (keep->onLoaded) keep->onLoaded();
}

}  // namespace orvanta
