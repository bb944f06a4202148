/*
 * Opens the portal, the computation or the login form of an e-service on a NavigatorStack.
 * openEService() and editEServiceLogin() supply the installed sources and the credential
 * repository, then hand over to the variants ending in With, which do the work. A computation is
 * pushed at once; a portal needs a stored login, and without one the login form is awaited and the
 * saved login read back. The installed sources and the portal factory are process-wide statics.
 * Screens can vanish during a co_await, so the navigator is held in a QPointer and tested again on
 * resuming.
 */
#include "screens/eservices/e_service_actions.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

#include "models/notifiers/app_notifiers.h"
#include "screens/eservices/e_service_login_form_screen.h"
#include "screens/incometax/itr_computation_screen.h"
#include "navigation/navigator_stack.h"
#include "navigation/placeholder_screen.h"
#include "services/prefs/preference_store.h"

namespace orvanta {

namespace {

// Returns a reference to the static pointer so that setEServiceSources() can assign through it. It
// is null until then, and the object behind it is not owned here.
const ItemBillSources*& installedSources() {
    static const ItemBillSources* sources = nullptr;
    return sources;
}

// The profile's reader over the handed preferences.
EServiceLoginFormState::PrefReader profileOf(const ItemBillSources& sources) {
    // Captures a copy of prefs rather than the sources, so the reader can outlive the coroutine
    // whose parameter they were. prefs() is called anew for each key.
    return [prefs = sources.prefs](const QString& key) { return prefs().getString(key); };
}

EServicePortalFactory& eServicePortalFactory() {
    static EServicePortalFactory factory;
    return factory;
}

// The context may itself be the navigator. The result can be null, which the callers test before
// going on.
NavigatorStack* eServiceNavigatorOf(QWidget* context) {
    if (auto* nav = qobject_cast<NavigatorStack*>(context)) return nav;
    return NavigatorStack::of(context);
}

// Pushes the computation of the company without waiting for it.
void openEServiceComputation(NavigatorStack* nav, const ItemBillSources& sources,
                             const QString& companyId) {
    // The active year is read once, here; the screen is built with the year that was active at
    // this moment.
    const EServiceComputationArgs args = EServiceComputationArgs::of(
        companyId, activeFYStartYearNotifier().value(), profileOf(sources));
    const ItrLoaders loaders = EServiceComputationLoaders(*sources.books, args).loaders();
    nav->push(new ItrComputationScreen(args.companyName, args.pan, args.financialYear,
                                       args.companyId, loaders.netProfit, loaders.salesTotal,
                                       loaders.purchaseTotal, loaders.tdsReceivable,
                                       loaders.advanceTax, ItrServices::defaults(sources)));
}

// After a saved login form: reads the login again and opens its portal.
QCoro::Task<> openSavedPortal(QPointer<NavigatorStack> nav, QString companyId, EServiceType type,
                              EServiceLoginStore store) {
    // The form reports only that it saved, not what, so the login comes from the store.
    QCoro::Task<std::optional<EServiceCredential>> reading = store.get(companyId, type);
    const std::optional<EServiceCredential> login = co_await reading;
    if (login && nav) nav->push(makeEServicePortal(*login));
}

}  // namespace

// Passing null uninstalls the sources: openEService() and editEServiceLogin() then log a line and
// open nothing.
void setEServiceSources(const ItemBillSources* sources) {
    installedSources() = sources;
}

// An empty factory brings the placeholder page back, because makeEServicePortal() tests it on each
// call.
void setEServicePortalFactory(EServicePortalFactory factory) {
    eServicePortalFactory() = std::move(factory);
}

QWidget* makeEServicePortal(const EServiceCredential& credential) {
    if (eServicePortalFactory()) return eServicePortalFactory()(credential);
    // Until the embedded browser is wired in: a labelled page for the portal.
    return new PlaceholderScreen(titleKey(credential.serviceType()),
                                 {QStringLiteral("companyId: ") + credential.companyId()});
}

QCoro::Task<> openEService(QWidget* context, QString companyId, EServiceType type) {
    if (!installedSources()) {
        qDebug().noquote() << QStringLiteral("EServices: no sources installed, nothing opened");
        co_return;
    }
    // The sources are copied into the called coroutine, so installing others meanwhile does not
    // change a call already under way.
    co_await openEServiceWith(context, *installedSources(), std::move(companyId), type,
                              EServiceLoginStore::repository());
}

QCoro::Task<> editEServiceLogin(QWidget* context, QString companyId, EServiceType type) {
    if (!installedSources()) {
        qDebug().noquote() << QStringLiteral("EServices: no sources installed, nothing opened");
        co_return;
    }
    co_await editEServiceLoginWith(context, *installedSources(), std::move(companyId), type,
                                   EServiceLoginStore::repository());
}

QCoro::Task<> openEServiceWith(QWidget* context, ItemBillSources sources, QString companyId,
                               EServiceType type, EServiceLoginStore store) {
    QPointer<NavigatorStack> nav(eServiceNavigatorOf(context));
    const QPointer<QWidget> caller(context);
    if (!nav) co_return;
    // The store is asked with this id, while the login form receives companyId as it was passed
    // in.
    const QString id = eServiceCompanyId(companyId);
    // Handled before the store is touched, since the computation needs no login.
    if (type == EServiceType::computation) {
        openEServiceComputation(nav, sources, id);
        co_return;
    }
    // exists() is asked before get() to tell a missing login from one that cannot be read: the
    // first leads to the form, the second opens nothing.
    QCoro::Task<bool> asking = store.exists(id, type);
    const bool stored = co_await asking;
    // If the widget that asked is gone, nothing more is opened, even when the navigator is still
    // there.
    if (!nav || !caller) co_return;
    if (stored) {
        QCoro::Task<std::optional<EServiceCredential>> reading = store.get(id, type);
        const std::optional<EServiceCredential> login = co_await reading;
        // An entry that cannot be read opens nothing; its pencil repairs it.
        if (login && nav && caller) nav->push(makeEServicePortal(*login));
        co_return;
    }
    // Suspends until the form is left. There is no login to start from, hence the nullopt.
    QCoro::Task<QVariant> form = nav->pushAndWait(
        new EServiceLoginFormScreen(companyId, type, std::nullopt, store, profileOf(sources)));
    const QVariant result = co_await form;
    // The form pops with true only after a successful save; any other result ends here without a
    // portal.
    if (!nav || !caller || result != QVariant(true)) co_return;
    co_await openSavedPortal(nav, id, type, store);
}

QCoro::Task<> editEServiceLoginWith(QWidget* context, ItemBillSources sources, QString companyId,
                                    EServiceType type, EServiceLoginStore store) {
    QPointer<NavigatorStack> nav(eServiceNavigatorOf(context));
    const QPointer<QWidget> caller(context);
    if (!nav) co_return;
    const QString id = eServiceCompanyId(companyId);
    // Unlike in openEServiceWith(), an empty result does not end the call: the form then opens
    // without an existing login.
    QCoro::Task<std::optional<EServiceCredential>> reading = store.get(id, type);
    const std::optional<EServiceCredential> login = co_await reading;
    if (!nav || !caller) co_return;
    QCoro::Task<QVariant> form = nav->pushAndWait(
        new EServiceLoginFormScreen(companyId, type, login, store, profileOf(sources)));
    const QVariant result = co_await form;
    if (!nav || !caller || result != QVariant(true)) co_return;
    // A successful edit goes on to the portal as well, just like a first login.
    co_await openSavedPortal(nav, id, type, store);
}

}  // namespace orvanta
