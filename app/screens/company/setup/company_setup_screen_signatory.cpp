// The company set-up's signatory dialog.
#include "screens/company/setup/company_setup_screen.h"
#include "screens/company/setup/company_setup_screen_p.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "platform/message_channel.h"
#include "screens/company/bill_series_screen.h"
#include "screens/masters/gst_verify_dialog.h"
#include "screens/security/company_security_service.h"
#include "services/lookup/ifsc_lookup.h"
#include "services/lookup/pincode_lookup.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/fields/custom_required_field.h"
#include "widgets/icons/circular_progress_indicator.h"
#include "widgets/pages/page_background.h"

namespace orvanta {

// ---- the signatory dialog -------------------------------------------------------------

void CompanySetupScreen::_showProprietorDialog(QWidget* focusAfter) {
    if (state_->companyId().isEmpty()) return;
    const CompanySetupState::Signatory seed = state_->signatorySeed();
    auto* d = new QDialog(this);
    d->setObjectName(s("signatoryDialog"));
    d->setWindowTitle(uiText("csetup_asig_title"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(d);
    v->addWidget(setupHeading(uiText("csetup_asig_title"), d));
    v->addWidget(new QLabel(uiText("csetup_asig_subtitle"), d));
    const auto capitalised = [d](QLineEdit* e) {
        QObject::connect(e, &QLineEdit::textEdited, d, [e](const QString& text) {
            setTextKeepingCursor(e, CompanySetupState::_capitalizeWords(text));
        });
    };
    auto* name = field(uiText("csetup_asig_name_label"), d);
    name->setText(seed.name);
    capitalised(name);
    v->addWidget(name);
    auto* father = field(uiText("csetup_asig_father_label"), d);
    father->setObjectName(s("fatherField"));
    father->setText(seed.fatherName);
    capitalised(father);
    v->addWidget(father);
    auto* designation = new QComboBox(d);
    designation->setObjectName(s("designationPicker"));
    designation->setToolTip(uiText("csetup_asig_designation_label"));
    designation->addItem(uiText("csetup_asig_designation_label"), QVariant());
    for (const char* name : {"Proprietor", "Karta", "Partner", "Director", "Manager", "CEO"})
        designation->addItem(s(name), s(name));
    if (seed.designation) designation->setCurrentIndex(designation->findData(*seed.designation));
    v->addWidget(designation);
    QLineEdit* dpin = nullptr;
    QLineEdit* din = nullptr;
    QDateEdit* dob = nullptr;
    auto dobChosen = std::make_shared<bool>(seed.dob.has_value());
    if (seed.holderType == s("F") || seed.holderType == s("C")) {
        const bool firm = seed.holderType == s("F");
        QLineEdit* e = field(firm ? s("DPIN") : s("DIN"), d);
        e->setObjectName(firm ? s("dpinField") : s("dinField"));
        e->setText(firm ? seed.dpin : seed.din);
        upperCaseAsTyped(e);
        v->addWidget(e);
        QLabel* help = helpLine(d);
        help->setText(firm ? s("Designated Partner Identification Number")
                           : s("Director Identification Number"));
        v->addWidget(help);
        (firm ? dpin : din) = e;
    } else {
        v->addWidget(new QLabel(uiText("csetup_dob_label"), d));
        dob = new QDateEdit(d);
        dob->setObjectName(s("dobField"));
        dob->setCalendarPopup(true);
        dob->setDisplayFormat(s("dd/MM/yyyy"));
        dob->setDateRange(QDate(1900, 1, 1), QDate::currentDate());
        dob->setDate(seed.dob.value_or(QDate(1990, 1, 1)));
        dob->setSpecialValueText(uiText("csetup_select"));
        connect(dob, &QDateEdit::dateChanged, d, [dobChosen] { *dobChosen = true; });
        v->addWidget(dob);
    }
    auto* pinRow = new QHBoxLayout;
    auto* pin = field(uiText("csetup_asig_pincode_label"), d, 6);
    pin->setValidator(new QRegularExpressionValidator(QRegularExpression(s("^\\d{0,6}$")), pin));
    pinRow->addWidget(pin, 1);
    auto* pinRing = new CircularProgressIndicator(16, d);
    pinRing->hide();
    pinRow->addWidget(pinRing);
    v->addLayout(pinRow);
    QLabel* pinHelp = helpLine(d);
    pinHelp->setText(uiText("csetup_asig_pincode_helper"));
    v->addWidget(pinHelp);
    auto* address = new QPlainTextEdit(seed.address, d);
    address->setTabChangesFocus(true);
    address->setObjectName(s("signatoryAddress"));
    address->setPlaceholderText(uiText("csetup_asig_address_label"));
    address->setFixedHeight(address->fontMetrics().lineSpacing() * 2 + 16);
    v->addWidget(address);
    QLabel* addressHelp = helpLine(d);
    addressHelp->setText(uiText("csetup_asig_address_helper"));
    v->addWidget(addressHelp);
    QLabel* error = errorLine(d);
    v->addWidget(error);
    QPointer<QDialog> dialog(d);
    const std::function<PincodeLookup&()> pincodes = sources_.common.pincodes;
    connect(pin, &QLineEdit::textEdited, d,
            [dialog, pin, pinRing, address, pincodes](const QString& text) {
                if (text.size() != 6 || !PincodeLookup::isAskable(text)) return;
                pinRing->show();
                [](QPointer<QDialog> dialog, QLineEdit* pin, CircularProgressIndicator* ring,
                   QPlainTextEdit* address, std::function<PincodeLookup&()> pincodes,
                   QString asked) -> QCoro::Task<> {
                    QCoro::Task<PincodeLookup::Answer> asking = pincodes().lookUp(asked);
                    const PincodeLookup::Answer a = co_await std::move(asking);
                    // Applied only while the dialog is open and its field still holds what asked.
                    if (!dialog || !dialog->isVisible()) co_return;
                    if (pin->text() != asked) {
                        // The ring stays only while the request for the current text runs.
                        if (!PincodeLookup::isAskable(pin->text())) ring->hide();
                        co_return;
                    }
                    ring->hide();
                    if (a.outcome != PincodeLookup::Outcome::found) co_return;
                    address->setPlainText(CompanySetupState::signatoryAddressWith(
                        address->toPlainText(), a.officeName, a.district, a.state, asked));
                }(dialog, pin, pinRing, address, pincodes, text);
            });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* later = new QPushButton(uiText("csetup_later"), d);
    connect(later, &QPushButton::clicked, d, &QDialog::reject);
    buttons->addWidget(later);
    auto* saveButton = new QPushButton(uiText("save"), d);
    saveButton->setObjectName(s("signatorySave"));
    buttons->addWidget(saveButton);
    v->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, d,
            [this, d, name, father, designation, dpin, din, dob, dobChosen, address, error,
             holder = seed.holderType] {
                CompanySetupState::Signatory sig;
                sig.name = name->text();
                sig.fatherName = father->text();
                sig.address = address->toPlainText();
                sig.holderType = holder;
                if (designation->currentData().isValid())
                    sig.designation = designation->currentData().toString();
                if (dpin) sig.dpin = dpin->text();
                if (din) sig.din = din->text();
                if (dob && *dobChosen) sig.dob = dob->date();
                const QString refusal = state_->saveSignatory(sig);
                if (!refusal.isEmpty()) {
                    error->setText(AppStrings::of(refusal));
                    error->show();
                    return;
                }
                d->accept();
                NoticeBar::of(this)->post(uiText("csetup_details_saved"), NoticeBar::Tone::success);
            });
    if (focusAfter) {
        QPointer<QWidget> next(focusAfter);
        connect(d, &QDialog::finished, this, [next] {
            if (next && next->isEnabled()) next->setFocus(Qt::OtherFocusReason);
        });
    }
    d->setModal(true);
    d->resize(460, d->sizeHint().height());
    d->open();
}

}  // namespace orvanta
