#include "screen_saver_quotes.h"

#include "services/data_error.h"
#include "services/master_data/app_data_store.h"
#include "utils/json.h"

namespace orvanta {

QStringList ScreenSaverQuotes::parse(const QString& text) {
    QStringList quotes;
    const Json doc = Json::parse(text.toStdString(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return quotes;
    const auto list = doc.find("screensaver_quotes");
    if (list == doc.end() || !list->is_array()) return quotes;
    for (const Json& element : *list) {
        if (!element.is_object()) continue;
        const auto quote = element.find("quote");
        if (quote == element.end() || quote->is_null()) continue;
        const QString q = quote->is_string() ? QString::fromStdString(quote->get<std::string>())
                                             : QString::fromStdString(quote->dump());
        if (!q.isEmpty()) quotes << q;
    }
    return quotes;
}

QStringList ScreenSaverQuotes::load() {
    try {
        return parse(AppDataStore::load(assetPath()));
    } catch (const DataError&) {
        return QStringList();
    }
}

}  // namespace orvanta
