#pragma once
// The two-letter code of an Indian state or union territory from its name, read from the
// master-data file "state_master.csv" (lines of GST code, name, two-letter code).
#include <QtCore/QString>

#include <map>
#include <optional>
#include <utility>

namespace orvanta {

class StateAlphaCodeMapper {
  public:
    static StateAlphaCodeMapper& instance();
    // A mapper over a table of its own (as parse() gives it), reading no file.
    explicit StateAlphaCodeMapper(std::map<QString, QString> table) : table_(std::move(table)) {}
    // Forgets the table, so the next lookup reads the file again (tests).
    static void resetForTests();

    // The code in capitals, or nullopt for a name that normalises to nothing or a state the
    // file does not list. The file is read at the first lookup of such a name and kept for the
    // process.
    std::optional<QString> getAlphaCode(const QString& name);

    // The name trimmed, lower-cased, with every character removed that is not a letter a to z
    // or a letter or vowel sign of the Devanagari or Gurmukhi script ("Jammu & Kashmir" gives
    // "jammukashmir", "पंजाब" stays "पंजाब").
    static QString _normalize(const QString& name);

    // Normalised name -> code from a state file's text: the heading line skipped, lines whose
    // third field is not exactly two letters or whose name normalises to nothing left out, a
    // later line wins. RAISES DataError naming the file and line for a line whose number of
    // comma-separated fields differs from the heading's.
    static std::map<QString, QString> parse(const QString& text);

  private:
    StateAlphaCodeMapper() = default;
    // parse() of the data file; a refused line ends the reading with a line on the debug
    // output, keeping what was read until then. An unreadable file gives nothing.
    static std::map<QString, QString> _load();
    static void _read(const QString& text, std::map<QString, QString>& table);

    std::optional<std::map<QString, QString>> table_;
};

}  // namespace orvanta
