#pragma once
// The debit note (purchase return) screen: goods go back to a supplier against a purchase bill.
#include <optional>

#include "vouchers/notes/note_screen.h"

namespace orvanta {

class DebitNoteScreen final : public NoteScreen {
  public:
    // `sources` handed to the state; `mode` "add" or "view" ("view" shows the saved voucher
    // `voucherId` read-only).
    DebitNoteScreen(ItemBillSources sources, QString companyId, QString mode,
                    std::optional<int> voucherId, QWidget* parent = nullptr)
        : NoteScreen(std::move(sources), NoteKind::debit, std::move(companyId), std::move(mode),
                     voucherId, parent) {
        setObjectName(QStringLiteral("debitNoteScreen"));
    }
};

}  // namespace orvanta
