#pragma once
// A journal and a contra voucher as their screens build them and the debit-credit voucher store
// keeps them. Each part is the row of its table by column; ids and the links between the rows
// belong to the store (a value carries none), and a voucher read back is the voucher saved.
#include <optional>
#include <vector>

#include "models/row_map.h"

namespace orvanta {

// The automatic TDS journal saved with a journal (its tds_against_journal_id the journal's id):
// numbered by its header's voucher_no or, when a journal has that number, the first free
// "<voucher_no>-2", "-3", ...
struct LinkedTdsJournal {
    RowMap header;                // journal_master
    std::vector<RowMap> entries;  // journal_entries

    bool operator==(const LinkedTdsJournal& other) const;
};

struct JournalVoucher {
    RowMap header;                // journal_master
    std::vector<RowMap> entries;  // journal_entries, in their order on the screen
    std::optional<LinkedTdsJournal> tds;

    // Equal when every part holds the same rows (stored_rows::same: a column left out is NULL).
    bool operator==(const JournalVoucher& other) const;
};

// A contra voucher is one contra_voucher_master row.
struct ContraVoucher {
    RowMap row;

    bool operator==(const ContraVoucher& other) const;
};

}  // namespace orvanta
