#pragma once
// What the AI key screen shows and does: the chosen provider (by its screen name), the text of
// the key field, the load of the stored key, the save of the field and the provider's key page.
// The key itself is never written to a log or a notice.
//
// Each coroutine keeps its own hold on the state's values, so a screen closed while one runs
// frees nothing that the coroutine still uses; the screen checks that it is still open before
// it shows the outcome.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "services/ai/ai_provider.h"
#include "services/config/deployment_settings.h"
#include "vouchers/common/item_bill_sources.h"

namespace orvanta {

struct ApiScreenHooks {
    // Opens a web address in the external browser; false when it could not be opened. May
    // raise. None: the launcher plug-in.
    std::function<QCoro::Task<bool>(QUrl)> openWebAddress;
};

class ApiScreenState {
  public:
    enum class Outcome {
        done,     // loaded or saved
        failed,   // the credential store failed; nothing shown of the key
        ignored,  // a save was already running, or the stored key is still being read
    };

    // `sources` give the preferences the provider's choice is kept in (its books and drive are
    // not used); `keyPages` where each provider's keys are made.
    ApiScreenState(ItemBillSources sources, AiKeyPages keyPages, ApiScreenHooks hooks = {});

    // "Gemini", "ChatGPT", "Claude": the drop-down list's entries, in this order.
    static const QStringList& choices();
    // Reads the preference "ai_provider" (none: "Gemini") and that provider's stored key into
    // the field. The field is left as it is when the user chose another provider or edited the
    // field meanwhile. failed: the store could not be read (the field stays empty).
    QCoro::Task<Outcome> load();
    bool loading() const { return d_->loading; }

    const QString& choice() const { return d_->choice; }
    AiProvider provider() const { return aiProviderFromScreenName(d_->choice); }
    // Makes `screenName` the choice and empties the field; the provider's stored key is not read.
    void choose(const QString& screenName);

    const QString& keyText() const { return d_->keyText; }
    void setKeyText(const QString& text);
    // Puts `clipboardText` in place of the whole field; false (nothing changes) when it is empty.
    bool paste(const QString& clipboardText);

    // "Enter Gemini API Key", "Get Gemini API Key ↗" in the interface language.
    QString keyFieldLabel() const;
    QString keyPageLinkText() const;

    bool saving() const { return d_->saving; }
    // Stores the choice as the preference "ai_provider", then the field's text, trimmed, as the
    // chosen provider's key (an empty text removes the key). ignored while a save runs or the
    // stored key is still being read; failed when the credential store failed.
    QCoro::Task<Outcome> save();

    // Opens the chosen provider's key page; false when the browser could not be started.
    QCoro::Task<bool> openKeyPage();

  private:
    struct Values {
        QString choice = QStringLiteral("Gemini");
        QString keyText;
        bool loading = false;
        bool saving = false;
        // Counts the user's changes of choice and field, so that a late load overwrites none.
        int edits = 0;
    };
    // The page on which a user makes a key for the provider of `choice`.
    QUrl keyPageAddress(const QString& choice) const;

    std::shared_ptr<Values> d_ = std::make_shared<Values>();
    ItemBillSources sources_;
    AiKeyPages keyPages_;
    ApiScreenHooks hooks_;
};

}  // namespace orvanta
