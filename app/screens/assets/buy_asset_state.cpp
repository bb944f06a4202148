/*
 * Works out the figures of a fixed-asset purchase from the typed texts and turns them into a
 * balanced journal. The texts are kept as typed, and each figure is computed from them in whole
 * paise when asked for, so the tax line, the grand total, the checks and the journal share one
 * calculation. The setters store a value and emit changed(). load() fills the account lists that
 * the selections index, and save() goes ahead only when validate() finds nothing wrong.
 */
#include "screens/assets/buy_asset_state.h"

#include <cmath>

#include "language/app_strings.h"
#include "services/assets/asset_purchase_store.h"
#include "services/assets/asset_voucher_lists.h"
#include "services/db/company_books.h"
#include "services/tax/gst/gst_rates.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "vouchers/common/amount_text.h"

namespace orvanta {

namespace {

// Text that yields no amount counts as 0, so the totals can be worked out at any moment while the
// user is still typing; validate() is what stops such a base amount from being saved.
double buyNumber(const QString& text) {
    return figure_limits::readAmount(text).value_or(0.0);
}

// The typed GST rate when it is one the program knows; nothing otherwise (-18, 7, 1e300).
std::optional<double> buyRate(const QString& text) {
    const std::optional<double> rate = figure_limits::readAmount(text);
    if (!rate || !GstRates::isStandard(*rate)) return std::nullopt;
    return rate;
}

QString buyRupees(qint64 paise) { return QStringLiteral("₹") + money::fixedText(money::fromPaise(paise)); }

int buyIndexOf(const std::vector<QVariantMap>& list, const QString& code) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].value(QStringLiteral("account_code")).toString() == code)
            return static_cast<int>(i);
    return -1;
}

QString buyCodeAt(const std::vector<QVariantMap>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size())
               ? list[static_cast<size_t>(index)].value(QStringLiteral("account_code")).toString()
               : QString();
}

RowMap buyLine(const QString& account, const char* side, qint64 paise) {
    return {{QStringLiteral("account_code"), account},
            {QStringLiteral("entry_type"), QString::fromLatin1(side)},
            {QStringLiteral("amount"), money::fromPaise(paise)}};
}

}  // namespace

BuyAssetState::BuyAssetState(CompanyBooks& books, QString companyId, QObject* parent)
    : AssetVoucherState(AssetVoucherKind::buy, books, std::move(companyId), parent) {}

BuyAssetState::~BuyAssetState() = default;

// credit_ is an index into whichever list this returns, so it loses its meaning when side_
// changes.
const std::vector<QVariantMap>& BuyAssetState::creditAccounts() const {
    return side_ == CreditSide::bankCash ? bankCash_ : parties_;
}

qint64 BuyAssetState::basePaise() const { return money::toPaise(buyNumber(amountText_)); }

// Dividing by 200 takes half of a percentage rate: 1000.40 at 18 gives 90.036, which becomes 9004
// paise.
qint64 BuyAssetState::halfGstPaise() const {
    if (gstType_ != GstType::intraState) return 0;
    return money::toPaise(buyNumber(amountText_) * buyRate(gstRateText_).value_or(0.0) / 200.0);
}

qint64 BuyAssetState::gstPaise() const {
    switch (gstType_) {
        case GstType::none:
            return 0;
        case GstType::intraState:
            // Doubling the rounded half keeps the GST equal to the two lines that are posted:
            // 1000.40 at 18 gives 2 * 9004 = 18008 paise, while the single interstate figure below
            // is 180.072, or 18007 paise.
            return 2 * halfGstPaise();
        case GstType::interState:
            break;
    }
    return money::toPaise(buyNumber(amountText_) * buyRate(gstRateText_).value_or(0.0) / 100.0);
}

qint64 BuyAssetState::roundOffPaise() const { return money::toPaise(buyNumber(roundOffText_)); }

qint64 BuyAssetState::grandTotalPaise() const {
    return basePaise() + gstPaise() + roundOffPaise();
}

QString BuyAssetState::taxLine() const {
    if (gstType_ == GstType::intraState)
        return QStringLiteral("CGST: ") + buyRupees(halfGstPaise()) + QStringLiteral("   SGST: ") +
               buyRupees(halfGstPaise());
    if (gstType_ == GstType::interState) return QStringLiteral("IGST: ") + buyRupees(gstPaise());
    return QString();
}

QString BuyAssetState::grandTotalText() const {
    return uiText("buyasset_grand_total") + QStringLiteral(": ") + buyRupees(grandTotalPaise());
}

// Proposes the round-off that brings base plus GST to a whole rupee. For 1000.40 at 18 in two
// halves the total is 118048 paise; adding 50 and dividing by 100 gives 1180 rupees, so the
// round-off becomes 118000 - 118048 = -48 paise, or -0.48. It emits nothing, which leaves the one
// changed() to the calling setter.
void BuyAssetState::_autoSuggestRoundOff() {
    const qint64 total = basePaise() + gstPaise();
    if (total <= 0) return;
    const qint64 rounded = (total + 50) / 100 * 100;  // halves away from zero; total > 0
    const QString current = roundOffText_.trimmed();
    if (!current.isEmpty() && current != QStringLiteral("0")) return;
    roundOffText_ = money::fixedText(money::fromPaise(rounded - total));
}

void BuyAssetState::setAmountText(const QString& text) {
    amountText_ = text;
    _autoSuggestRoundOff();
    Q_EMIT changed();
}

void BuyAssetState::setGstRateText(const QString& text) {
    gstRateText_ = text;
    _autoSuggestRoundOff();
    Q_EMIT changed();
}

void BuyAssetState::setRoundOffText(const QString& text) {
    roundOffText_ = text;
    Q_EMIT changed();
}

void BuyAssetState::setGstType(GstType type) {
    gstType_ = type;
    Q_EMIT changed();
}

void BuyAssetState::setCreditSide(CreditSide side) {
    side_ = side;
    // The old index pointed into the other list and would name an unrelated account in this one.
    credit_ = -1;
    Q_EMIT changed();
}

void BuyAssetState::selectAsset(int index) {
    asset_ = index >= 0 && index < static_cast<int>(assets_.size()) ? index : -1;
    Q_EMIT changed();
}

void BuyAssetState::selectCredit(int index) {
    credit_ = index >= 0 && index < static_cast<int>(creditAccounts().size()) ? index : -1;
    _autoDetectGstTypeFromParty();
    Q_EMIT changed();
}

// Compares the first two characters of both GSTINs, which are the state code: 27 against 27 gives
// the intrastate split, 27 against 24 gives IGST. With bank or cash, no selection, or a GSTIN
// shorter than two characters on either side, the current type is left as it is.
void BuyAssetState::_autoDetectGstTypeFromParty() {
    if (side_ != CreditSide::party || credit_ < 0) return;
    const QString party =
        parties_[static_cast<size_t>(credit_)].value(QStringLiteral("gstin")).toString().trimmed();
    const QString own = companyGstin_.trimmed();
    if (party.size() < 2 || own.size() < 2) return;
    gstType_ = party.left(2) == own.left(2) ? GstType::intraState : GstType::interState;
}

QCoro::Task<> BuyAssetState::load() {
    // The state may be destroyed while the read is awaited. The watch taken beforehand tells that,
    // and after the wait no member is touched until it has been checked.
    const Lifeline::Watch alive = alive_.watch();
    const QString companyId = this->companyId();
    std::optional<AssetPurchaseLists> lists;
    QCoro::Task<bool> reading = readInUnit([&lists, companyId](SqliteDatabase& db) {
        lists = AssetVoucherLists::forPurchase(db, companyId);
    });
    co_await reading;
    if (alive.expired()) co_return;
    if (lists) {
        // The codes must be taken from the old lists before these are replaced, since an index
        // means nothing in the new ones. An account that has gone from its list ends as -1, so
        // validate() asks for it again.
        const QString assetCode = buyCodeAt(assets_, asset_);
        const QString creditCode = buyCodeAt(creditAccounts(), credit_);
        assets_ = std::move(lists->assets);
        bankCash_ = std::move(lists->bankCash);
        parties_ = std::move(lists->parties);
        companyGstin_ = lists->gstin;
        asset_ = buyIndexOf(assets_, assetCode);
        credit_ = buyIndexOf(creditAccounts(), creditCode);
    }
    Q_EMIT changed();
}

QString BuyAssetState::fieldNote(Field field) const {
    switch (field) {
        case Field::amount:
            return figure_limits::refusesAmount(amountText_) ? amount_text::tooLargeText()
                                                              : QString();
        case Field::gstRate:
            // A blank rate gets no message here, so the field stays quiet while it is being filled
            // in; validate() refuses it separately.
            if (gstType_ == GstType::none || gstRateText_.trimmed().isEmpty() ||
                buyRate(gstRateText_))
                return QString();
            return uiText("additem_invalid_gst_rate");
        case Field::roundOff:
            if (figure_limits::refusesAmount(roundOffText_)) return amount_text::tooLargeText();
            // A round-off may change the total, never take a purchase to nothing or less.
            if (basePaise() > 0 && grandTotalPaise() <= 0)
                return uiText("buyasset_round_off_total_not_positive");
            return QString();
        case Field::asset:
        case Field::creditAccount:
            break;
    }
    return QString();
}

// The checks stop at the first fault, so their order decides which field the user is told about;
// the credit account comes last.
std::optional<BuyAssetState::FieldError> BuyAssetState::validate() const {
    if (asset_ < 0) return FieldError{Field::asset, uiText("buyasset_select_asset_validator")};
    const QString amount = amountText_.trimmed();
    if (amount.isEmpty()) return FieldError{Field::amount, uiText("buyasset_enter_amount")};
    for (const Field f : {Field::amount, Field::gstRate, Field::roundOff})
        if (const QString note = fieldNote(f); !note.isEmpty()) return FieldError{f, note};
    // Catches the blank rate that fieldNote() lets pass.
    if (gstType_ != GstType::none && !buyRate(gstRateText_))
        return FieldError{Field::gstRate, uiText("additem_invalid_gst_rate")};
    // A purchase of nothing or less is no purchase.
    const std::optional<double> value = figure_limits::readAmount(amount);
    // The check is made in paise, so 0.004, which is above zero but comes to 0 paise, is refused
    // too.
    if (!value || money::toPaise(*value) <= 0)
        return FieldError{Field::amount, uiText("buyasset_enter_valid_amount")};
    if (credit_ < 0)
        return FieldError{Field::creditAccount, uiText("buyasset_select_account_validator")};
    return std::nullopt;
}

RowMap BuyAssetState::journalHeader() const {
    const QString text = narration().trimmed();
    const QString name =
        asset_ >= 0 ? assets_[static_cast<size_t>(asset_)].value(QStringLiteral("name_en")).toString()
                    : QString();
    return {{QStringLiteral("company_id"), companyId()},
            {QStringLiteral("voucher_date"), purchaseDate().date().toString(Qt::ISODate)},
            {QStringLiteral("narration"),
             text.isEmpty() ? QString(QStringLiteral("Fixed Asset purchase — ") + name) : text},
            {QStringLiteral("is_cancelled"), 0}};
}

// Debits and credits must come out equal, which holds because grandTotalPaise() is the sum of the
// same figures. For 1000.40 at 18 in halves with a round-off of -0.48, the debits are 1000.40 +
// 90.04 + 90.04 = 1180.48 and the credits are 0.48 + 1180.00.
std::vector<RowMap> BuyAssetState::journalLines() const {
    std::vector<RowMap> lines{buyLine(buyCodeAt(assets_, asset_), "DEBIT", basePaise())};
    if (gstType_ == GstType::intraState && gstPaise() > 0) {
        lines.push_back(buyLine(QStringLiteral("ACC_CGST_INPUT"), "DEBIT", halfGstPaise()));
        lines.push_back(buyLine(QStringLiteral("ACC_SGST_INPUT"), "DEBIT", halfGstPaise()));
    } else if (gstType_ == GstType::interState && gstPaise() > 0) {
        lines.push_back(buyLine(QStringLiteral("ACC_IGST_INPUT"), "DEBIT", gstPaise()));
    }
    // The amount on a line stays positive and the side carries the sign; a zero round-off adds no
    // line.
    const qint64 roundOff = roundOffPaise();
    if (roundOff != 0)
        lines.push_back(buyLine(QStringLiteral("ACC_ROUND_OFF"), roundOff > 0 ? "DEBIT" : "CREDIT",
                                roundOff > 0 ? roundOff : -roundOff));
    lines.push_back(buyLine(buyCodeAt(creditAccounts(), credit_), "CREDIT", grandTotalPaise()));
    return lines;
}

AssetPurchase BuyAssetState::purchase() const {
    return {JournalVoucher{journalHeader(), journalLines(), std::nullopt}, buyCodeAt(assets_, asset_),
            purchaseDate().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))};
}

QCoro::Task<bool> BuyAssetState::save() {
    // validate() holds a value when something is wrong, so either condition refuses the save
    // without touching the books.
    if (saving() || validate()) co_return false;
    const QString companyId = this->companyId();
    CompanyBooks* books = &this->books();
    auto work = [this, books, companyId]() -> QCoro::Task<> {
        CompanyBooks::Work body = [this](BooksUnit& unit) -> QCoro::Task<bool> {
            // The journal is built when the unit runs, from the fields as they stand then.
            AssetPurchaseStore::save(unit.database(), purchase());
            co_return true;
        };
        QCoro::Task<bool> saving = books->runWithCompany(companyId, std::move(body));
        co_await saving;
    };
    QCoro::Task<bool> saving = saveWith(std::move(work));
    co_return co_await saving;
}

}  // namespace orvanta
