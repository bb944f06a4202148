/*
 * Holds the lists and choices of an asset sale and turns them into a call of the depreciation
 * engine. load() fills the assets, ledgers and balances together, and the selections are indexes
 * into those lists, with -1 for none. validate() has to pass before save() may use the indexes or
 * the typed amount. save() then copies what it needs into a task that does not refer back to this
 * object.
 */
#include "screens/assets/sell_asset_state.h"

#include <cmath>

#include "language/app_strings.h"
#include "services/assets/depreciation_engine.h"
#include "services/assets/asset_voucher_lists.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "vouchers/common/amount_text.h"

namespace orvanta {

namespace {

// Reads the first ten characters as an ISO date, so "2025-04-01T00:00:00" gives 1 April 2025. A
// null value or unreadable text gives no day.
std::optional<QDate> sellDayOf(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    const QDate d = QDate::fromString(value.toString().trimmed().left(10), Qt::ISODate);
    if (!d.isValid()) return std::nullopt;
    return d;
}

}  // namespace

SellAssetState::SellAssetState(CompanyBooks& books, QString companyId, QObject* parent)
    : AssetVoucherState(AssetVoucherKind::sell, books, std::move(companyId), parent) {}

SellAssetState::~SellAssetState() = default;

double SellAssetState::bookValue() const {
    if (asset_ < 0) return 0;
    // Balances are keyed by account code; a code without an entry yields 0.
    return balances_.value(
        assets_[static_cast<size_t>(asset_)].value(QStringLiteral("account_code")).toString());
}

QString SellAssetState::bookValueLine() const {
    if (asset_ < 0) return QString();
    return AppStrings::template_(QStringLiteral("sellasset_current_wdv_template"),
                                 {{QStringLiteral("value"), money::fixedText(bookValue())}});
}

void SellAssetState::selectAsset(int index) {
    // With three assets, 0 to 2 are kept and 3 or -2 becomes -1. Other methods index assets_ after
    // testing only for a negative value, so this range must hold.
    asset_ = index >= 0 && index < static_cast<int>(assets_.size()) ? index : -1;
    Q_EMIT changed();
}

void SellAssetState::selectAccount(int index) {
    account_ = index >= 0 && index < static_cast<int>(bankCash_.size()) ? index : -1;
    Q_EMIT changed();
}

QCoro::Task<> SellAssetState::load() {
    const Lifeline::Watch alive = alive_.watch();
    const QString companyId = this->companyId();
    std::optional<AssetSaleLists> lists;
    // The lambda writes into a local of this coroutine, which stays alive because the read is
    // awaited before the function goes on.
    QCoro::Task<bool> reading = readInUnit(
        [&lists, companyId](SqliteDatabase& db) { lists = AssetVoucherLists::forSale(db, companyId); });
    co_await reading;
    // The state may have been destroyed during the read, so no member is touched before this test.
    if (alive.expired()) co_return;
    // Without a result the earlier lists and selections stay as they were, and changed() is still
    // emitted.
    if (lists) {
        assets_ = std::move(lists->assets);
        bankCash_ = std::move(lists->bankCash);
        balances_ = std::move(lists->balances);
        // The old indexes pointed into the replaced lists and could now name another asset or
        // ledger.
        asset_ = -1;
        account_ = -1;
    }
    Q_EMIT changed();
}

std::optional<SellAssetState::FieldError> SellAssetState::validate() const {
    if (asset_ < 0) return FieldError{Field::asset, uiText("sellasset_select_asset_validator")};
    const QString value = saleValueText_.trimmed();
    if (value.isEmpty()) return FieldError{Field::saleValue, uiText("sellasset_enter_sale_value")};
    if (figure_limits::refusesAmount(value))
        return FieldError{Field::saleValue, amount_text::tooLargeText()};
    const std::optional<double> v = figure_limits::readAmount(value);
    // Zero passes, so an asset can be disposed of for nothing; -1.00 or unreadable text is
    // refused.
    if (!v || money::toPaise(*v) < 0)
        return FieldError{Field::saleValue, uiText("sellasset_enter_valid_amount")};
    if (account_ < 0)
        return FieldError{Field::account, uiText("sellasset_select_account_validator")};
    return std::nullopt;
}

QCoro::Task<bool> SellAssetState::save() {
    // A passed validate() guarantees that both indexes are in range and that the amount can be
    // read, which the lines below rely on.
    if (saving() || validate()) co_return false;
    const QVariantMap asset = assets_[static_cast<size_t>(asset_)];
    // Only whole days are compared: for an asset bought on 10 April, a disposal on 10 April passes
    // and one on 9 April is refused.
    if (const auto bought = sellDayOf(asset.value(QStringLiteral("purchase_date")));
        bought && disposalDate().date() < *bought) {
        post(uiText("sellasset_disposal_before_purchase"), true);
        Q_EMIT changed();
        co_return false;
    }
    const QString code = asset.value(QStringLiteral("account_code")).toString();
    const QString received =
        bankCash_[static_cast<size_t>(account_)].value(QStringLiteral("account_code")).toString();
    const double value = money::round(figure_limits::readAmount(saleValueText_).value_or(0.0), 2);
    // Everything is captured by value, so the work does not depend on later edits. The captures
    // live in the closure and not in the coroutine's frame, so the closure has to outlast the
    // task.
    auto work = [code, companyId = companyId(), day = disposalDate(), received, value,
                 narration = narration()]() -> QCoro::Task<> {
        QCoro::Task<> disposing =
            DepreciationEngine::disposeAsset(code, companyId, day, received, value, narration);
        co_await disposing;
    };
    QCoro::Task<bool> saving = saveWith(std::move(work));
    co_return co_await saving;
}

}  // namespace orvanta
