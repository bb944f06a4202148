#include "services/ai/ai_provider_settings.h"

#include <QtCore/QDebug>

#include "platform/message_channel.h"
#include "services/prefs/preference_store.h"

namespace orvanta {

namespace {

MessageChannel secureStore() {
    return MessageChannel(QStringLiteral("secure_storage"));
}

// Built outside the coroutines: GCC cannot keep a braced list of string literals in a frame.
Json keyArgs(const QString& name) {
    Json args = Json::object();
    args["key"] = name.toStdString();
    return args;
}

Json saveArgs(const QString& name, const QString& value) {
    Json args = keyArgs(name);
    args["value"] = value.toStdString();
    return args;
}

// The store's answer, or AiKeyStoreError naming the step and the store's error code only: the
// plug-in's message could repeat what it was handed.
Json checked(const ChannelResult& r, const char* step) {
    if (!r.ok)
        throw AiKeyStoreError(QStringLiteral("The credential store could not ") +
                              QLatin1String(step) + QStringLiteral(" an AI key (") + r.errorCode +
                              QStringLiteral(")."));
    return r.value;
}

QCoro::Task<std::optional<QString>> fetch(QString name) {
    const ChannelResult r = co_await secureStore().call(QStringLiteral("fetch"), keyArgs(name));
    const Json v = checked(r, "read");
    if (!v.is_string()) co_return std::nullopt;
    QString value = QString::fromStdString(v.get<std::string>());
    if (value.isEmpty()) co_return std::nullopt;
    co_return value;
}

QCoro::Task<void> store(QString name, QString value) {
    const ChannelResult r =
        co_await secureStore().call(QStringLiteral("save"), saveArgs(name, value));
    checked(r, "store");
}

QCoro::Task<void> erase(QString name) {
    const ChannelResult r = co_await secureStore().call(QStringLiteral("erase"), keyArgs(name));
    checked(r, "remove");
}

PreferenceStore& aiKeysOfTheProcess() {
    return PreferenceStore::instance();
}

QStringList namesOf(AiProvider provider) {
    QStringList names{AiProviderSettings::keyName(provider)};
    if (const auto older = AiProviderSettings::olderKeyName(provider)) names << *older;
    return names;
}

}  // namespace

QString AiProviderSettings::keyName(AiProvider provider) {
    return QStringLiteral("ai_api_key_") + aiProviderValueName(provider);
}

std::optional<QString> AiProviderSettings::olderKeyName(AiProvider provider) {
    switch (provider) {
        case AiProvider::anthropic:
            return QStringLiteral("ai_api_key_claude");
        case AiProvider::openai:
            return QStringLiteral("ai_api_key_chatgpt");
        case AiProvider::gemini:
            break;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> AiProviderSettings::getApiKey(AiProvider provider) {
    const std::function<PreferenceStore&()> prefs = aiKeysOfTheProcess;
    co_return co_await getApiKey(provider, prefs);
}

QCoro::Task<std::optional<QString>> AiProviderSettings::getApiKey(
    AiProvider provider, std::function<PreferenceStore&()> prefsOf) {
    const QStringList names = namesOf(provider);
    for (const QString& name : names)
        if (auto key = co_await fetch(name)) co_return key;
    // A key an earlier version kept in the plain preference store moves into the credential
    // store on its first read; the clear copies go only after the store holds it.
    PreferenceStore& prefs = prefsOf();
    for (const QString& name : names) {
        const QString value = prefs.getString(name).value_or(QString());
        if (value.isEmpty()) continue;
        co_await store(keyName(provider), value);
        for (const QString& n : names) prefs.remove(n);
        co_return value;
    }
    co_return std::nullopt;
}

QCoro::Task<void> AiProviderSettings::saveApiKey(AiProvider provider, QString key) {
    const std::function<PreferenceStore&()> prefs = aiKeysOfTheProcess;
    co_await saveApiKey(provider, std::move(key), prefs);
}

QCoro::Task<void> AiProviderSettings::saveApiKey(AiProvider provider, QString key,
                                                 std::function<PreferenceStore&()> prefs) {
    // The new key is stored before the older name goes: a store that fails on the way leaves
    // the key the user had.
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        co_await erase(keyName(provider));
    else
        co_await store(keyName(provider), trimmed);
    if (const auto older = olderKeyName(provider)) co_await erase(*older);
    PreferenceStore& kept = prefs();
    for (const QString& name : namesOf(provider)) kept.remove(name);
}

QCoro::Task<std::vector<AiProvider>> AiProviderSettings::getConfiguredProviders() {
    const std::function<PreferenceStore&()> prefs = aiKeysOfTheProcess;
    co_return co_await getConfiguredProviders(prefs);
}

QCoro::Task<std::vector<AiProvider>> AiProviderSettings::getConfiguredProviders(
    std::function<PreferenceStore&()> prefs) {
    std::vector<AiProvider> configured;
    for (AiProvider provider : kAllAiProviders) {
        try {
            if (co_await getApiKey(provider, prefs)) configured.push_back(provider);
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("AiProviderSettings.getConfiguredProviders: ") +
                                      aiProviderValueName(provider) + QStringLiteral(": ") +
                                      QString::fromUtf8(e.what());
        }
    }
    co_return configured;
}

QCoro::Task<std::vector<AiProvider>> AiProviderSettings::getOcrProviderOrder() {
    co_return co_await getConfiguredProviders();
}

QString AiProviderSettings::selectedProviderName() {
    return selectedProviderName(PreferenceStore::instance());
}

QString AiProviderSettings::selectedProviderName(const PreferenceStore& prefs) {
    return prefs.getString(providerPreferenceKey()).value_or(QStringLiteral("Gemini"));
}

void AiProviderSettings::setSelectedProviderName(const QString& screenName) {
    setSelectedProviderName(PreferenceStore::instance(), screenName);
}

void AiProviderSettings::setSelectedProviderName(PreferenceStore& prefs,
                                                 const QString& screenName) {
    prefs.setString(providerPreferenceKey(), screenName);
}

}  // namespace orvanta
