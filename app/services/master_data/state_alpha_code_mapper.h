#pragma once
// The two-letter code of an Indian state or union territory from its name, read from the
// master-data file "state_master.csv" (lines of GST code, name, two-letter code).
#include <QtCore/QString>

#include <map>
#include <optional>

namespace orvanta {

class StateAlphaCodeMapper {
public:
    static StateAlphaCodeMapper& instance();
    // Forgets the table, so the next lookup reads the file again (tests).
    static void resetForTests();

    // The code in capitals, or nullopt for a blank name or a state the file does not list.
    // The file is read at the first lookup of a non-blank name and kept for the process.
    std::optional<QString> getAlphaCode(const QString& name);

    // The name trimmed, lower-cased, with every character other than a to z removed.
    static QString _normalize(const QString& name);

private:
    StateAlphaCodeMapper() = default;
    // Normalised name -> code, from the lines whose third field is exactly two letters; a later
    // line wins. An unreadable file gives what was read until then (nothing).
    static std::map<QString, QString> _load();

    std::optional<std::map<QString, QString>> table_;
};

}  // namespace orvanta
