#pragma once
// The screen saver's quotes ("screensaver_quotes.json").
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {

class ScreenSaverQuotes {
  public:
    static QString assetPath() { return QStringLiteral("assets/data/screensaver_quotes.json"); }

    // The "quote" of every element of the "screensaver_quotes" list, in file order: elements
    // that are not objects and quotes that are missing or empty are left out, a quote that is
    // not text is taken as its JSON text. Any other fault of the file gives an empty list.
    static QStringList parse(const QString& text);
    // parse() of the file as AppDataStore::load gives it; empty when it cannot be read.
    static QStringList load();
};

}  // namespace orvanta
