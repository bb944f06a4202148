// The shared CSV reader: never crashes; either an error for a quote never closed, or rows whose
// line numbers rise and stay within the text.
#include <QtCore/QString>

#include "fuzz_entry.h"
#include "utils/data_error.h"
#include "utils/files/csv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const auto rows = orvanta::CsvReader::readRows(text);
        const qsizetype lines = text.count(u'\n') + text.count(u'\r') + 1;
        int last = 0;
        for (const auto& row : rows) {
            FUZZ_REQUIRE(!row.cells.isEmpty());
            FUZZ_REQUIRE(row.line > last && row.line <= lines);
            last = row.line;
        }
        FUZZ_REQUIRE(orvanta::CsvReader::parse(text).size() == rows.size());
    } catch (const orvanta::DataError&) {
        FUZZ_REQUIRE(text.contains(u'"'));
    }
    return 0;
}
