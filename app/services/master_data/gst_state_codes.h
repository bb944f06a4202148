#pragma once
// The two-digit GST state codes that open a GSTIN, with the states' names as bills print them,
// and the code of a state written by name (a ledger's state) from "state_master.csv".
#include <QtCore/QString>

#include <optional>

namespace orvanta {

class GstStateCodes {
  public:
    // The state's name for a code of the 36 ("03" -> "Punjab"); nullopt for any other text
    // (there is no 25 and no 28).
    static std::optional<QString> nameOf(const QString& code);
    // "Punjab (03)" for a code of the table; empty otherwise.
    static QString labelOf(const QString& code);
    // The first two characters of the trimmed GSTIN; empty when it has fewer than two.
    static QString codeOfGstin(const QString& gstin);
    // The code of a state name as the data file lists it ("Delhi", "new delhi" -> "07"); names
    // are compared as StateAlphaCodeMapper normalises them. nullopt for an empty or unlisted
    // name, and when the file cannot be read. Reads the file at every call (it is small).
    static std::optional<QString> codeOfStateName(const QString& name);
};

}  // namespace orvanta
