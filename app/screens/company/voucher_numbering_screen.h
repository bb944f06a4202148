#pragma once
// The voucher configuration screen: one card per voucher type with its numbering, entry and
// print settings, Cancel and Save. It edits VoucherNumberingState only; Save writes it.
#include <qcoro/qcorotask.h>
#include <QtWidgets/QWidget>

#include <vector>

#include "screens/company/voucher_numbering_state.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvanta {

class AppBar;
struct MakerContact;

class VoucherNumberingScreen final : public QWidget {
    Q_OBJECT
  public:
    // `sources`: the preferences the settings are kept in and the books of the open company;
    // `maker`: whose contacts the footer shows.
    VoucherNumberingScreen(ItemBillSources sources, const MakerContact& maker,
                           QWidget* parent = nullptr);

    const VoucherNumberingState& state() const { return state_; }
    AppBar* appBar() const { return bar_; }
    // The head of card `index`: Enter or Space opens it and closes any other.
    QPushButton* cardHead(int index) const;

    QCoro::Task<> _saveConfiguration();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct Card {
        QWidget* frame = nullptr;
        QPushButton* head = nullptr;
        QLabel* title = nullptr;
        QLabel* preview = nullptr;
        QLabel* arrow = nullptr;
        QWidget* section = nullptr;
    };

    void _initVoucherConfigs();
    void buildCards();
    void toggleCard(int index);
    // Builds the section of card `index` afresh (after a change that shows or hides controls),
    // keeping the focus on the control of the same name.
    void rebuildSection(int index);
    QWidget* buildSection(int index);
    void refreshHeads();
    void cancel();
    void retranslate();

    VoucherNumberingState state_;
    AppBar* bar_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    std::vector<Card> cards_;
    bool saving_ = false;
};

}  // namespace orvanta
