/*
 * Holds the values behind a provider-and-key form and runs its slow jobs as coroutines: reading
 * the stored key, storing the edited one and opening a web page. Coroutines and setters meet in
 * one shared Values block. The setters count edits there, and load compares that count to decide
 * whether its result may still be used. load and save raise a flag around their waits, and save
 * refuses while either flag is up. A DataError ends as an outcome or false, not as an exception to
 * the caller.
 */
#include "screens/company/api_state.h"

#include <QtCore/QDebug>

#include "language/app_strings.h"
#include "platform/launcher.h"
#include "services/ai/ai_provider_settings.h"
#include "services/prefs/preference_store.h"
#include "utils/data_error.h"

namespace orvanta {

ApiScreenState::ApiScreenState(ItemBillSources sources, AiKeyPages keyPages, ApiScreenHooks hooks)
    : sources_(std::move(sources)), keyPages_(std::move(keyPages)), hooks_(std::move(hooks)) {
    if (!hooks_.openWebAddress)
        hooks_.openWebAddress = [](QUrl url) { return Launcher::openWebAddress(std::move(url)); };
}

const QStringList& ApiScreenState::choices() {
    static const QStringList names{QStringLiteral("Gemini"), QStringLiteral("ChatGPT"),
                                   QStringLiteral("Claude")};
    return names;
}

QUrl ApiScreenState::keyPageAddress(const QString& choice) const {
    const AiKeyPages& pages = keyPages_;
    switch (aiProviderFromScreenName(choice)) {
        case AiProvider::openai:
            return pages.openai;
        case AiProvider::anthropic:
            return pages.anthropic;
        case AiProvider::gemini:
            break;
    }
    return pages.gemini;
}

QCoro::Task<ApiScreenState::Outcome> ApiScreenState::load() {
    // Past the co_await only d and locals are used, not this, which may be gone by then.
    const std::shared_ptr<Values> d = d_;
    d->choice = AiProviderSettings::selectedProviderName(sources_.prefs());
    d->loading = true;
    // If the count is 3 here and one keystroke makes it 4 during the wait, the key that arrives is
    // dropped and the typed text stays.
    const int editsBefore = d->edits;
    std::optional<QString> key;
    bool failed = false;
    try {
        QCoro::Task<std::optional<QString>> reading =
            AiProviderSettings::getApiKey(aiProviderFromScreenName(d->choice), sources_.prefs);
        key = co_await std::move(reading);
    } catch (const DataError& e) {
        qDebug().noquote() << "ApiScreen load error:" << e.message();
        failed = true;
    }
    d->loading = false;
    if (failed) co_return Outcome::failed;
    if (d->edits == editsBefore) d->keyText = key.value_or(QString());
    co_return Outcome::done;
}

// Counting this as an edit keeps a load still running for the former provider from putting that
// provider's key under the new choice.
void ApiScreenState::choose(const QString& screenName) {
    d_->choice = screenName;
    d_->keyText.clear();
    ++d_->edits;
}

void ApiScreenState::setKeyText(const QString& text) {
    // Setting the text already held is no edit, so it cannot make a running load discard its key.
    if (text == d_->keyText) return;
    d_->keyText = text;
    ++d_->edits;
}

bool ApiScreenState::paste(const QString& clipboardText) {
    if (clipboardText.isEmpty()) return false;
    d_->keyText = clipboardText;
    ++d_->edits;
    return true;
}

QString ApiScreenState::keyFieldLabel() const {
    return AppStrings::template_(QStringLiteral("api_enter_key_template"),
                                 {{QStringLiteral("provider"), d_->choice}});
}

QString ApiScreenState::keyPageLinkText() const {
    return AppStrings::template_(QStringLiteral("api_get_key_template"),
                                 {{QStringLiteral("provider"), d_->choice}});
}

QCoro::Task<ApiScreenState::Outcome> ApiScreenState::save() {
    const std::shared_ptr<Values> d = d_;
    // Saving before the stored key has arrived would remove it: the field is still empty.
    if (d->saving || d->loading) co_return Outcome::ignored;
    // Raised before the first suspension, so a second call made during the wait is ignored.
    d->saving = true;
    bool failed = false;
    try {
        // The choice is stored first, so it stays stored even if saving the key then fails.
        AiProviderSettings::setSelectedProviderName(sources_.prefs(), d->choice);
        QCoro::Task<void> storing = AiProviderSettings::saveApiKey(
            aiProviderFromScreenName(d->choice), d->keyText, sources_.prefs);
        co_await std::move(storing);
    } catch (const DataError& e) {
        qDebug().noquote() << "ApiScreen save error:" << e.message();
        failed = true;
    }
    d->saving = false;
    co_return failed ? Outcome::failed : Outcome::done;
}

QCoro::Task<bool> ApiScreenState::openKeyPage() {
    const QUrl address = keyPageAddress(d_->choice);
    // A local copy keeps the callable alive through the wait, even if the state that owns hooks_
    // is destroyed.
    const auto open = hooks_.openWebAddress;
    try {
        QCoro::Task<bool> opening = open(address);
        co_return co_await std::move(opening);
    } catch (const DataError& e) {
        qDebug().noquote() << "ApiScreen launch error:" << e.message();
    }
    co_return false;
}

}  // namespace orvanta
