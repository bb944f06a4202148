#pragma once
// What the item master shows and its rules, apart from widgets: the form's texts, the HSN/SAC
// choice and the GST rate it fills (from the code list, or from the price rule of the code
// 400 ms after the last change), the unit choice, and the save, edit and delete of an item.
#include <qcoro/qcorotask.h>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>
#include <vector>

#include "models/scanned_item_result.h"
#include "services/items/item_master_store.h"
#include "vouchers/common/item_bill_sources.h"

namespace orvanta {

class AddItemScreenState final : public QObject {
    Q_OBJECT
  public:
    enum class Tone { success, error, info };
    using OnSaved = std::function<void(const QString& name)>;

    // PCS, KG, GM, LTR, ML, MTR, BOX, SET, DOZ, BAG.
    static const QStringList& units();
    // The pause before the GST rate follows a new code or price (400 ms; tests shorten it).
    static int lookupDelayMs();
    static void setLookupDelayForTests(int ms);

    // `sources` are the books the items are read from and saved in.
    AddItemScreenState(ItemBillSources sources, QString companyId, QString initialName,
                       OnSaved onSaved = {}, std::optional<QString> editItemName = std::nullopt,
                       QObject* parent = nullptr);

    // Whether GST applies to the open company (the HSN and rate fields show).
    bool gstApplies() const;

    // Texts of the fields.
    QString name, sellingPrice, purchasePrice, hsnText, gstRate, unitText;
    const std::optional<HsnSearchResult>& selectedHsn() const { return selectedHsn_; }
    const std::optional<QString>& chosenUnit() const { return chosenUnit_; }
    bool rateAutoFilled() const { return autoFilled_; }
    bool lookupRunning() const { return lookupRunning_; }
    bool lookupPending() const { return lookupTimer_.isActive(); }
    const std::optional<QString>& editedId() const { return editedId_; }
    bool saving() const { return saving_; }

    // The name as the user typed it: the first character and each one after a blank (U+0020)
    // upper-cased, the rest as typed.
    static QString titleCase(const QString& text);
    // A stored REAL as the form shows it: the shortest text with at least one decimal ("18.0").
    static QString storedText(const QVariant& value, const QString& missing);

    // Set-up: the item to edit, when one was named and exists.
    QCoro::Task<> openForEdit();

    // HSN field. Options for the text (none below 2 characters; an error gives none, printed
    // "HSN master search failed: " + error).
    QCoro::Task<std::vector<HsnSearchResult>> hsnOptions(QString text);
    void hsnTextChanged(const QString& text);
    void selectHsn(const HsnSearchResult& option);
    void sellingPriceChanged(const QString& text);
    void gstRateEdited(const QString& text);
    // The lookup the timer runs: the price rule of the code, else the selected code's rate.
    void onPriceOrHsnChanged(const QString& code, double price);

    // Unit field: the options for the typed text (all units for an empty text or the chosen
    // one; else those starting with it, then those containing it); typing picks a unit that
    // the trimmed, upper-cased text names, any other text clears the choice.
    QStringList unitOptions(const QString& text) const;
    void unitTyped(const QString& text);
    void chooseUnit(const QString& unit);

    // The field checks run by the save; each a string-table key or nullopt.
    std::optional<QString> hsnMessage() const;
    std::optional<QString> nameMessage() const;
    std::optional<QString> unitMessage() const;
    std::optional<QString> gstRateMessage() const;
    // What a price field shows under it: the text that a figure the amount limit refuses gets
    // (twenty nines), or empty. The save refuses a price with a note.
    static QString priceNote(const QString& text);

    // Saves the form. Presses while a save runs, or after one stored the item (the screen is
    // closing), are ignored (false at once). True when the item was stored (the screen then
    // closes with true).
    QCoro::Task<bool> save();
    // Every item of the company, for the long-press list (an error: nullopt, printed
    // "Error loading items: " + error).
    QCoro::Task<std::optional<std::vector<QVariantMap>>> existingItems();
    // Fills the form from an items row (edit mode).
    void startEdit(const QVariantMap& row);
    // Deletes the item of `id` and says so.
    QCoro::Task<bool> deleteItem(QString id);
    // Fills the fields the scan gave (steps of the AI scan).
    void applyScannedItem(const ScannedItemResult& scan);

  Q_SIGNALS:
    void changed();
    // A notice for the bar: the text itself (not a key).
    void notice(const QString& text, orvanta::AddItemScreenState::Tone tone);
    // The save found the name taken: the name field takes the focus.
    void focusName();
    // The save refused a price: the selling (true) or the purchase price field takes the focus.
    void focusPrice(bool selling);
    // The screen closes with this result.
    void closeWith(bool result);

  private:
    void scheduleLookup(const QString& code, double price);
    ItemRecord record() const;

    ItemBillSources sources_;
    QString companyId_;
    OnSaved onSaved_;
    std::optional<QString> editItemName_;
    std::optional<HsnSearchResult> selectedHsn_;
    std::optional<QString> chosenUnit_;
    std::optional<QString> editedId_;
    bool autoFilled_ = false;
    bool lookupRunning_ = false;
    bool saving_ = false;
    bool saved_ = false;
    QTimer lookupTimer_;
    QString lookupCode_;
    double lookupPrice_ = 0;
};

}  // namespace orvanta
