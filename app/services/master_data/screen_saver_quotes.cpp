/*
 * Turns the screen saver's JSON asset into a list of quote texts. load() fetches the text, parse()
 * turns a refused document into an empty list, and read() picks out the quotes and is the one that
 * throws.
 */
#include "screen_saver_quotes.h"

#include <QtCore/QDebug>

#include "utils/data_error.h"
#include "services/master_data/app_data_store.h"
#include "utils/json.h"
#include "utils/outside_json.h"

namespace orvanta {

QStringList ScreenSaverQuotes::read(const QString& text) {
    const Json doc = OutsideJson::parse(text.toUtf8(), kMaxBytes);
    if (!doc.is_object())
        throw DataError(QStringLiteral("screensaver_quotes.json is not a JSON object"));
    const auto list = doc.find("screensaver_quotes");
    if (list == doc.end() || !list->is_array())
        throw DataError(
            QStringLiteral("screensaver_quotes.json has no \"screensaver_quotes\" list"));
    QStringList quotes;
    for (const Json& element : *list) {
        if (!element.is_object()) continue;
        const auto quote = element.find("quote");
        // Null is ruled out here because dump() below would turn it into the word "null" and show
        // it as a quote; a number such as 42 does pass, as "42".
        if (quote == element.end() || quote->is_null()) continue;
        const QString q = quote->is_string() ? QString::fromStdString(quote->get<std::string>())
                                             : QString::fromStdString(quote->dump());
        if (!q.isEmpty()) quotes << q;
    }
    return quotes;
}

QStringList ScreenSaverQuotes::parse(const QString& text) {
    try {
        return read(text);
    } catch (const DataError& e) {
        qDebug().noquote() << QStringLiteral("ScreenSaverQuotes: ") + e.message();
        return QStringList();
    }
}

QStringList ScreenSaverQuotes::load() {
    try {
        // parse() has already dealt with a faulty document, so the catch below is for a DataError
        // from AppDataStore::load, and it adds no debug line.
        return parse(AppDataStore::load(assetPath()));
    } catch (const DataError&) {
        return QStringList();
    }
}

}  // namespace orvanta
