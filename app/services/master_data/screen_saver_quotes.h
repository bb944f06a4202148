#pragma once
// The screen saver's quotes ("screensaver_quotes.json").
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstddef>

namespace orvanta {

class ScreenSaverQuotes {
  public:
    static QString assetPath() { return QStringLiteral("assets/data/screensaver_quotes.json"); }

    // Larger files are refused: the shipped one is a few kilobytes.
    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;

    // The "quote" of every element of the "screensaver_quotes" list, in file order: elements
    // that are not objects and quotes that are missing or empty are left out, a quote that is
    // not text is taken as its JSON text. RAISES DataError for any other fault of the file: not
    // JSON, larger than kMaxBytes, nested deeper than OutsideJson::kMaxDepth, not an object, no
    // such list.
    static QStringList read(const QString& text);
    // read(), with an empty list and a line on the debug output for a fault of the file.
    static QStringList parse(const QString& text);
    // parse() of the file as AppDataStore::load gives it; empty when it cannot be read.
    static QStringList load();
};

}  // namespace orvanta
