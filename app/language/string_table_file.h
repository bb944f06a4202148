#pragma once
// The string table's data file, compiled into the program: UTF-8 text, tab-separated, the
// header line "key<TAB>en<TAB>hi<TAB>pa", then one row per key with a text per language. Inside
// a cell "\n" is a line break, "\t" a tab and "\\" a backslash; nothing else is escaped and
// blanks are kept as they are. An empty cell means the row has no text in that language.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <vector>

#include "language/app_language.h"

namespace orvanta {

class StringTableFile {
  public:
    struct Row {
        QString key;
        std::array<QString, kAppLanguageCount> texts;  // indexed by AppLanguage
    };

    // Where the table is compiled in.
    static constexpr const char* kResourcePath = ":/language/strings.tsv";

    // The rows of a table file, in file order. Blank lines are skipped; a line may end in CR.
    // RAISES DataError naming the line for: bytes that are not UTF-8, a wrong header, a row with
    // another number of cells, an empty or repeated key, an unknown escape.
    static std::vector<Row> parse(const QByteArray& bytes);
    // parse() of the compiled-in table. RAISES DataError when it is missing or malformed.
    static std::vector<Row> readCompiledIn();
};

}  // namespace orvanta
