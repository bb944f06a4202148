// The save of a new payment and what follows it: the checks, the rows stored in one
// transaction, the challan details, the pay-now offer, the post-save choice, the advice and the
// cheque; and the reprint and cancel of a viewed payment. Once the rows are stored nothing
// reports the payment unsaved.
#include <QtCore/QDebug>

#include "documents/payment_advice_pdf.h"
#include "language/app_strings.h"
#include "services/db/company_books.h"
#include "services/fy/voucher_year_check.h"
#include "services/reports/bank_net_banking.h"
#include "services/vouchers/stores/payment_voucher_lines.h"
#include "services/vouchers/stores/voucher_ledgers.h"
#include "services/vouchers/tds/tds_payment_helper.h"
#include "services/vouchers/voucher_cancel_helper.h"
#include "services/vouchers/voucher_db_helper.h"
#include "services/vouchers/voucher_dialogs.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/date_text.h"
#include "utils/money.h"
#include "vouchers/bank/payment_state.h"
#include "vouchers/common/amount_text.h"

namespace orvanta {

namespace {

const QString kPaymentKind = QStringLiteral("PAYMENT");
using Tone = BankVoucherNotice::Tone;

// The form in which the user sees a date, on the advice and its reprint. saveInCompany formats the
// stored date itself as yyyy-MM-dd, so the two must not be swapped.
QString shownDate(const QDateTime& date) {
    return date_text::hyphenated(date.date());
}

}  // namespace

// Runs the checks in a fixed order and stops at the first that fails, so the user gets one message
// at a time; nullopt means the form may be saved. _save hands the result to startSave before
// anything is read from the database. The number's uniqueness is not tested here but in
// saveInCompany, where the database is at hand.
std::optional<QString> PaymentScreenState::firstFailedCheck() const {
    const auto key = [](const char* k) { return AppStrings::of(QString::fromLatin1(k)); };
    if (_partyCode.trimmed().isEmpty()) return key("payment_select_party");
    if (_bankCashCode.trimmed().isEmpty()) return key("payment_select_bank_cash");
    // The amount is in paise, and zero or less is refused.
    if (_mainAmount() <= 0) return key("payment_enter_valid_amount");
    if (const auto k = ExtraDebitLines::incomplete(_extraDebitLines)) return AppStrings::of(*k);
    if (const auto k = PaymentVoucherLines::validate(_gridLines, kPaymentKind))
        return AppStrings::of(*k);
    // This counts lines, not distinct accounts: debits of 5000 and 3000 to the same bill-wise
    // party give a count of 2 and are refused just like two different parties. The allocation of
    // bills is made for one party code at a time.
    int billWise = 0;
    for (const DcLine& line : _gridLines)
        if (line.isDebit() && _isBillWiseAccount(line.accountCode)) ++billWise;
    if (billWise > 1) return key("payment_one_party_only");
    // overAllocation already returns finished text, so it is passed on as it is, while the other
    // checks return keys that still need looking up. A party without bill-wise accounts has no
    // bills to exceed and is not asked.
    if (partyIsBillWise())
        if (const auto over = allocation.overAllocation()) return over;
    if (_instNoController.trimmed().isEmpty()) return key("payment_enter_cheque_no");
    // saveInCompany dereferences _tdsMonth for a TDS payment without testing it, so a missing
    // month has to stop the save here.
    if (_isTdsPayment() && !_tdsMonth) return key("payment_tds_month_required");
    return std::nullopt;
}

// Runs the save from the checks to the last dialog. saveInCompany reports back through adviceRows
// and id, which live in this coroutine's frame; that frame stays suspended until the work has
// ended, so the references stay valid. Three outcomes follow: a failure text, no id because the
// save was refused, or an id, which leads on to afterSave.
QCoro::Task<> PaymentScreenState::_save() {
    if (!startSave(firstFailedCheck())) co_return;
    // The watch expires when the state is destroyed. After a suspension it has to be tested before
    // a member is touched, because the user can close the screen while a question is open.
    const Lifeline::Watch life = alive();
    // Amount and date are read before the first suspension and passed on to afterSave. The advice
    // prints these copies, not what the form holds once the dialogs are answered.
    const qint64 amount = _mainAmount();
    const QString dateText = shownDate(_voucherDate);
    std::vector<QVariantMap> adviceRows;
    std::optional<qint64> id;
    std::optional<QString> failure;
    try {
        // The payment goes into this company's database however the selection moves meanwhile.
        // A named body: GCC destroys a closure temporary inside co_await twice.
        CompanyBooks::Work body = [this, &life, &adviceRows, &id](BooksUnit& unit) {
            return saveInCompany(unit, life, adviceRows, id);
        };
        auto saving = books().runWithCompany(companyId, std::move(body));
        co_await std::move(saving);
    } catch (const std::exception& e) {
        failure = messageOf(e);
    }
    // The failure is tested before id, because id may already be set when an exception comes out
    // of runWithCompany. The debug line uses only the local text and so is written even when the
    // screen is gone; everything after the life test touches members.
    if (failure) {
        qDebug().noquote() << QStringLiteral("Error saving payment voucher: ") + *failure;
        if (life.expired()) co_return;
        // Cleared before the notice and the redraw, so the form can be corrected and saved again.
        _saving = false;
        notice(AppStrings::template_(QStringLiteral("payment_save_error_template"),
                                     {{QStringLiteral("error"), *failure}}),
               Tone::Error);
        _changed();
        co_return;
    }
    // No id and no failure means that saveInCompany returned false. It has then already released
    // the form through stopSaving, and a repeated number has had its own notice, so nothing more
    // is said here.
    if (life.expired() || !id) co_return;
    // Called outside the try block above, so an error in the later steps cannot be reported as a
    // failed save.
    auto rest = afterSave(*id, dateText, std::move(adviceRows), amount);
    co_await std::move(rest);
}

// The body of the company work: the year question, the voucher, the number check and the store, in
// that order. It gives true once the payment is stored and false when the screen has gone, the
// user declined or the number is taken. Errors are left to travel up to _save, which turns them
// into the message.
QCoro::Task<bool> PaymentScreenState::saveInCompany(BooksUnit& unit, const Lifeline::Watch& life,
                                                    std::vector<QVariantMap>& adviceRows,
                                                    std::optional<qint64>& saved) {
    const std::shared_ptr<SqliteDatabase> db = unit.database();
    const QString date = _voucherDate.date().toString(QStringLiteral("yyyy-MM-dd"));
    auto question = VoucherYearCheck::resolveFYMismatch(companyId, engineDialogs_, db, date);
    // This question may wait on the user, so it comes before the voucher is built and the number
    // is looked up. Apart from the date, what is checked and stored is then read after the answer.
    const bool goOn = co_await unit.carry(std::move(question));
    // Returns without stopSaving, since that would write to a state that no longer exists.
    if (life.expired()) co_return false;
    if (!goOn) {
        stopSaving();
        co_return false;
    }
    const QString voucherNo = _instNoController.trimmed();
    BankVoucher payment = voucher(voucherNo, date);
    // The challan row is attached to the voucher before the save, so that it is stored by the same
    // call. The main amount and the interest among the extra debit lines are passed as separate
    // figures.
    if (_isTdsPayment())
        payment.tdsChallan =
            PaymentTds::challanRow(companyId, _partyCode, *_tdsMonth, _mainAmount(),
                                   ExtraDebitLines::challanInterest(_extraDebitLines));
    // Nothing suspends between this check and the save below, so no other work on this thread can
    // take the number in between.
    if (numberTaken(*db, voucherNo)) {
        stopSaving();
        noticeKey(QStringLiteral("payment_duplicate_cheque_no"), Tone::Error);
        co_return false;
    }
    const qint64 id = BankVoucherStore::save(db, payment, &drive());
    // The advice shows the bills as they went into the voucher. The cleared amount is renamed to
    // "amount" to give the same four keys that _reprintVoucher builds from the allocation rows, so
    // both can go through adviceInput.
    for (const RowMap& row : payment.clearances)
        adviceRows.push_back(
            {{QStringLiteral("ref_no"), row.value(QStringLiteral("ref_no"))},
             {QStringLiteral("ref_date"), row.value(QStringLiteral("ref_date"))},
             {QStringLiteral("dr_cr"), row.value(QStringLiteral("dr_cr"))},
             {QStringLiteral("amount"), row.value(QStringLiteral("amount_cleared")).toDouble()}});
    // Set last: an id means that the save returned and the advice rows are complete.
    saved = id;
    co_return true;
}

// Leads the user through what follows a stored payment: challan details for a TDS payment, the
// pay-now offer for a digital one, then the choice of what next. _saving stays set through all of
// it and is released only when the closing choice is known. The arguments are taken by value
// because the coroutine outlives several suspensions, and a reference could dangle.
QCoro::Task<> PaymentScreenState::afterSave(qint64 id, QString dateText,
                                            std::vector<QVariantMap> adviceRows, qint64 amount) {
    const auto life = alive();
    noticeKey(QStringLiteral("payment_voucher_saved"), Tone::Success);
    if (_isTdsPayment()) {
        // The payment is already stored, so a failure over its challan is caught here and shown
        // with the after-save message. The later steps then still run.
        try {
            auto challan = _showChallanDialog(id, std::nullopt);
            co_await std::move(challan);
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("Error after saving payment voucher: ") +
                                      messageOf(e);
            if (!life.expired())
                notice(AppStrings::template_(QStringLiteral("payment_after_save_error_template"),
                                             {{QStringLiteral("error"), messageOf(e)}}),
                       Tone::Error);
        }
        // Stands after the handler so that it covers both ways out, the answered dialog and the
        // error.
        if (life.expired()) co_return;
    }
    if (_instType == QLatin1String("DIGITAL")) {
        co_await _askPayNowOnDesktop();
        if (life.expired()) co_return;
    }
    // Only "cheque" comes round again, so that the advice or a new entry can still be chosen after
    // printing one. For example, "cheque" followed by "print" prints the cheque on the first pass,
    // and the advice on the second before closing. adviceRows is moved from only on a pass that
    // leaves the loop, so a later pass cannot find it emptied.
    for (;;) {
        // Without a hook to ask, the payment ends as "done" and the screen closes.
        QString choice = QStringLiteral("done");
        if (hooks_.askNextStep) {
            auto question = hooks_.askNextStep(_canPrintCheque(), partyIsBillWise());
            choice = co_await std::move(question);
        }
        if (life.expired()) co_return;
        if (choice == QLatin1String("cheque")) {
            co_await _printCheque();
            if (life.expired()) co_return;
            continue;
        }
        _saving = false;
        if (choice == QLatin1String("add_new")) {
            _resetFormForNewEntry();
            co_return;
        }
        // "print" differs from "done" only by the advice; both then close. _printPaymentAdvice
        // catches exceptions itself, so a failed print does not keep the screen open. No member is
        // touched once onClose has run.
        if (choice == QLatin1String("print"))
            _printPaymentAdvice(dateText, std::move(adviceRows), money::fromPaise(amount));
        if (onClose) onClose(true);
        co_return;
    }
}

void PaymentScreenState::stopSaving() {
    _saving = false;
    _changed();
}

// Empties the form for the next payment without leaving the screen. The fields are cleared before
// the redraw and before the grid is replaced, so that neither works with the old party, bank or
// amounts.
void PaymentScreenState::_resetFormForNewEntry() {
    _voucherDate = Clock::now();
    setAmountText(QString());
    _bankNameController.clear();
    _partyNameController.clear();
    _narrationController.clear();
    _instNoController.clear();
    // CHQ is also the type for which no number is generated, so the number field stays blank for
    // the user to type.
    _instType = QStringLiteral("CHQ");
    _partyCode.clear();
    _partyGstin.clear();
    _partyAddress.clear();
    _partyGroupCode.clear();
    _bankCashCode.clear();
    _mainNarration.clear();
    _bankNarration.clear();
    allocation.chooseParty(QString());
    _tdsMonth.reset();
    // The lines need an explicit dispose before the list drops them, as in the destructor and in
    // _onGridChanged.
    for (ExtraDebitLine& line : _extraDebitLines) line.dispose();
    _extraDebitLines.clear();
    for (VoucherExtraLine& line : _bankLines) line.dispose();
    _bankLines.clear();
    _gridLines.clear();
    _changed();
    if (onReplaceGridLines) onReplaceGridLines({});
    if (onFocusGrid) onFocusGrid();
    _autoGenerateInstNo();
}

// Builds the offer from the two ledger rows without touching the database. Either row may be
// empty: a missing value is simply left out, and the party name falls back to the one on the form.
PayNowOffer PaymentScreenState::payNowOffer(const QVariantMap& bankRow,
                                            const QVariantMap& partyRow) const {
    PayNowOffer offer;
    offer.bankName = columnText(bankRow, "name_en");
    // The address entered on the bank's ledger wins. Only when it is blank is one looked up from
    // the bank's IFSC code, and with neither the dialog has no site to open.
    QString address = columnText(bankRow, "net_banking_url").trimmed();
    if (address.isEmpty())
        address =
            BankNetBanking::urlForIfsc(columnText(bankRow, "bank_ifsc_code")).value_or(QString());
    offer.site = BankNetBanking::parse(address);
    // A bank's login page over plain http would send the password in the clear.
    if (offer.site && offer.site->scheme() == QLatin1String("http"))
        offer.site->setScheme(QStringLiteral("https"));
    const QString partyName = columnText(partyRow, "name_en").isEmpty()
                                  ? _partyNameController
                                  : columnText(partyRow, "name_en");
    // The order here is the order on the dialog, and blank values are dropped. A party without
    // bank details therefore shows just its name and the amount. The amount comes from
    // firstBankAmount, as on the cheque, and not from _mainAmount.
    const std::pair<const char*, QString> rows[] = {
        {"paynow_party", partyName.trimmed()},
        {"acc_account_number_label", columnText(partyRow, "bank_account_no").trimmed()},
        {"acc_ifsc_label", columnText(partyRow, "bank_ifsc_code").trimmed()},
        {"paynow_amount", amount_text::twoDecimals(firstBankAmount())},
    };
    for (const auto& [label, value] : rows)
        if (!value.isEmpty())
            offer.details.emplace_back(AppStrings::of(QString::fromLatin1(label)), value);
    return offer;
}

// Reads the bank and party ledgers, asks, and opens the bank's page on a yes. Failing to read the
// ledgers does not cancel the offer; it is then made from what the form knows.
QCoro::Task<> PaymentScreenState::_askPayNowOnDesktop() {
    QVariantMap bankRow, partyRow;
    try {
        CompanyBooks::Work reading = [&](BooksUnit& unit) -> QCoro::Task<bool> {
            const auto db = unit.database();
            // An empty code and an unknown ledger both give an empty row, which payNowOffer treats
            // as having no details.
            const auto read = [&](const QString& code) {
                if (code.isEmpty()) return QVariantMap();
                return VoucherLedgers::one(*db, companyId, code).value_or(QVariantMap());
            };
            bankRow = read(_bankCashCode);
            partyRow = read(_partyCode);
            co_return true;
        };
        auto read = books().runWithCompany(companyId, std::move(reading));
        co_await std::move(read);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading bank details: ") + messageOf(e);
        // The bank's row may have been read before the party's failed, so both are emptied rather
        // than offering half of the details.
        bankRow.clear();
        partyRow.clear();
    }
    if (!hooks_.askPayNow) co_return;
    const PayNowOffer offer = payNowOffer(bankRow, partyRow);
    const auto life = alive();
    auto question = hooks_.askPayNow(offer);
    const bool open = co_await std::move(question);
    if (life.expired() || !open || !offer.site) co_return;
    // A missing hook, a false answer and an exception all leave this false and end in the same
    // notice. None of them affects the stored payment.
    bool opened = false;
    try {
        if (hooks_.openWebAddress) {
            auto opening = hooks_.openWebAddress(*offer.site);
            opened = co_await std::move(opening);
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error opening net-banking page: ") + messageOf(e);
    }
    if (life.expired()) co_return;
    if (!opened) noticeKey(QStringLiteral("paynow_open_failed"), Tone::Error);
}

// Gathers the advice from the company profile and the form as they stand at the call; only the
// date, bill rows and amount come from the caller. The new payment and the reprint share it, which
// keeps the two documents alike.
PaymentAdviceInput PaymentScreenState::adviceInput(const QString& date,
                                                   std::vector<QVariantMap> rows,
                                                   double amount) const {
    PaymentAdviceInput in;
    in.companyName = _companyName;
    in.companyAddress = _companyAddress;
    in.companyGstin = _companyGstin;
    in.companyPan = _companyPan;
    in.companyPhone = _companyMobile;
    in.companyEmail = _companyEmail;
    in.logoPath = _companyLogoPath.value_or(QString());
    in.date = date;
    // The instrument number doubles as the voucher's number, as in saveInCompany, so the advice
    // number and the instrument number below are the same text.
    in.adviceNo = _instNoController.trimmed();
    in.amount = amount;
    in.instrumentType = _instType;
    in.instrumentNo = _instNoController.trimmed();
    in.bankName = _bankNameController.trimmed();
    in.paperSize = _paperSize;
    in.partyName = _partyNameController.trimmed();
    in.partyAddress = _partyAddress;
    in.partyGstin = _partyGstin;
    // The bills' dates as the advice writes its own, not as they are stored.
    for (QVariantMap& row : rows) {
        const QDate stored =
            QDate::fromString(columnText(row, "ref_date"), QStringLiteral("yyyy-MM-dd"));
        // A date that is not in the stored form, an empty one included, is left as it is.
        if (stored.isValid()) row.insert(QStringLiteral("ref_date"), date_text::hyphenated(stored));
    }
    in.billRows = std::move(rows);
    return in;
}

// Errors end here with a debug line, so the callers carry on whatever happens: afterSave still
// closes the screen and the reprint still shows its notice.
void PaymentScreenState::_printPaymentAdvice(const QString& date, std::vector<QVariantMap> rows,
                                             double amount) {
    try {
        const PaymentAdviceInput in = adviceInput(date, std::move(rows), amount);
        if (hooks_.printAdvice)
            hooks_.printAdvice(in);
        else
            // Left running: the screen may close while the advice is made and printed.
            PaymentAdvicePdf::generateAndPrint(in);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error printing payment advice: ") + messageOf(e);
    }
}

// Rebuilds the rows from the loaded allocation, since a viewed payment has no rows left over from
// a save. Allocations are held in paise and the advice takes rupees: 1250050 becomes 12500.50.
void PaymentScreenState::_reprintVoucher() {
    std::vector<QVariantMap> rows;
    for (const AllocationRow& row : allocation.rows())
        rows.push_back({{QStringLiteral("ref_no"), row.refNo},
                        {QStringLiteral("ref_date"), row.refDate},
                        {QStringLiteral("dr_cr"), row.drCr},
                        {QStringLiteral("amount"), money::fromPaise(row.allocated)}});
    _printPaymentAdvice(shownDate(_voucherDate), std::move(rows), money::fromPaise(_mainAmount()));
    noticeKey(QStringLiteral("payment_regenerating_pdf"), Tone::Info);
}

// Ends when the printing task ends, which is what lets afterSave ask its question again only
// afterwards. No member is used after the await, so the life test is left to the callers that go
// on.
QCoro::Task<> PaymentScreenState::_printCheque() {
    if (!hooks_.printCheque) co_return;
    auto printing = hooks_.printCheque(ChequePrintRequest{
        _bankCashCode, companyId, _voucherDate, _partyNameController.trimmed(), firstBankAmount()});
    co_await std::move(printing);
}

// Asks for the challan details and stores them against the payment; cancelling stores nothing and
// is no error. Exceptions are not caught here, because the two callers word them differently.
QCoro::Task<> PaymentScreenState::_showChallanDialog(qint64 paymentVoucherId,
                                                     std::optional<QVariantMap> existing) {
    if (!hooks_.askChallan) co_return;
    const auto life = alive();
    auto question = hooks_.askChallan(std::move(existing), _voucherDate.date());
    const std::optional<ChallanEntry> entry = co_await std::move(question);
    if (life.expired() || !entry) co_return;
    std::optional<QVariantMap> stored;
    CompanyBooks::Work storing = [&](BooksUnit& unit) -> QCoro::Task<bool> {
        const auto db = unit.database();
        PaymentTds::storeChallan(*db, paymentVoucherId, entry->bsrCode, entry->challanNo,
                                 entry->challanDate);
        // Read back in the same work that stored it, so the view shows what the database now holds
        // and not what was typed. Add mode has no use for it, as _viewChallan belongs to a viewed
        // payment.
        if (isViewMode()) stored = TdsPaymentHelper::challanForPayment(*db, paymentVoucherId);
        co_return true;
    };
    auto store = books().runWithCompany(companyId, std::move(storing));
    co_await std::move(store);
    if (life.expired() || !isViewMode()) co_return;
    _viewChallan = stored;
    _changed();
}

// Opens the dialog with the details already stored. Here the challan is itself what is being
// saved, so a failure uses the save message, unlike the one in afterSave.
QCoro::Task<> PaymentScreenState::editViewChallan() {
    if (!loadedVoucherId) co_return;
    const auto life = alive();
    try {
        auto challan = _showChallanDialog(*loadedVoucherId, _viewChallan);
        co_await std::move(challan);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error saving challan details: ") + messageOf(e);
        if (!life.expired())
            notice(AppStrings::template_(QStringLiteral("payment_save_error_template"),
                                         {{QStringLiteral("error"), messageOf(e)}}),
                   Tone::Error);
    }
}

}  // namespace orvanta
