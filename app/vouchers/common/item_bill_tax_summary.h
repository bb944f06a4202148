#pragma once
// The tax summary card of a bill taxed line by line (the purchase bill and the two notes): the
// taxable value, the CGST, SGST and IGST fields and the round-off field, each of which the user
// may overwrite. The card draws the figures it is given; what a typed field does is its
// screen's (`onEdited`).
#include <QtWidgets/QFrame>

#include <functional>

class QLabel;
class QLineEdit;

namespace orvanta {

class ItemLinesPart;
struct PurchaseTotals;

class ItemBillTaxSummary : public QFrame {
  public:
    // `prefix` names the card "<prefix>Summary", the taxable value "<prefix>Taxable" and the
    // fields "<prefix>Tax0" to "<prefix>Tax3". `onEdited` receives each edit by the user: the
    // field (0 CGST, 1 SGST, 2 IGST, 3 round-off) and its text.
    ItemBillTaxSummary(const QString& prefix, std::function<void(int, const QString&)> onEdited,
                       QWidget* parent = nullptr);

    QLabel* title() const { return title_; }
    QLabel* taxableLabel() const { return taxableLabel_; }
    QLabel* taxableValue() const { return taxableValue_; }
    // 0 CGST, 1 SGST, 2 IGST, 3 round-off; none for another number.
    QLineEdit* field(int which) const;

    // "Tax Summary" with GST, else "Bill Summary"; the taxable value of `totals` to two
    // decimals; the tax rows only with GST and a taxable value above 0, CGST and SGST within
    // the state and IGST between states; each field the text `lines` holds (left alone when
    // it already shows it, so typing keeps the cursor).
    void draw(const PurchaseTotals& totals, const ItemLinesPart& lines);

    // An amount as the card and its screen show it: two decimals, halves away from zero, "0.00"
    // for an amount that rounds to zero either side.
    static QString twoDecimals(double value);
    // Sets the field's text only when it differs, so typing keeps the cursor.
    static void setTextIfChanged(QLineEdit* edit, const QString& text);

  private:
    QLabel* title_ = nullptr;
    QLabel* taxableLabel_ = nullptr;
    QLabel* taxableValue_ = nullptr;
    QWidget* taxRows_[3] = {nullptr, nullptr, nullptr};
    QLineEdit* fields_[4] = {nullptr, nullptr, nullptr, nullptr};
};

}  // namespace orvanta
