#pragma once
// The credit note (sale return) screen: a customer's goods come back against a sale bill.
#include <optional>

#include "vouchers/notes/note_screen.h"

namespace orvanta {

class CreditNoteScreen final : public NoteScreen {
  public:
    // `sources` handed to the state; `mode` "add" or "view" ("view" shows the saved voucher
    // `voucherId` read-only).
    CreditNoteScreen(ItemBillSources sources, QString companyId, QString mode,
                     std::optional<int> voucherId, QWidget* parent = nullptr)
        : NoteScreen(std::move(sources), NoteKind::credit, std::move(companyId), std::move(mode),
                     voucherId, parent) {
        setObjectName(QStringLiteral("creditNoteScreen"));
    }
};

}  // namespace orvanta
