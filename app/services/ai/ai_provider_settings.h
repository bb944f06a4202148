#pragma once
// One API key per AI provider, kept only in the operating system's credential store (the
// secure-storage channel) under "ai_api_key_<provider>". Keys belong to the installation, not
// to a company. A key is never written to a log, a notice or an error text.
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "services/ai/ai_provider.h"
#include "utils/data_error.h"

namespace orvanta {

class PreferenceStore;

// The credential store could not be read or written. The message names the step, never a key.
class AiKeyStoreError : public DataError {
  public:
    using DataError::DataError;
};

class AiProviderSettings {
  public:
    // Preference of the key screen's last choice ("Gemini", "ChatGPT" or "Claude").
    static QString providerPreferenceKey() { return QStringLiteral("ai_provider"); }
    // "ai_api_key_anthropic", ...
    static QString keyName(AiProvider provider);
    // The name earlier versions used ("ai_api_key_claude", "ai_api_key_chatgpt"); none for gemini.
    static std::optional<QString> olderKeyName(AiProvider provider);

    // The stored key: the current name, else the older one; none when both are missing or
    // empty. A key an earlier version left in the preference store (current name first) is moved
    // into the credential store and removed from the preference store. RAISES AiKeyStoreError
    // when the credential store fails.
    static QCoro::Task<std::optional<QString>> getApiKey(AiProvider provider);
    // The same with the earlier version's key looked for in the preferences `prefs` gives,
    // asked when they are needed.
    static QCoro::Task<std::optional<QString>> getApiKey(AiProvider provider,
                                                         std::function<PreferenceStore&()> prefs);
    // Stores the trimmed key under the current name (or removes it when the trimmed key is
    // empty), then removes the older name; both names leave the preference store. RAISES
    // AiKeyStoreError when the credential store fails (a key kept under the older name then
    // stays).
    static QCoro::Task<void> saveApiKey(AiProvider provider, QString key);
    // The same with the key's names removed from the preferences `prefs` gives.
    static QCoro::Task<void> saveApiKey(AiProvider provider, QString key,
                                        std::function<PreferenceStore&()> prefs);
    // The providers with a key, in the order anthropic, openai, gemini. A provider whose key
    // cannot be read counts as not configured (one debug line, without the key).
    static QCoro::Task<std::vector<AiProvider>> getConfiguredProviders();
    // The same over the preferences `prefs` gives (a state's own, handed to it).
    static QCoro::Task<std::vector<AiProvider>> getConfiguredProviders(
        std::function<PreferenceStore&()> prefs);
    // The order every extraction tries the providers in: the configured ones, fixed order.
    static QCoro::Task<std::vector<AiProvider>> getOcrProviderOrder();

    // The key screen's choice: the preference, "Gemini" when none.
    static QString selectedProviderName();
    static void setSelectedProviderName(const QString& screenName);
    // The same in the preferences `prefs`.
    static QString selectedProviderName(const PreferenceStore& prefs);
    static void setSelectedProviderName(PreferenceStore& prefs, const QString& screenName);
};

}  // namespace orvanta
