#pragma once
// The e-way bill pieces of a goods voucher as its screen places them: the e-way section (transport
// details and the Generate button) inside the form, the number-and-date section below it, the
// lock banner that heads a locked form, the challan scan button, and the lock of the form region.
// Each draws its voucher through an EwaySectionBinding (the sale bill's or the debit note's) and
// turns clicks and typing into calls on it.
#include <QtCore/QDate>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace orvanta {

class SaleBillScreenState;

// What the e-way pieces read and change of a voucher, and the texts they show. The pointed-to
// fields belong to the voucher's state, which must outlive the pieces.
struct EwaySectionBinding {
    struct Texts {
        QString heading, badge, transporter, vehicle, distance, generate;
        QString numberHeading;  // empty: no heading over the number section
        QString numberNote, numberLabel, dateLabel, update;
        QString locked, unlock;
    };
    QString* transporter = nullptr;
    QString* vehicle = nullptr;
    QString* distance = nullptr;
    QString* number = nullptr;
    QString* numberError = nullptr;  // none: the voucher keeps no error of the number
    std::optional<QDate>* date = nullptr;
    std::function<void(const QDate&)> setDate;  // the picked date; none: written into `date`
    std::function<Texts()> texts;  // asked at every redraw (language, tax kind)
    std::function<bool()> isViewMode;
    std::function<bool()> isLocked;
    std::function<void()> generate;
    std::function<void()> update;
    std::function<void()> unlock;
    std::function<void(const QString&)> paste;  // the clipboard's text
    std::function<QDate()> today;

    // The sale bill's fields, texts and flows.
    static EwaySectionBinding of(SaleBillScreenState& state);
};

// "E-Way Bill": the badge, transporter, vehicle and distance, and "Generate E-Way Bill JSON".
class SaleBillEwaySection : public QFrame {
  public:
    // `state` must outlive the section.
    explicit SaleBillEwaySection(SaleBillScreenState& state, QWidget* parent = nullptr);
    explicit SaleBillEwaySection(EwaySectionBinding binding, QWidget* parent = nullptr);
    // Draws the state (texts in the interface language in force).
    void refresh();
    QLineEdit* transporterField() const { return transporter_; }
    QLineEdit* vehicleField() const { return vehicle_; }
    QLineEdit* distanceField() const { return distance_; }
    QPushButton* generateButton() const { return generate_; }

  private:
    EwaySectionBinding b_;
    QLabel* heading_;
    QLabel* badge_;
    QLabel* transporterLabel_;
    QLabel* vehicleLabel_;
    QLabel* distanceLabel_;
    QLineEdit* transporter_;
    QLineEdit* vehicle_;
    QLineEdit* distance_;
    QPushButton* generate_;
};

// "E-Way Bill No. / Date": the twelve-digit number with its paste button, the date box and, in
// view mode, "Update E-Way Bill Details". Stays usable while the bill is locked.
class SaleBillEwayNumberSection : public QFrame {
  public:
    explicit SaleBillEwayNumberSection(SaleBillScreenState& state, QWidget* parent = nullptr);
    explicit SaleBillEwayNumberSection(EwaySectionBinding binding, QWidget* parent = nullptr);
    void refresh();
    QLineEdit* numberField() const { return number_; }
    QPushButton* dateBox() const { return date_; }
    QPushButton* updateButton() const { return update_; }
    // The paste button inside the number field: the clipboard's first twelve digits.
    void pasteFromClipboard();

  private:
    void pickDate();

    EwaySectionBinding b_;
    QLabel* heading_;
    QLabel* note_;
    QLabel* numberLabel_;
    QLabel* numberError_;
    QLabel* dateLabel_;
    QLineEdit* number_;
    QPushButton* date_;
    QPushButton* update_;
};

// The red banner of a locked bill with "Unlock Invoice", the one control of the bill region
// that stays usable.
class SaleBillLockBanner : public QFrame {
  public:
    explicit SaleBillLockBanner(SaleBillScreenState& state, QWidget* parent = nullptr);
    explicit SaleBillLockBanner(EwaySectionBinding binding, QWidget* parent = nullptr);
    void refresh();
    QPushButton* unlockButton() const { return unlock_; }

  private:
    EwaySectionBinding b_;
    QLabel* text_;
    QPushButton* unlock_;
};

// "Scan Challan (OCR)", 42 pixels high; "Scanning..." and disabled while a scan runs.
class SaleBillChallanScanButton : public QPushButton {
  public:
    explicit SaleBillChallanScanButton(SaleBillScreenState& state, QWidget* parent = nullptr);
    void refresh();

  private:
    SaleBillScreenState& state_;
};

// The read-only rule of the bill region: while `locked`, every control of `region` takes no
// input, except `exempt` (the unlock button), which stays usable with its parents.
void lockBillRegion(QWidget* region, bool locked, QWidget* exempt);

}  // namespace orvanta
