// The string table's file format: rows or a DataError, never a crash; a row always has a key.
#include <QtCore/QByteArray>

#include "fuzz_entry.h"
#include "language/string_table_file.h"
#include "utils/data_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto rows = orvanta::StringTableFile::parse(
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        for (const auto& row : rows) FUZZ_REQUIRE(!row.key.isEmpty());
    } catch (const orvanta::DataError&) {
    }
    return 0;
}
