#pragma once
// A bill of items as a screen builds it and the item bill store keeps it: a sale, a purchase, a
// credit note or a debit note (the header's voucher_type), with its item lines, its charges and,
// on a purchase from a job worker, the TDS journal that goes with it. Ids belong to the store: a
// value carries none (an id set in it is passed over), and a bill read back is the bill saved.
#include <QtCore/QString>

#include <optional>
#include <vector>

#include "models/invoice_item_model.h"
#include "models/invoice_model.h"

namespace orvanta {

// A counted charge as stored in invoice_extra_charges: signed (a discount below zero), to the
// paisa.
struct BillCharge {
    QString accountCode;
    QString description;
    double amount = 0;

    bool operator==(const BillCharge&) const = default;
};

// The automatic TDS journal of a purchase: `amount` from the supplier to the TDS ledger, numbered
// `voucherNo` or, when a journal has that number, the first free "<voucherNo>-2", "-3", ...
// Its TDS line names the section and the base it was taken on, as every TDS line does.
struct BillTdsJournal {
    double amount = 0;
    QString ledgerCode;
    QString narration;
    QString voucherNo;
    QString sectionCode;
    // Rupees: what this bill is taxed on, earlier bills caught up included.
    double baseAmount = 0;

    bool operator==(const BillTdsJournal&) const = default;
};

struct ItemBill {
    InvoiceModel header;
    std::vector<InvoiceItemModel> lines;
    std::vector<BillCharge> charges;    // sales and purchases only
    std::optional<BillTdsJournal> tds;  // purchases only

    // Equal when every stored column is (ids passed over). Figures compare exactly: this is
    // whether two values are the same bill (a stored REAL reads back bit for bit), not whether
    // two amounts agree to the paisa (money.h).
    bool operator==(const ItemBill& other) const;
};

// The names the screens build them by.
using SaleBill = ItemBill;
using PurchaseBill = ItemBill;
using Note = ItemBill;

}  // namespace orvanta
