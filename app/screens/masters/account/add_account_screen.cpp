/*
 * Shows the account form as widgets over an AddAccountState, which holds the values and the rules.
 * The state calls refresh() through onChanged, and refresh() copies its values into the widgets
 * and decides which rows are visible. Start-up, saving and GSTIN verification are coroutines: each
 * takes a ScreenRef and checks it after a wait before touching members, because the screen can
 * close meanwhile. A save goes from the duplicate-name guard to the state, and its result then
 * marks fields, closes the screen or offers another entry. The widgets must be built before the
 * first refresh(), and the destructor detaches the callback before it ends open dialogs.
 */
#include "screens/masters/account/add_account_screen.h"
#include "screens/masters/account/add_account_screen_p.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/app_bar.h"
#include "navigation/navigator_stack.h"
#include "services/master_data/tds_master_service.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "navigation/app_bar.h"
#include "widgets/bars/brand_footer.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/fields/custom_required_field.h"
#include "widgets/fields/duplicate_name_guard.h"
#include "widgets/fields/first_error_focus.h"
#include "widgets/fields/text_field_key_pass.h"
#include "widgets/buttons/enter_target_buttons.h"

namespace orvanta {

namespace {

// One verifier serves all instances of the screen. It is created empty on first use, and while it
// is empty refresh() hides the verify button and _verifyGstin() does nothing.
AddAccountScreen::GstinVerifier& verifier() {
    static AddAccountScreen::GstinVerifier v;
    return v;
}

// A row that opens a breakdown: a bordered white line with its text in `text`, left-aligned
// (the theme's navy button face does not show through).
QString accountRowButtonStyle(const char* border, const char* text) {
    return QStringLiteral(
               "QPushButton { text-align: left; background: white; border: 1px solid %1; "
               "color: %2; } QPushButton:focus { background: #E8EAF6; }")
        .arg(QLatin1String(border), QLatin1String(text));
}

}  // namespace

void AddAccountScreen::setGstinVerifier(GstinVerifier v) {
    verifier() = std::move(v);
}

// initialName and onSaved are copied into members first because the originals are then moved into
// the state. Both sides need onSaved: the state calls it after an insert, and the screen tests
// whether it is set to decide if it closes straight after saving.
AddAccountScreen::AddAccountScreen(ItemBillSources sources, QString companyId, QString initialName,
                                   OnSaved onSaved, std::optional<QString> accountCode,
                                   QWidget* parent)
    : QWidget(parent), initialName_(initialName), onSaved_(onSaved) {
    setObjectName(QStringLiteral("addAccountScreen"));
    // Copied out now because sources is moved into the state on the next step, while the footer is
    // built further down.
    const MakerContact maker = sources.maker;
    state_ = std::make_unique<AddAccountState>(std::move(sources), std::move(companyId),
                                               std::move(initialName), std::move(onSaved),
                                               std::move(accountCode));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("acc_add_account_appbar"), AppScreen::welcome,
                      AppBar::Leading::logo, this);
    root->addWidget(bar_);
    pages_ = new QStackedWidget(this);
    auto* progress = new QProgressBar(pages_);
    progress->setObjectName(QStringLiteral("loadingIndicator"));
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    progress->setRange(0, 0);
    // The indicator has to be added before the form: refresh() relies on page 0 being the
    // indicator and page 1 the form.
    pages_->addWidget(progress);
    buildForm();
    root->addWidget(pages_, 1);
    root->addWidget(new BrandFooter(maker, this));

    // A press held for 600 ms opens the existing accounts. eventFilter() starts the timer on a
    // press and stops it on release or movement, so a short click never reaches the timeout.
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(600);
    connect(longPress_, &QTimer::timeout, this, [this] { _showExistingAccountsSheet(); });
    groupLongPress_ = new QTimer(this);
    groupLongPress_->setSingleShot(true);
    groupLongPress_->setInterval(600);
    connect(groupLongPress_, &QTimer::timeout, this, [this] { _openManageGroupsSheet(); });

    // The callback holds a bare `this`, so it is set only after the form is built and is cleared
    // first in the destructor.
    state_->onChanged = [this] { refresh(); };
    retranslate();
    refresh();
    // Not awaited: the task runs on by itself after the constructor returns and guards its use of
    // the screen with its own ScreenRef.
    _startUp();
}

AddAccountScreen::~AddAccountScreen() {
    // Ending the dialogs below resumes coroutines that may change the state; without the callback
    // such a change cannot refresh a screen being torn down.
    state_->onChanged = nullptr;
    // A dialog deleted with the screen would never report its end, leaving the coroutine that
    // awaits it suspended for good: end them first, with the screen counting as gone.
    closing_ = true;
    for (auto* d : findChildren<QDialog*>())
        if (d->isVisible()) d->reject();
    if (guard_) guard_->dispose();
}

QCoro::Task<> AddAccountScreen::loaded() {
    const ScreenRef self(this);
    // Returns at once when loading is over, since loadFinished has then already been emitted and
    // waiting for it would not end.
    if (!loaded_) co_await qCoro(this, &AddAccountScreen::loadFinished);
}

QCoro::Task<> AddAccountScreen::_startUp() {
    const ScreenRef self(this);
    const auto result = co_await state_->_initAndLoadData();
    if (!self) co_return;
    // Set before the signal goes out, so that a loaded() call made from a slot does not wait for a
    // signal that has already passed.
    loaded_ = true;
    refresh();
    Q_EMIT loadFinished();
    // The primary bank account is not edited here: the user gets a notice, and the screen then
    // closes with false, meaning nothing was saved.
    if (result == AddAccountState::OpenResult::bankAccount) {
        // The box is a child of the screen and can be deleted with it during the wait; QPointer
        // then turns null instead of dangling.
        QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Information, uiText("acc_primary_bank_account_title"),
                            uiText("acc_primary_bank_account_body"), QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("primaryBankNotice"));
        box->addButton(uiText("ok"), QMessageBox::AcceptRole);
        co_await runDialog(box);
        if (box) box->deleteLater();
        if (self) closeWith(false);
        co_return;
    }
    if (guard_) co_await guard_->reload();
}

void AddAccountScreen::notice(const QString& text, bool isError) {
    // Without a notice bar around the screen the message is dropped silently.
    if (auto* bar = NoticeBar::of(this))
        bar->post(text, isError ? NoticeBar::Tone::error : NoticeBar::Tone::success);
}

void AddAccountScreen::closeWith(bool result) {
    if (auto* nav = NavigatorStack::of(this)) nav->pop(result);
}

// Widgets that carry a "labelKey" property are translated in the loop: a label gets the text
// itself, a line edit gets it as its placeholder. Widgets without a key are set by hand below, and
// the closing refresh() rebuilds the texts that mix words with values.
void AddAccountScreen::retranslate() {
    for (auto* w : findChildren<QWidget*>()) {
        const QString key = w->property("labelKey").toString();
        if (key.isEmpty()) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) l->setText(AppStrings::of(key));
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setPlaceholderText(AppStrings::of(key));
    }
    group_->setPlaceholderText(uiText("acc_select_group_hint"));
    verify_->setText(uiText("gstv_button"));
    transporter_->setText(uiText("acc_transporter_declaration") + QStringLiteral("\n") +
                          uiText("acc_transporter_declaration_hint"));
    msme_->setText(uiText("acc_msme_registered_title"));
    paymentTerms_->setPlaceholderText(uiText("acc_enter_days_hint"));
    save_->setText(uiText("acc_save_account_button"));
    refresh();
}

void AddAccountScreen::changeEvent(QEvent* event) {
    // Qt sends LanguageChange when a translator is installed or removed; the base class still
    // receives the event afterwards.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Copies the state into the widgets, in that direction only. It runs after each change the state
// reports, so it must give the same picture when repeated and must not depend on what a widget
// showed before.
void AddAccountScreen::refresh() {
    // A call that comes before the save button exists has no form to fill.
    if (!save_) return;
    // Stays up while the widgets are filled, because setCurrentIndex(), setChecked() and clear()
    // emit the same signals as a change made by the user.
    refreshing_ = true;
    auto& st = *state_;
    // Read before the page is switched: it is true only on the step from the indicator to the
    // form, so pageLoaded() is not repeated by later refreshes.
    const bool loaded = !st._isLoading && pages_->currentIndex() == 0;
    pages_->setCurrentIndex(st._isLoading ? 0 : 1);
    if (loaded) NavigatorStack::pageLoaded(this);
    const auto banner = st.diffInBooksText();
    banner_->setVisible(banner.has_value());
    banner_->setText(banner.value_or(QString()));

    sync(name_->lineEdit(), st._nameController);
    // While a group is being typed the field keeps the keys; otherwise it shows the state's
    // text, empty for a fresh form.
    if (!group_->hasFocus() || st._selectedGroup) sync(group_, st._groupTextController);
    const bool party = st._isDebtorOrCreditor();
    // The GSTIN row needs both a debtor or creditor group and GST switched on.
    const bool gstRow = party && isGstApplicableNotifier().value();
    rows_[QStringLiteral("gstin")].box->setVisible(gstRow);
    sync(gstin_, st.gstin());
    gstinNote_->setVisible(!st._detectedState.isEmpty());
    gstinNote_->setText(uiText("acc_state_colon") + QStringLiteral(" ") + st._detectedState +
                        (st._gstTick() ? QStringLiteral("  ✓") : QString()));
    // The button appears only for a valid GSTIN and when a verifier has been set.
    verify_->setVisible(st._gstinValid && bool(verifier()));

    const bool asset = st._isFixedAsset();
    for (const char* r : {"assetCategory", "assetType", "purchaseDate"})
        rows_[QString::fromLatin1(r)].box->setVisible(asset);
    // The list is rebuilt on each refresh, so the selection has to be found again by its text; -1
    // leaves the box blank.
    category_->clear();
    for (const auto& [cat, rates] : st._assetCategories) category_->addItem(cat);
    category_->setCurrentIndex(
        st._selectedAssetCategory ? category_->findText(*st._selectedAssetCategory) : -1);
    assetType_->clear();
    const auto rateText = [](double r) { return AddAccountState::amountText(r); };
    int typeIndex = -1;
    for (const auto& [cat, rates] : st._assetCategories) {
        if (!st._selectedAssetCategory || cat != *st._selectedAssetCategory) continue;
        for (const auto& r : rates) {
            // The count before the item is added is the index it will get: for a match on the
            // third rate, two items are already in and typeIndex becomes 2.
            if (st._selectedAssetRate && r.assetCode == st._selectedAssetRate->assetCode)
                typeIndex = assetType_->count();
            assetType_->addItem(r.description + QStringLiteral(" (") + rateText(r.ratePercent) +
                                QStringLiteral("%)"));
        }
    }
    assetType_->setCurrentIndex(typeIndex);
    rateNote_->setVisible(st._selectedAssetRate.has_value());
    if (st._selectedAssetRate)
        rateNote_->setText(AppStrings::template_(
            QStringLiteral("acc_it_rate_template"),
            {{QStringLiteral("rate"), rateText(st._selectedAssetRate->ratePercent)}}));
    purchaseDate_->setText(st._purchaseDate ? dmy(st._purchaseDate->date()) : uiText("acc_select_date"));
    halfRate_->setVisible(st._purchaseDate &&
                          AddAccountState::_isLessThan180DaysInFY(st._purchaseDate->date()));
    halfRate_->setText(uiText("acc_half_rate_warning"));

    // The text depends on whether TDS applies: either the information on deduction or the note
    // that there is no TAN.
    jobWorkPaid_->setVisible(st._isJobWorkPaid());
    jobWorkPaid_->setText(isTdsApplicableNotifier().value() ? uiText("acc_job_work_paid_tds_info")
                                                            : uiText("acc_tds_no_tan"));

    for (const char* r : {"mobile", "email", "pan", "address", "pinCity", "state", "paymentTerms"})
        rows_[QString::fromLatin1(r)].box->setVisible(party);
    sync(mobile_, st._phoneController);
    sync(email_, st._emailController);
    sync(pan_, st.pan());
    // While the GSTIN is valid the PAN is not typed by hand, so the field is both read-only and
    // disabled.
    pan_->setReadOnly(st._gstinValid);
    pan_->setEnabled(!st._gstinValid);
    panNote_->setText(st._gstinValid ? uiText("acc_pan_autofetched")
                      : st._panValid ? uiText("acc_valid_pan")
                                     : uiText("acc_pan_manual_helper"));
    // Green stands for a ticked GSTIN or a valid PAN, grey for a GSTIN that is valid but not
    // ticked, and red for the rest, which includes an empty PAN.
    const char* panColour = (st._gstTick() || st._panValid) ? "#2E7D32"
                            : st._gstinValid                ? "#616161"
                                                            : "#C62828";
    panNote_->setStyleSheet(
        QStringLiteral("font-size: 12px; color: %1;").arg(QLatin1String(panColour)));
    jobWorkerTds_->setVisible(party && st._isJobWorker());
    if (st._isJobWorker()) {
        QString text;
        // The cases go in order: no TDS at all, then a rate resolved from the PAN and the
        // sections, then a note that no rate is available.
        if (!isTdsApplicableNotifier().value()) {
            text = uiText("acc_tds_no_tan");
        } else if (const auto tds = TdsMasterService::resolveJobWorker(st.pan(), st._tdsSections)) {
            // The rate is a fraction. 0.01 shows as "1" and 0.015 as "1.50"; the tolerance lets
            // 0.07 * 100, which floating point makes slightly more than 7, still show as "7".
            const double pct = tds->rate * 100;
            const QString rate = std::fabs(pct - std::round(pct)) < 1e-9
                                     ? QString::number(qint64(std::round(pct)))
                                     : QString::number(pct, 'f', 2);
            text =
                uiText("acc_tds_applicable") + QStringLiteral(": ") + tds->section.title +
                QStringLiteral(" @ ") + rate + QStringLiteral("%") +
                (tds->higherRate ? QStringLiteral(" — ") + uiText("acc_tds_no_pan_higher") : QString());
        } else {
            text = uiText("acc_tds_rate_unavailable");
        }
        jobWorkerTds_->setText(QStringLiteral("🧾 ") + text);
    }
    // Job workers have their own TDS line above, so the transporter declaration is offered only to
    // other parties, and only with dynamic TDS on.
    transporter_->setVisible(party && !st._isJobWorker() && isTdsDynamicNotifier().value());
    transporter_->setChecked(st._transporterDeclaration);
    sync(address_, st._addressController);
    sync(pincode_, st.pincode());
    // A pale yellow field shows that a PIN look-up is still running.
    pincode_->setStyleSheet(st._pincodeLoading ? QStringLiteral("background: #FFFDE7;")
                                               : QString());
    sync(city_, st._cityController);
    sync(stateField_, st._stateController);
    // A state detected from the GSTIN locks this field, so that the two cannot disagree.
    stateField_->setReadOnly(!st._detectedState.isEmpty());
    msme_->setVisible(party);
    msme_->setChecked(st._isMsmeRegistered);
    rows_[QStringLiteral("msme")].box->setVisible(party && st._isMsmeRegistered);
    sync(msmeNo_, st._msmeNoController);
    sync(paymentTerms_, st._paymentTermsController);
    if (paymentTermsLabel_)
        paymentTermsLabel_->setText(st._isPaymentTermsMandatory()
                                        ? uiText("acc_payment_terms_mandatory_label")
                                        : uiText("acc_payment_terms_label"));

    const bool openingShown = st._shouldShowOpeningBalance();
    rows_[QStringLiteral("opening")].box->setVisible(openingShown);
    sync(opening_, st._openingBalanceController);
    // Capital accounts show a fixed side instead of the choice, and stock accounts show neither.
    side_->setVisible(!st._isCapitalAccount() && !st._isStockAccount());
    fixedSide_->setVisible(st._isCapitalAccount());
    side_->setCurrentText(st._openingSide);
    billRow_->setVisible(openingShown && party);
    const double target = AddAccountState::parseAmount(st._openingBalanceController);
    if (st._openingBills.empty()) {
        billRow_->setText(QStringLiteral("🧾 ") + uiText("acc_add_bill_breakdown_optional") +
                          QStringLiteral("  ›"));
        billRow_->setStyleSheet(accountRowButtonStyle("#9E9E9E", "#1A1A1A"));
    } else {
        // Bills that do not add up to the opening balance turn the row orange and add a note; a
        // matching breakdown is green, and an empty one stays grey because it is optional.
        const bool match = AddAccountState::billsMatch(st._openingBills, target);
        billRow_->setText(
            QStringLiteral("🧾 ") +
            AppStrings::template_(
                QStringLiteral("acc_opening_bills_summary_template"),
                {{QStringLiteral("count"), QString::number(st._openingBills.size())},
                 {QStringLiteral("amount"), money2(AddAccountState::billsSum(st._openingBills))}}) +
            (match ? QString() : uiText("acc_breakdown_mismatch_note")) + QStringLiteral("  ›"));
        billRow_->setStyleSheet(match ? accountRowButtonStyle("#2E7D32", "#2E7D32")
                                      : accountRowButtonStyle("#E65100", "#B34700"));
    }
    const bool bank = st._isBankAccount();
    bankRow_->setVisible(openingShown && bank);
    // Issued and deposited cheques count together for the colour and for choosing the text, but
    // the summary gives them separately.
    const size_t items = st._issuedItems.size() + st._depositedItems.size();
    bankRow_->setText(
        QStringLiteral("🏦 ") +
        (items == 0
             ? uiText("acc_add_uncleared_cheques_optional")
             : AppStrings::template_(
                   QStringLiteral("acc_uncleared_cheques_summary_template"),
                   {{QStringLiteral("issued"), QString::number(st._issuedItems.size())},
                    {QStringLiteral("deposited"), QString::number(st._depositedItems.size())}})) +
        QStringLiteral("  ›"));
    bankRow_->setStyleSheet(items == 0 ? accountRowButtonStyle("#9E9E9E", "#1A1A1A")
                                       : accountRowButtonStyle("#2E7D32", "#2E7D32"));
    // Account number and IFSC follow _hasBankDetails(), while net banking and branch are for bank
    // accounts only; all four also need the opening balance to be shown.
    const bool details = openingShown && st._hasBankDetails();
    rows_[QStringLiteral("accountNo")].box->setVisible(details);
    rows_[QStringLiteral("ifsc")].box->setVisible(details);
    rows_[QStringLiteral("netBanking")].box->setVisible(openingShown && bank);
    rows_[QStringLiteral("branch")].box->setVisible(openingShown && bank);
    sync(accountNo_, st._bankAccountNoController);
    sync(ifsc_, st._ifscController);
    sync(netBanking_, st._netBankingUrlController);
    sync(branch_, st._branchAddressController);
    // The button is off during a save; _saveAccount() still checks for itself, since it may be
    // called in other ways.
    save_->setEnabled(!st._isSaving);
    refreshing_ = false;
}

// Refills the list with the groups that match the typed text. Each item keeps its group's code,
// because the visible text is made for display, and groups that are not system groups get a figure
// after their name.
void AddAccountScreen::refreshGroupList() {
    groupList_->clear();
    for (const auto& g : state_->groupsMatching(group_->text())) {
        auto* item = new QListWidgetItem(state_->groupDisplayText(g) +
                                         (g.isSystem ? QString() : QStringLiteral("  👤")));
        item->setData(Qt::UserRole, g.code);
        groupList_->addItem(item);
    }
    // Highlighting the first match lets Enter pick it without an arrow key.
    if (groupList_->count() > 0) groupList_->setCurrentRow(0);
}

// The item carries only a code, so the group is looked up in the state's current list. If the code
// is no longer there nothing is picked, but the list is still hidden.
void AddAccountScreen::pickHighlightedGroup() {
    auto* item = groupList_->currentItem();
    if (!item) return;
    const QString code = item->data(Qt::UserRole).toString();
    for (const auto& g : state_->_groups) {
        if (g.code != code) continue;
        state_->_onGroupPicked(g);
        sync(group_, state_->_groupTextController);
        break;
    }
    groupList_->hide();
}

// Handles the group field apart from the other watched widgets. Returning true swallows a key that
// was used for the list; mouse and focus events are only observed and go on to the widget.
bool AddAccountScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == group_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
                // The first arrow key only opens the list and leaves the first match highlighted;
                // the next one moves.
                if (!groupList_->isVisible()) {
                    refreshGroupList();
                    groupList_->show();
                    return true;
                }
                const int step = key->key() == Qt::Key_Down ? 1 : -1;
                const int row =
                    std::clamp(groupList_->currentRow() + step, 0, groupList_->count() - 1);
                groupList_->setCurrentRow(row);
                groupList_->scrollToItem(groupList_->currentItem(),
                                         QAbstractItemView::PositionAtCenter);
                return true;
            }
            // Enter is taken only while the list is open; otherwise it passes through and keeps
            // its usual meaning in the form.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                groupList_->isVisible()) {
                pickHighlightedGroup();
                return true;
            }
            // Escape closes just the list here and is swallowed, so it does not also act on the
            // screen.
            if (key->key() == Qt::Key_Escape && groupList_->isVisible()) {
                groupList_->hide();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The short delay keeps the list there for a click on one of its rows, which takes the
            // focus off the field first. With the list as context object, the timer does nothing
            // once the list is deleted.
            QTimer::singleShot(150, groupList_, [list = groupList_] { list->hide(); });
        } else if (event->type() == QEvent::MouseButtonPress) {
            // The group field has its own long press, which opens the group management instead of
            // the existing accounts.
            groupLongPress_->start();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            groupLongPress_->stop();
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        longPress_->start();
    } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove) {
        // Moving the mouse cancels the press too, so dragging to select text does not open the
        // sheet.
        longPress_->stop();
    }
    return QWidget::eventFilter(watched, event);
}

// Errors are matched to rows by name. A row without an error gets its old message hidden, so
// calling this with an empty map clears them all.
void AddAccountScreen::showFieldErrors(const QMap<QString, QString>& errors) {
    for (auto& [name, row] : rows_) {
        if (!row.error) continue;
        const QString key = errors.value(name);
        row.error->setVisible(!key.isEmpty());
        row.error->setText(key.isEmpty() ? QString() : AddAccountState::fieldErrorText(key));
    }
    // The name field is not marked through a row's error label; it shows its error through its own
    // validation.
    if (errors.contains(QStringLiteral("name"))) name_->validate();
}

// Gathers one widget for each field in error, the name first, and leaves the choice and the
// scrolling to focusFirstFieldInError(). A row with no control that Tab stops on adds nothing.
void AddAccountScreen::focusFirstError(const QMap<QString, QString>& errors) {
    std::vector<QWidget*> fields;
    if (errors.contains(QStringLiteral("name"))) fields.push_back(name_->lineEdit());
    for (const auto& [name, row] : rows_) {
        if (!errors.contains(name) || !row.box) continue;
        // The row's text field, else its first control that Tab stops on.
        QWidget* field = nullptr;
        for (QWidget* w : row.box->findChildren<QWidget*>()) {
            if (!(w->focusPolicy() & Qt::TabFocus)) continue;
            if (TextFieldKeyPass::isTextField(w)) {
                field = w;
                break;
            }
            // Remembers the first control as a fallback while the search for a text field goes on.
            if (!field) field = w;
        }
        if (field) fields.push_back(field);
    }
    focusFirstFieldInError(findChild<QScrollArea*>(QStringLiteral("accountForm")), fields);
}

QCoro::Task<> AddAccountScreen::_saveAccount() {
    const ScreenRef self(this);
    // Checked before the guard is reloaded. Two calls can still both get past this during that
    // wait; the state's own check then answers the later one with busy.
    if (state_->_isSaving) co_return;
    if (guard_) {
        // The names are read again just before saving, so the check for duplicates works on
        // current data.
        co_await guard_->reload();
        if (!self) co_return;
    }
    const auto result = co_await state_->_saveAccount();
    if (!self) co_return;
    using Kind = AddAccountState::SaveResult::Kind;
    // Runs for successful results too, which clears messages left by an earlier attempt.
    showFieldErrors(result.fieldErrors);
    switch (result.kind) {
        case Kind::busy:
            co_return;
        case Kind::refused:
        case Kind::failed:
            // A name already taken sends the focus straight to the name, because that refusal
            // comes from the store and has no entry in fieldErrors.
            if (result.focusName)
                name_->lineEdit()->setFocus();
            else
                focusFirstError(result.fieldErrors);
            if (!result.message.isEmpty()) notice(result.message, true);
            co_return;
        case Kind::updated:
            notice(result.message, false);
            closeWith(true);
            co_return;
        case Kind::inserted:
            break;
    }
    // With a callback set, the state has already passed the new name on, so the screen closes
    // without offering another entry.
    if (onSaved_) {
        closeWith(true);
        co_return;
    }
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, uiText("acc_account_saved_title"),
                                                AddAccountState::savedBody(result.paymentNote),
                                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("accountSavedDialog"));
    auto* done = box->addButton(uiText("done"), QMessageBox::AcceptRole);
    box->addButton(uiText("add_another"), QMessageBox::RejectRole)
        ->setObjectName(QStringLiteral("accountSavedAddAnother"));
    done->setObjectName(QStringLiteral("accountSavedDone"));
    box->setDefaultButton(qobject_cast<QPushButton*>(done));
    box->setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    drawEnterTargetButtons(box);
    co_await runDialog(box);
    // Read before deleteLater() and only compared as a pointer afterwards. If the box has gone,
    // clicked is null.
    QAbstractButton* const clicked = box ? box->clickedButton() : nullptr;
    if (box) box->deleteLater();
    if (!self) co_return;
    // Only Done closes the screen; any other end of the dialog goes on to a fresh form.
    if (clicked == done) {
        closeWith(true);
        co_return;
    }
    co_await state_->_resetFormForNewEntry();
    if (!self) co_return;
    sync(group_, state_->_groupTextController);  // the field may have had the keys
    showFieldErrors({});
    // The account just saved now counts as an existing name, so the guard has to learn it before
    // the next entry is typed.
    if (guard_) co_await guard_->reload();
    if (!self) co_return;
    // The next account starts with its name.
    name_->lineEdit()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> AddAccountScreen::_verifyGstin() {
    const ScreenRef self(this);
    if (!state_->_gstinValid) {
        notice(uiText("gstv_enter_valid"), true);
        co_return;
    }
    // An empty std::function would throw when called, so this test has to come first.
    if (!verifier()) co_return;
    const auto taxpayer = co_await verifier()(this, state_->gstin());
    // An empty answer means there is no taxpayer to apply, and the form stays as it was.
    if (!self || !taxpayer) co_return;
    // The form is filled before the result is shown, so the values are in place while the user
    // reads it. No member is used after that last wait, so no further check of the screen is
    // needed.
    state_->applyVerifiedTaxpayer(*taxpayer);
    if (taxpayer->showResult) co_await taxpayer->showResult(this);
}

}  // namespace orvanta
