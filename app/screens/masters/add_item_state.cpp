/*
 * Holds the text fields of one item being created or edited, checks them, and reads and writes the
 * item through the company's books. Typing and picking arrive through the change methods, while
 * the HSN code and selling price meet in one delayed lookup that fills in the GST rate. record()
 * turns the texts into an ItemRecord, and save() validates, looks for a duplicate name and then
 * stores that record. Database work is handed to runWithCompany and awaited, so the state can be
 * destroyed in the meantime; code that touches the state after such a wait checks a QPointer
 * first.
 */
#include "screens/masters/add_item_state.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

#include <cmath>
#include <exception>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "models/unit_table.h"
#include "services/db/company_books.h"
#include "services/master_data/hsn_slab_rules.h"
#include "services/tax/gst/gst_rates.h"
#include "utils/data_error.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "utils/text/typed_figure.h"
#include "vouchers/common/amount_text.h"
#include "widgets/fields/duplicate_name_guard.h"

namespace orvanta {

namespace {

// Shared by all instances in the process. A new value counts from the next scheduleLookup() call;
// a timer already running keeps the delay it was started with.
int g_lookupMs = 400;

// Text that does not read as a figure gives the fallback, so each caller decides what blank or
// malformed input means: 0 for prices, -1 for the GST rate in record().
double numberOr(const QString& text, double fallback) {
    return readTypedFigure(text).value_or(fallback);
}

}  // namespace

const QStringList& AddItemScreenState::units() {
    // The order here is the order unitOptions() offers. These are the codes shown for picking, and
    // record() passes the chosen one through canonicalUnit(), so the stored code can differ.
    static const QStringList list = {
        QStringLiteral("PCS"), QStringLiteral("KG"),  QStringLiteral("GM"),  QStringLiteral("LTR"),
        QStringLiteral("ML"),  QStringLiteral("MTR"), QStringLiteral("BOX"), QStringLiteral("SET"),
        QStringLiteral("DOZ"), QStringLiteral("BAG")};
    return list;
}

int AddItemScreenState::lookupDelayMs() {
    return g_lookupMs;
}

void AddItemScreenState::setLookupDelayForTests(int ms) {
    g_lookupMs = ms;
}

AddItemScreenState::AddItemScreenState(ItemBillSources sources, QString companyId,
                                       QString initialName, OnSaved onSaved,
                                       std::optional<QString> editItemName, QObject* parent)
    : QObject(parent),
      name(std::move(initialName)),
      sources_(std::move(sources)),
      companyId_(std::move(companyId)),
      onSaved_(std::move(onSaved)),
      editItemName_(std::move(editItemName)) {
    // Single shot, so each start gives at most one lookup, and the next one needs another
    // scheduleLookup().
    lookupTimer_.setSingleShot(true);
    // The lambda reads the code and price when the timer fires, not when it is connected, so it
    // works on the last pair scheduled.
    connect(&lookupTimer_, &QTimer::timeout, this,
            [this]() { onPriceOrHsnChanged(lookupCode_, lookupPrice_); });
}

bool AddItemScreenState::gstApplies() const {
    return isGstApplicableNotifier().value();
}

// Raises the first letter and each letter after a space, and leaves the rest as typed: "basmati
// rICE" becomes "Basmati RICE". Letters after a hyphen or a tab are not raised.
QString AddItemScreenState::titleCase(const QString& text) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (i == 0 || out[i - 1] == u' ') out[i] = out[i].toUpper();
    return out;
}

// Turns a database value into field text. An invalid or null value gives `missing`, and types
// other than double use their own string form.
QString AddItemScreenState::storedText(const QVariant& value, const QString& missing) {
    if (!value.isValid() || value.isNull()) return missing;
    if (value.typeId() == QMetaType::Double) {
        QString t = money::shortestText(value.toDouble());
        // A whole double gets a decimal part, so a shortest text of "12" becomes "12.0". Text with
        // a point or an exponent stays as it is, and the n and i tests keep ".0" off "nan" and
        // "inf".
        if (!t.contains(u'.') && !t.contains(u'e') && !t.contains(u'n') && !t.contains(u'i'))
            t += QStringLiteral(".0");
        return t;
    }
    return value.toString();
}

// Loads the item to be edited by its name. Without a name it does nothing, and when the read fails
// or finds no row the fields keep what they had.
QCoro::Task<> AddItemScreenState::openForEdit() {
    if (!editItemName_) co_return;
    QPointer<AddItemScreenState> self(this);
    std::optional<QVariantMap> row;
    try {
        // Copies in the coroutine frame: the body refers to these and not to members, so it does
        // not depend on the state outliving the wait.
        const QString companyId = companyId_;
        const QString wanted = *editItemName_;
        CompanyBooks::Work find = [&companyId, &wanted,
                                   &row](BooksUnit& unit) -> QCoro::Task<bool> {
            row = ItemMasterStore::findItem(*unit.database(), companyId, wanted);
            co_return true;
        };
        auto finding = sources_.books->runWithCompany(companyId, std::move(find));
        co_await std::move(finding);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading item: ") + messageOf(e);
        co_return;
    }
    if (self && row) startEdit(*row);
}

void AddItemScreenState::startEdit(const QVariantMap& row) {
    // Keeping the id is what makes save() update this row instead of inserting a new one, even if
    // the name is changed.
    editedId_ = row.value(QStringLiteral("id")).toString();
    name = row.value(QStringLiteral("item_name")).toString();
    sellingPrice = storedText(row.value(QStringLiteral("selling_price")), QStringLiteral("0.0"));
    purchasePrice = storedText(row.value(QStringLiteral("purchase_price")), QStringLiteral("0.0"));
    gstRate = storedText(row.value(QStringLiteral("gst_rate")), QStringLiteral("0"));
    const QVariant unit = row.value(QStringLiteral("unit"));
    // A stored unit counts as chosen without being looked up in units(), because the master can
    // hold a code such as KGS where the list has KG.
    if (unit.isValid() && !unit.isNull()) {
        chosenUnit_ = unit.toString();
        unitText = unit.toString();
    } else {
        chosenUnit_.reset();
        unitText.clear();
    }
    const QString code = row.value(QStringLiteral("hsn_code")).toString();
    // The stored code and rate stand in for a picked search result, so a change of selling price
    // can schedule a lookup and the stored rate serves as its fallback.
    selectedHsn_ = HsnSearchResult{code, QStringLiteral("Loaded Code"),
                                   numberOr(row.value(QStringLiteral("gst_rate")).toString(), 0)};
    hsnText = code;
    Q_EMIT changed();
}

// Fewer than two characters after trimming give an empty list without touching the database. A
// failed search also gives an empty list, so the caller cannot tell it from no match. `text` is
// taken by value because the body refers to it during the wait.
QCoro::Task<std::vector<HsnSearchResult>> AddItemScreenState::hsnOptions(QString text) {
    if (text.trimmed().size() < 2) co_return std::vector<HsnSearchResult>{};
    try {
        std::vector<HsnSearchResult> found;
        CompanyBooks::Work search = [&text, &found](BooksUnit& unit) -> QCoro::Task<bool> {
            found = ItemMasterStore::searchHsn(*unit.database(), text);
            co_return true;
        };
        auto searching = sources_.books->runWithCompany(companyId_, std::move(search));
        co_await std::move(searching);
        co_return found;
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("HSN master search failed: ") + messageOf(e);
    }
    co_return std::vector<HsnSearchResult>{};
}

void AddItemScreenState::hsnTextChanged(const QString& text) {
    hsnText = text;
    // Emptying the field drops the picked code together with its rate; without a picked code a
    // rate typed by hand stays.
    if (text.isEmpty() && selectedHsn_) {
        selectedHsn_.reset();
        gstRate.clear();
        autoFilled_ = false;
    }
    Q_EMIT changed();
}

void AddItemScreenState::selectHsn(const HsnSearchResult& option) {
    selectedHsn_ = option;
    hsnText = option.code;
    // The option's own rate shows at once. The lookup scheduled below can replace it with a slab
    // rate that depends on the selling price.
    if (option.gstRate) {
        gstRate = GstRates::text(*option.gstRate);
        autoFilled_ = true;
    }
    scheduleLookup(option.code, numberOr(sellingPrice, 0));
    Q_EMIT changed();
}

void AddItemScreenState::sellingPriceChanged(const QString& text) {
    sellingPrice = text;
    // Without a picked code there is nothing to look up, and only the text is kept. An unreadable
    // price is looked up as 0.
    if (selectedHsn_) scheduleLookup(selectedHsn_->code, numberOr(text, 0));
}

// A hand edit ends the auto-filled mark. changed() is emitted only when that mark goes, not for
// each key.
void AddItemScreenState::gstRateEdited(const QString& text) {
    gstRate = text;
    if (autoFilled_) {
        autoFilled_ = false;
        Q_EMIT changed();
    }
}

void AddItemScreenState::scheduleLookup(const QString& code, double price) {
    lookupCode_ = code;
    lookupPrice_ = price;
    // Starting a running timer restarts it, so quick typing leads to one lookup. With the 400 ms
    // delay, keys at 0, 150 and 300 ms give a single lookup at about 700 ms, with the last price.
    lookupTimer_.start(g_lookupMs);
}

void AddItemScreenState::onPriceOrHsnChanged(const QString& code, double price) {
    if (code.trimmed().isEmpty()) return;
    lookupRunning_ = true;
    // The slab rule for this code and price comes first, then the rate that came with the picked
    // code. When neither exists, gstRate and its auto-filled mark stay as they were.
    if (const auto slab = HsnSlabRules::rateFor(code.trimmed(), price)) {
        gstRate = GstRates::text(*slab);
        autoFilled_ = true;
    } else if (selectedHsn_ && selectedHsn_->gstRate) {
        gstRate = GstRates::text(*selectedHsn_->gstRate);
        autoFilled_ = true;
    }
    lookupRunning_ = false;
    Q_EMIT changed();
}

QStringList AddItemScreenState::unitOptions(const QString& text) const {
    const QString typed = text.trimmed().toUpper();
    // Blank text, or text equal to the chosen unit, gives the whole list, so opening the field
    // after a choice still offers the other units.
    if (typed.isEmpty() || (chosenUnit_ && typed == *chosenUnit_)) return units();
    QStringList starting, containing;
    for (const QString& u : units()) {
        // Units that start with the text come before those that merely contain it, both in list
        // order: "m" gives ML, MTR, GM.
        if (u.startsWith(typed))
            starting.append(u);
        else if (u.contains(typed))
            containing.append(u);
    }
    return starting + containing;
}

void AddItemScreenState::unitTyped(const QString& text) {
    unitText = text.toUpper();
    const QString typed = unitText.trimmed();
    // Only a complete code counts as chosen. "kg " chooses KG, while "k" clears the earlier
    // choice, and unitMessage() then reports an error until a full code is typed or picked.
    if (units().contains(typed))
        chosenUnit_ = typed;
    else
        chosenUnit_.reset();
    Q_EMIT changed();
}

void AddItemScreenState::chooseUnit(const QString& unit) {
    chosenUnit_ = unit;
    unitText = unit;
    Q_EMIT changed();
}

// Returns a string key, not display text; save() resolves it through AppStrings. The trimmed code
// must have 4, 6 or 8 characters, so "10063" with five is refused. With GST off no code is asked
// for.
std::optional<QString> AddItemScreenState::hsnMessage() const {
    if (!gstApplies()) return std::nullopt;
    const QString code = hsnText.trimmed();
    if (code.isEmpty()) return QStringLiteral("additem_hsn_required");
    if (code.size() != 4 && code.size() != 6 && code.size() != 8)
        return QStringLiteral("additem_hsn_length_invalid");
    return std::nullopt;
}

std::optional<QString> AddItemScreenState::nameMessage() const {
    if (name.trimmed().isEmpty()) return QStringLiteral("additem_name_error");
    return std::nullopt;
}

std::optional<QString> AddItemScreenState::unitMessage() const {
    if (!chosenUnit_) return QStringLiteral("additem_select_unit_error");
    return std::nullopt;
}

// An empty result means the figure is accepted, which save() relies on when it tests both prices.
QString AddItemScreenState::priceNote(const QString& text) {
    return figure_limits::refusesAmount(text) ? amount_text::tooLargeText() : QString();
}

std::optional<QString> AddItemScreenState::gstRateMessage() const {
    if (gstApplies() && gstRate.trimmed().isEmpty())
        return QStringLiteral("additem_gst_required_error");
    return std::nullopt;
}

ItemRecord AddItemScreenState::record() const {
    ItemRecord r;
    r.companyId = companyId_;
    r.itemName = name.trimmed();
    r.purchasePrice = numberOr(purchasePrice, 0);
    r.sellingPrice = numberOr(sellingPrice, 0);
    r.hsnCode = gstApplies() ? hsnText.trimmed() : QString();
    // With GST on, an unreadable rate becomes -1 rather than 0, so that it does not pass for a
    // zero rate when save() tests it with GstRates::isStandard(). With GST off the rate is 0 and
    // the code is empty, whatever the fields still hold.
    r.gstRate = gstApplies() ? numberOr(gstRate, -1) : 0;
    // Bills and returns carry unit codes: the master's KG, GM and ML are stored as KGS, GMS, MLT.
    r.unit = canonicalUnit(chosenUnit_.value_or(QString()));
    return r;
}

// The bodies given to runWithCompany capture by reference only: locals of these coroutines live
// in their frames until the awaited work ends, and GCC mishandles lambdas with non-trivial
// captures as temporaries of a co_await expression.
QCoro::Task<bool> AddItemScreenState::save() {
    // No busy look, but one save at a time: a second press would store the item twice.
    if (saving_ || saved_) co_return false;
    saving_ = true;
    QPointer<AddItemScreenState> self(this);
    // Clears saving_ on each way out of the coroutine, early returns included, so a refused or
    // failed save can be tried again. It holds a QPointer because the state may be gone by then.
    struct Done {
        QPointer<AddItemScreenState> state;
        ~Done() {
            if (state) state->saving_ = false;
        }
    } done{self};

    const auto hsn = hsnMessage();
    const bool pricesFit = priceNote(purchasePrice).isEmpty() && priceNote(sellingPrice).isEmpty();
    const bool valid = !nameMessage() && !hsn && !unitMessage() && !gstRateMessage() && pricesFit;
    if (!valid) {
        // The argument is true when the purchase price fits, meaning the selling price is the one
        // too large. If both are too large it is false, and the purchase price comes first.
        if (!pricesFit) Q_EMIT focusPrice(priceNote(purchasePrice).isEmpty());
        if (hsn) Q_EMIT notice(AppStrings::of(*hsn), Tone::error);
        Q_EMIT changed();  // the fields show their messages
        co_return false;
    }

    // Taken before the first wait, so typing that goes on while the books are read does not change
    // the record that is compared and stored.
    const ItemRecord item = record();
    const QString companyId = companyId_;
    const std::optional<QString> editedId = editedId_;
    QStringList names;
    try {
        CompanyBooks::Work read = [&companyId, &editedId,
                                   &names](BooksUnit& unit) -> QCoro::Task<bool> {
            names = ItemMasterStore::otherItemNames(*unit.database(), companyId, editedId);
            co_return true;
        };
        auto reading = sources_.books->runWithCompany(companyId, std::move(read));
        co_await std::move(reading);
    } catch (const std::exception& e) {
        // A failed read leaves no names to compare, so the save goes on to the store step, which
        // reports its own failure to the user.
        names.clear();
        qDebug().noquote() << QStringLiteral("Database Save Error: ") + messageOf(e);
    }
    if (!self) co_return false;
    // Both sides go through the same normalization, so names that differ only in what it evens out
    // count as duplicates.
    const QString normalized = DuplicateNameGuard::normalize(item.itemName);
    for (const QString& other : names) {
        if (DuplicateNameGuard::normalize(other) == normalized) {
            Q_EMIT focusName();
            Q_EMIT notice(AppStrings::of(QStringLiteral("additem_duplicate_name")), Tone::error);
            co_return false;
        }
    }
    if (gstApplies() && !GstRates::isStandard(item.gstRate)) {
        Q_EMIT notice(AppStrings::of(QStringLiteral("additem_invalid_gst_rate")), Tone::error);
        co_return false;
    }

    const bool gst = gstApplies();
    try {
        // Filled only by an insert; an update keeps the id it already has.
        qint64 id = 0;
        CompanyBooks::Work store = [&item, &editedId, gst,
                                    &id](BooksUnit& unit) -> QCoro::Task<bool> {
            SqliteDatabase& db = *unit.database();
            // The new code stays in the list even when the item's save fails after it.
            if (gst && !item.hsnCode.isEmpty() && !ItemMasterStore::hsnExists(db, item.hsnCode))
                ItemMasterStore::addHsnCode(db, item.hsnCode, item.gstRate, item.unit);
            if (editedId)
                ItemMasterStore::updateItem(db, *editedId, item);
            else
                id = ItemMasterStore::insertItem(db, item);
            co_return true;
        };
        auto storing = sources_.books->runWithCompany(companyId, std::move(store));
        co_await std::move(storing);
        // The item is already stored here, so the result is true even if the state is gone, but
        // then neither the notice nor onSaved_ follows.
        if (!self) co_return true;
        // From here on a further save() returns false at once. It is set only after the store
        // succeeded, so a failure leaves saving possible.
        saved_ = true;
        if (!editedId_) editedId_ = QString::number(id);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Database Save Error: ") + messageOf(e);
        if (self) Q_EMIT notice(QStringLiteral("Error saving item: ") + messageOf(e), Tone::error);
        co_return false;
    }
    Q_EMIT notice(AppStrings::of(QStringLiteral("additem_saved_success")), Tone::success);
    if (onSaved_) onSaved_(item.itemName);
    // Checked again because onSaved_ is the caller's code and may destroy this state.
    if (self) Q_EMIT closeWith(true);
    co_return true;
}

// An empty vector means the company has no items, while nullopt means the list could not be read.
QCoro::Task<std::optional<std::vector<QVariantMap>>> AddItemScreenState::existingItems() {
    try {
        const QString companyId = companyId_;
        std::vector<QVariantMap> items;
        CompanyBooks::Work list = [&companyId, &items](BooksUnit& unit) -> QCoro::Task<bool> {
            items = ItemMasterStore::listItems(*unit.database(), companyId);
            co_return true;
        };
        auto listing = sources_.books->runWithCompany(companyId, std::move(list));
        co_await std::move(listing);
        co_return items;
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading items: ") + messageOf(e);
    }
    co_return std::nullopt;
}

// The result tells whether the delete went through, even when the state is gone by then; only the
// notices depend on it still being there.
QCoro::Task<bool> AddItemScreenState::deleteItem(QString id) {
    QPointer<AddItemScreenState> self(this);
    const QString companyId = companyId_;
    try {
        CompanyBooks::Work remove = [&companyId, &id](BooksUnit& unit) -> QCoro::Task<bool> {
            ItemMasterStore::deleteItem(*unit.database(), companyId, id);
            co_return true;
        };
        auto removing = sources_.books->runWithCompany(companyId, std::move(remove));
        co_await std::move(removing);
    } catch (const std::exception& e) {
        if (self)
            Q_EMIT notice(QStringLiteral("Error deleting item: ") + messageOf(e), Tone::error);
        co_return false;
    }
    if (self) Q_EMIT notice(AppStrings::of(QStringLiteral("additem_deleted_success")), Tone::info);
    co_return true;
}

// Overwrites only what the scan delivered: a missing value, or an empty name or code, leaves the
// field as it was.
void AddItemScreenState::applyScannedItem(const ScannedItemResult& scan) {
    if (scan.name && !scan.name->isEmpty()) name = *scan.name;
    if (scan.hsnCode && !scan.hsnCode->isEmpty()) {
        hsnText = *scan.hsnCode;
        selectedHsn_ = HsnSearchResult{*scan.hsnCode, QStringLiteral("AI Scan"), scan.gstRate};
    }
    // A scanned unit is taken only if units() lists it in upper case, so "kg" sets KG and an
    // unlisted word keeps the present unit.
    if (scan.unit && units().contains(scan.unit->toUpper())) {
        chosenUnit_ = scan.unit->toUpper();
        unitText = *chosenUnit_;
    }
    // Only a standard rate reaches the rate field.
    if (scan.gstRate && GstRates::isStandard(*scan.gstRate)) {
        gstRate = GstRates::text(*scan.gstRate);
        autoFilled_ = true;
    }
    // Prices are written with two decimals, so 12.5 becomes "12.50".
    if (scan.purchasePrice) purchasePrice = QString::number(*scan.purchasePrice, 'f', 2);
    if (scan.sellingPrice) sellingPrice = QString::number(*scan.sellingPrice, 'f', 2);
    Q_EMIT notice(AppStrings::of(QStringLiteral("additem_fields_autofilled")), Tone::info);
    Q_EMIT changed();
}

}  // namespace orvanta
