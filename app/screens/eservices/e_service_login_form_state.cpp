/*
 * Keeps the five field texts of one portal login in an array indexed by Field and turns them into
 * a credential for the store. The constructor takes over a stored login, loadCompanyMasterData()
 * then lays the company profile over it, and save() refuses to run until that load has ended.
 * Edits, loads and checks announce themselves through changed(). The object may end while a save
 * is suspended, so save() watches closed_ and leaves the members alone once it has expired.
 */
#include "screens/eservices/e_service_login_form_state.h"

#include <QtCore/QDebug>

#include "utils/data_error.h"

namespace orvanta {

namespace {

bool loginForGstPortal(EServiceType type) {
    return type == EServiceType::gst || type == EServiceType::eWayBill;
}

bool loginByTan(EServiceType type) {
    return type == EServiceType::tdsEFiling || type == EServiceType::traces;
}

}  // namespace

EServiceLoginFormState::EServiceLoginFormState(QString companyId, EServiceType type,
                                               std::optional<EServiceCredential> existing,
                                               EServiceLoginStore store, PrefReader prefs,
                                               QObject* parent)
    : QObject(parent),
      companyId_(std::move(companyId)),
      type_(type),
      store_(std::move(store)),
      prefs_(std::move(prefs)) {
    // The GSTIN and PAN are not taken from the stored login; they come from the company profile
    // alone.
    if (existing) {
        texts_[index(Field::userId)] = existing->userId();
        texts_[index(Field::password)] = existing->password();
        texts_[index(Field::mobile)] = existing->mobile();
    }
    // Without a company there is no key to read, so the load counts as done and save() is open at
    // once.
    if (companyId_.isEmpty()) loaded_ = true;  // nothing to read
}

EServiceLoginFormState::~EServiceLoginFormState() {
    closed_.end();
}

void EServiceLoginFormState::setText(Field f, const QString& text) {
    // An unchanged text sends no signal, so a listener that writes the same text back ends the
    // round here.
    if (texts_[index(f)] == text) return;
    texts_[index(f)] = text;
    Q_EMIT changed();
}

bool EServiceLoginFormState::shown(Field f) const {
    if (f == Field::gstin || f == Field::pan) return loginForGstPortal(type_);
    return true;
}

bool EServiceLoginFormState::editable(Field f) const {
    switch (f) {
        case Field::userId:
            return loginForGstPortal(type_);
        case Field::password:
        case Field::mobile:
            return true;
        case Field::gstin:
        case Field::pan:
            break;
    }
    return false;
}

QString EServiceLoginFormState::hintKey(Field f) const {
    switch (f) {
        case Field::userId:
            if (loginForGstPortal(type_)) return QStringLiteral("eservice_userid_hint");
            return loginByTan(type_) ? QStringLiteral("eservice_userid_tan_hint")
                                : QStringLiteral("eservice_userid_pan_hint");
        case Field::password:
            return QStringLiteral("eservice_password_hint");
        case Field::gstin:
            return QStringLiteral("eservice_gstin_hint");
        case Field::pan:
            return QStringLiteral("eservice_pan_hint");
        case Field::mobile:
            break;
    }
    return QStringLiteral("eservice_mobile_hint");
}

void EServiceLoginFormState::toggleMasking() {
    masked_ = !masked_;
    Q_EMIT changed();
}

void EServiceLoginFormState::loadCompanyMasterData() {
    if (closed_.ended() || loaded_) return;
    try {
        // The key is the company ID plus the suffix, "42_gstin" for company "42"; an absent
        // preference reads as empty text.
        const auto read = [this](const char* suffix) {
            return prefs_(companyId_ + QLatin1String(suffix)).value_or(QString()).trimmed();
        };
        // All four reads come before the first assignment, so an error in any of them leaves the
        // texts as they were.
        const QString gstin = read("_gstin");
        const QString pan = read("_pan");
        const QString tan = read("_tan");
        const QString mobile = read("_mobile");
        texts_[index(Field::gstin)] = gstin;
        texts_[index(Field::pan)] = pan;
        if (texts_[index(Field::mobile)].trimmed().isEmpty()) texts_[index(Field::mobile)] = mobile;
        // The profile outranks a stored user ID here, whereas a stored mobile number outranks the
        // profile's.
        if (type_ == EServiceType::eFiling) texts_[index(Field::userId)] = pan;
        if (loginByTan(type_)) texts_[index(Field::userId)] = tan;
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error fetching company master data: ") +
                                  messageOf(e);
    }
    // Reached after a failed read too, so the error does not lock the form; it also makes a second
    // load return at once.
    loaded_ = true;
    Q_EMIT changed();
}

bool EServiceLoginFormState::check() {
    errors_ = {};
    // Only a user ID that can be typed is checked, since the user could not correct a derived one
    // in this form.
    if (editable(Field::userId) && text(Field::userId).trimmed().isEmpty())
        errors_[index(Field::userId)] = QStringLiteral("eservice_userid_required");
    if (text(Field::password).trimmed().isEmpty())
        errors_[index(Field::password)] = QStringLiteral("eservice_password_required");
    // Sent before the verdict, so errors of an earlier attempt also disappear when the checks now
    // pass.
    Q_EMIT changed();
    for (const QString& e : errors_)
        if (!e.isEmpty()) return false;
    return true;
}

EServiceCredential EServiceLoginFormState::credential() const {
    return EServiceCredential(eServiceCompanyId(companyId_), type_,
                              text(Field::gstin).trimmed(), text(Field::pan).trimmed(),
                              text(Field::mobile).trimmed(), text(Field::userId).trimmed(),
                              text(Field::password).trimmed());
}

QCoro::Task<bool> EServiceLoginFormState::save() {
    // saving_ turns away a second save while the first is suspended in the store.
    if (!loaded_ || saving_ || closed_.ended()) co_return false;
    if (!check()) co_return false;
    saving_ = true;
    saveFailure_.clear();
    // The watch and the store copy are locals of the coroutine, so they outlive this object if it
    // is destroyed during the wait.
    const Lifeline::Watch closed = closed_.watch();
    const EServiceLoginStore store = store_;
    try {
        QCoro::Task<void> saving = store.save(credential());
        co_await saving;
    } catch (const std::exception& e) {
        if (closed.expired()) co_return false;
        saving_ = false;
        saveFailure_ = messageOf(e);
        Q_EMIT changed();
        co_return false;
    }
    // The credential is stored even though the form has ended, so the answer is still true, but no
    // member is touched.
    if (closed.expired()) co_return true;
    saving_ = false;
    co_return true;
}

}  // namespace orvanta
