// The AI key screen over a faked credential store and browser: what opening it loads, what Save,
// Skip, Esc, the provider list, paste and the key-page link do to the store and the page, and a
// store that fails.
#include <gtest/gtest.h>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <map>
#include <optional>
#include <string>

#include "fakes/item_bill_books.h"
#include "fakes/qstring_print.h"
#include "language/app_language_notifier.h"
#include "navigation/navigator_stack.h"
#include "screens/app_test_fixture.h"
#include "screens/company/api_screen.h"
#include "services/config/deployment_settings.h"
#include "services/prefs/preference_store.h"
#include "utils/data_error.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/icons/circular_progress_indicator.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

QString ak(const char* text) {
    return QString::fromUtf8(text);
}

class ApiKeyScreen : public AppTestFixture {
  protected:
    enum class Browser { opens, refuses, fails };

    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeSecureStore(kept_);
        nav_.push(new QWidget);
        QObject::connect(&nav_, &NavigatorStack::popped, &nav_,
                         [this](QWidget*, const QVariant& result) { results_.push_back(result); });
        QGuiApplication::clipboard()->clear();
    }

    // The screen on top of the stack, once its stored key has been read.
    ApiScreen* open() {
        ApiScreenHooks hooks;
        hooks.openWebAddress = [this](QUrl url) -> QCoro::Task<bool> {
            opened_.push_back(url);
            if (browser_ == Browser::fails) throw DataError(ak("launcher: no such plug-in"));
            co_return browser_ == Browser::opens;
        };
        const DeploymentSettings& deployment = DeploymentSettings::instance();
        auto* screen = new ApiScreen(processSources(), deployment.aiKeyPages, deployment.maker,
                                     std::move(hooks));
        nav_.push(screen);
        EXPECT_TRUE(QTest::qWaitFor([screen] { return !screen->state().loading(); }, 2000));
        return screen;
    }
    // Replaces the field's text as a user does: select all, delete, type.
    static void typeInto(QLineEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    std::optional<std::string> stored(const char* name) const {
        auto it = kept_.find(name);
        if (it == kept_.end()) return std::nullopt;
        return it->second;
    }
    NoticeBar* notices() { return NoticeBar::of(nav_.top()); }
    void clearNotices() {
        while (!notices()->shownText().isEmpty()) notices()->dismiss();
    }
    // Every notice posted so far, the one shown first.
    QStringList posted() {
        QStringList all;
        if (!notices()->shownText().isEmpty()) all << notices()->shownText();
        return all + notices()->pendingTexts();
    }
    template <typename T>
    static T* child(ApiScreen* screen, const char* name) {
        return screen->findChild<T*>(QString::fromLatin1(name));
    }

    std::map<std::string, std::string> kept_;
    NavigatorStack nav_;
    std::vector<QVariant> results_;
    std::vector<QUrl> opened_;
    Browser browser_ = Browser::opens;
};

}  // namespace

// Opening shows the preference's provider (Gemini when there is none) and its stored key,
// hidden, the older key name included.
TEST_F(ApiKeyScreen, OpeningShowsThePreferredProviderAndItsStoredKeyHidden) {
    struct Case {
        const char* preference;  // null: none stored
        const char* keyName;
        const char* shown;
        const char* label;
    };
    for (const Case& c :
         {Case{nullptr, "ai_api_key_gemini", "Gemini", "Enter Gemini API Key"},
          Case{"Claude", "ai_api_key_anthropic", "Claude", "Enter Claude API Key"},
          Case{"ChatGPT", "ai_api_key_chatgpt", "ChatGPT", "Enter ChatGPT API Key"}}) {
        SCOPED_TRACE(c.shown);
        kept_.clear();
        kept_[c.keyName] = "stored-key-1";
        if (c.preference)
            PreferenceStore::instance().setString(ak("ai_provider"), ak(c.preference));
        else
            PreferenceStore::instance().remove(ak("ai_provider"));
        ApiScreen* screen = open();
        EXPECT_EQ(screen->providerList()->currentText(), ak(c.shown));
        EXPECT_EQ(screen->keyField()->text(), ak("stored-key-1"));
        EXPECT_EQ(screen->keyField()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(child<QLabel>(screen, "apiKeyLabel")->text(), ak(c.label));
        EXPECT_TRUE(posted().isEmpty());
        nav_.pop();
    }
}

// Save stores the field trimmed under the chosen provider (an empty or blank field removes
// its key), remembers the choice, and closes the page with true and the green notice; Enter
// in the field saves as the button does.
TEST_F(ApiKeyScreen, SaveStoresTheTrimmedKeyOrRemovesItAndClosesWithTrue) {
    struct Case {
        const char* name;
        const char* text;
        bool pasted;  // else typed
        bool enter;   // else the button
        std::optional<std::string> stored;
    };
    for (const Case& c :
         {Case{"typed with spaces", "  AIza-new-1  ", false, true, "AIza-new-1"},
          Case{"pasted with line breaks", "\n AIza-new-2\r\n", true, false, "AIza-new-2"},
          Case{"empty", "", false, false, std::nullopt},
          Case{"blank", "   ", false, true, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        kept_ = {{"ai_api_key_gemini", "old-key"}, {"ai_api_key_openai", "openai-key"}};
        results_.clear();
        clearNotices();
        ApiScreen* screen = open();
        ASSERT_EQ(screen->keyField()->text(), ak("old-key"));
        if (c.pasted) {
            QGuiApplication::clipboard()->setText(ak(c.text));
            screen->_pasteFromClipboard();
        } else {
            typeInto(screen->keyField(), ak(c.text));
        }
        if (c.enter)
            QTest::keyClick(screen->keyField(), Qt::Key_Return);
        else
            QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !results_.empty(); }, 2000));
        EXPECT_EQ(stored("ai_api_key_gemini"), c.stored);
        EXPECT_EQ(stored("ai_api_key_openai"), std::optional<std::string>("openai-key"));
        EXPECT_EQ(PreferenceStore::instance().getString(ak("ai_provider")), ak("Gemini"));
        EXPECT_EQ(results_, std::vector<QVariant>{QVariant(true)});
        EXPECT_EQ(nav_.depth(), 1);
        EXPECT_TRUE(posted().endsWith(ak("Configuration Saved! ✓")));
        while (notices()->shownText() != ak("Configuration Saved! ✓")) notices()->dismiss();
        EXPECT_EQ(notices()->shownTone(), NoticeBar::Tone::success);
    }
}

// Another provider empties the field without reading its key, and saving at once removes that
// provider's key under both of its names; the other providers keep theirs.
TEST_F(ApiKeyScreen, ChoosingAnotherProviderEmptiesTheFieldAndSavingAtOnceRemovesItsKey) {
    kept_ = {{"ai_api_key_gemini", "gemini-key"},
             {"ai_api_key_openai", "openai-key"},
             {"ai_api_key_chatgpt", "older-openai-key"}};
    ApiScreen* screen = open();
    ASSERT_EQ(screen->keyField()->text(), ak("gemini-key"));
    QTest::keyClick(screen->providerList(), Qt::Key_Down);
    EXPECT_EQ(screen->providerList()->currentText(), ak("ChatGPT"));
    EXPECT_EQ(screen->keyField()->text(), QString());
    EXPECT_EQ(child<QLabel>(screen, "apiKeyLabel")->text(), ak("Enter ChatGPT API Key"));
    EXPECT_EQ(child<QPushButton>(screen, "apiKeyLink")->text(), ak("Get ChatGPT API Key ↗"));
    QTest::keyClick(screen->keyField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !results_.empty(); }, 2000));
    EXPECT_EQ(stored("ai_api_key_openai"), std::nullopt);
    EXPECT_EQ(stored("ai_api_key_chatgpt"), std::nullopt);
    EXPECT_EQ(stored("ai_api_key_gemini"), std::optional<std::string>("gemini-key"));
    EXPECT_EQ(PreferenceStore::instance().getString(ak("ai_provider")), ak("ChatGPT"));
}

// Both Skip buttons and Esc close the page with true and the orange notice; nothing is stored,
// not even the choice.
TEST_F(ApiKeyScreen, SkipAndEscStoreNothingAndCloseWithTrue) {
    for (const char* how : {"apiSkip", "apiSkipTop", "Esc"}) {
        SCOPED_TRACE(how);
        kept_ = {{"ai_api_key_gemini", "gemini-key"}};
        results_.clear();
        clearNotices();
        ApiScreen* screen = open();
        QTest::keyClick(screen->providerList(), Qt::Key_Down);
        typeInto(screen->keyField(), ak("sk-typed"));
        if (std::string(how) == "Esc")
            QTest::keyClick(screen->keyField(), Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(screen, how), Qt::LeftButton);
        EXPECT_EQ(results_, std::vector<QVariant>{QVariant(true)});
        EXPECT_EQ(kept_, (std::map<std::string, std::string>{{"ai_api_key_gemini", "gemini-key"}}));
        EXPECT_FALSE(PreferenceStore::instance().getString(ak("ai_provider")).has_value());
        EXPECT_EQ(notices()->shownText(), ak("Configuration Skipped"));
        EXPECT_EQ(notices()->shownTone(), NoticeBar::Tone::warning);
    }
}

// Paste puts the clipboard's text in place of the whole field with a green notice; an empty
// clipboard changes nothing and says nothing.
TEST_F(ApiKeyScreen, PasteReplacesTheFieldWithTheClipboardAndAnEmptyOneDoesNothing) {
    kept_ = {{"ai_api_key_gemini", "gemini-key"}};
    ApiScreen* screen = open();
    QTest::mouseClick(child<QPushButton>(screen, "apiPaste"), Qt::LeftButton);
    EXPECT_EQ(screen->keyField()->text(), ak("gemini-key"));
    EXPECT_TRUE(posted().isEmpty());

    QGuiApplication::clipboard()->setText(ak("AIza-from-clipboard"));
    QTest::mouseClick(child<QPushButton>(screen, "apiPaste"), Qt::LeftButton);
    EXPECT_EQ(screen->keyField()->text(), ak("AIza-from-clipboard"));
    EXPECT_EQ(notices()->shownText(), ak("Pasted from clipboard! 📋"));
    EXPECT_EQ(notices()->shownTone(), NoticeBar::Tone::success);
    EXPECT_EQ(nav_.depth(), 2);
    EXPECT_TRUE(kept_.count("ai_api_key_gemini") && kept_.at("ai_api_key_gemini") == "gemini-key");
}

// The link opens the chosen provider's key page (a deployment setting) in the browser; a
// browser that cannot be started, or a launcher that fails, gives the red notice and the page
// stays as it was.
TEST_F(ApiKeyScreen, TheLinkOpensTheProvidersKeyPageOrSaysItCouldNot) {
    DeploymentSettings::setForTests(DeploymentSettings::fromJson(Json::parse(
        R"({"ai_key_pages": {"anthropic": "https://keys.example/claude",
                             "openai": "ftp://keys.example/refused"}})")));
    struct Case {
        int downs;  // from Gemini
        Browser browser;
        const char* address;
    };
    for (const Case& c : {Case{0, Browser::opens, "https://aistudio.google.com/"},
                          Case{1, Browser::opens, "https://platform.openai.com/api-keys"},
                          Case{2, Browser::opens, "https://keys.example/claude"},
                          Case{0, Browser::refuses, "https://aistudio.google.com/"},
                          Case{2, Browser::fails, "https://keys.example/claude"}}) {
        SCOPED_TRACE(c.address);
        opened_.clear();
        clearNotices();
        browser_ = c.browser;
        ApiScreen* screen = open();
        for (int i = 0; i < c.downs; ++i) QTest::keyClick(screen->providerList(), Qt::Key_Down);
        typeInto(screen->keyField(), ak("typed"));
        QTest::mouseClick(child<QPushButton>(screen, "apiKeyLink"), Qt::LeftButton);
        EXPECT_EQ(opened_, std::vector<QUrl>{QUrl(ak(c.address))});
        EXPECT_EQ(notices()->shownText(),
                  c.browser == Browser::opens ? QString() : ak("Could not launch URL"));
        if (c.browser != Browser::opens) {
            EXPECT_EQ(notices()->shownTone(), NoticeBar::Tone::error);
        }
        EXPECT_EQ(nav_.depth(), 2);
        EXPECT_EQ(screen->keyField()->text(), ak("typed"));
        nav_.pop();
    }
}

// A store that fails on save: the red notice (without the key), the page stays open with the
// field as typed and Save enabled again, and a second try once the store works saves. A store
// that fails on opening: the red notice and an empty field.
TEST_F(ApiKeyScreen, AFailingStoreShowsTheRedNoticeAndKeepsThePageUsable) {
    bool failing = true;
    fakes_.fake("secure_storage", [&](const std::string& method, const Json& args) -> Json {
        const std::string key = args.value("key", std::string());
        if (failing && (method == "save" || method == "erase"))
            throw FakeChannelFailure{"store_locked", "the keyring is locked"};
        if (method == "save") kept_[key] = args.at("value").get<std::string>();
        if (method == "erase") kept_.erase(key);
        if (method == "fetch") return kept_.count(key) ? Json(kept_.at(key)) : Json(nullptr);
        return true;
    });
    ApiScreen* screen = open();
    typeInto(screen->keyField(), ak("sk-secret-77"));
    QTest::keyClick(screen->keyField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->state().saving(); }, 2000));
    EXPECT_EQ(notices()->shownText(),
              ak("The API key could not be saved in the credential store. Please try again."));
    EXPECT_EQ(notices()->shownTone(), NoticeBar::Tone::error);
    EXPECT_FALSE(notices()->shownText().contains(ak("sk-secret-77")));
    EXPECT_TRUE(results_.empty());
    EXPECT_EQ(nav_.depth(), 2);
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    EXPECT_EQ(screen->saveButton()->text(), ak("Save Configuration"));
    EXPECT_EQ(screen->keyField()->text(), ak("sk-secret-77"));

    failing = false;
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !results_.empty(); }, 2000));
    EXPECT_EQ(stored("ai_api_key_gemini"), std::optional<std::string>("sk-secret-77"));

    fakes_.fake("secure_storage", [](const std::string&, const Json&) -> Json {
        throw FakeChannelFailure{"store_locked", "the keyring is locked"};
    });
    clearNotices();
    screen = open();
    EXPECT_EQ(screen->keyField()->text(), QString());
    QTest::qWait(10);
    EXPECT_EQ(notices()->shownText(),
              ak("The saved API key could not be read from the credential store."));
    EXPECT_EQ(notices()->shownTone(), NoticeBar::Tone::error);
}

// Until the stored key has arrived, Save removes nothing (the field is still empty), and a
// field the user changed meanwhile is not overwritten by the late answer. While the save runs
// its button is disabled, shows the progress indicator and starts no second save.
TEST_F(ApiKeyScreen, ASaveBeforeTheStoredKeyArrivedRemovesNothingAndARunningSaveRunsOnce) {
    kept_ = {{"ai_api_key_gemini", "gemini-key"}};
    std::vector<std::function<void()>> waiting;
    int saves = 0;
    fakes_.messenger().setMethodHandler(
        "orvanta/secure_storage",
        [&](const std::string& method, const std::string& args, engine::ReplyFn reply) {
            const Json a = Json::parse(args);
            const std::string key = a.value("key", std::string());
            if (method == "fetch") {
                const Json value = kept_.count(key) ? Json(kept_.at(key)) : Json(nullptr);
                waiting.push_back(
                    [reply, value] { reply(engine::ChannelReply::success(value.dump())); });
                return;
            }
            if (method == "save") {
                ++saves;
                waiting.push_back([&, reply, key, value = a.at("value").get<std::string>()] {
                    kept_[key] = value;
                    reply(engine::ChannelReply::success("true"));
                });
                return;
            }
            if (method == "erase") kept_.erase(key);
            reply(engine::ChannelReply::success("true"));
        });
    const auto answerAll = [&] {
        while (!waiting.empty()) {
            auto answer = std::move(waiting.back());
            waiting.pop_back();
            answer();
        }
    };
    auto* screen = new ApiScreen(processSources(), DeploymentSettings::instance().aiKeyPages,
                                 DeploymentSettings::instance().maker);
    nav_.push(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waiting.empty(); }, 2000));
    QTest::keyClick(screen->keyField(), Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_TRUE(results_.empty());
    EXPECT_EQ(stored("ai_api_key_gemini"), std::optional<std::string>("gemini-key"));

    QTest::keyClicks(screen->keyField(), ak("new"));
    answerAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->state().loading(); }, 2000));
    EXPECT_EQ(screen->keyField()->text(), ak("new"));
    EXPECT_EQ(screen->state().keyText(), ak("new"));

    QTest::keyClick(screen->keyField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves == 1; }, 2000));
    EXPECT_FALSE(screen->saveButton()->isEnabled());
    EXPECT_EQ(screen->saveButton()->text(), QString());
    EXPECT_FALSE(screen->findChild<CircularProgressIndicator*>()->isHidden());
    QTest::keyClick(screen->keyField(), Qt::Key_Return);
    QTest::keyClick(screen->keyField(), Qt::Key_Escape);
    QTest::qWait(20);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(results_.empty());
    answerAll();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !results_.empty(); }, 2000));
    EXPECT_EQ(stored("ai_api_key_gemini"), std::optional<std::string>("new"));
    EXPECT_EQ(results_, std::vector<QVariant>{QVariant(true)});
}

// The texts follow the interface language, the provider's name in its place.
TEST_F(ApiKeyScreen, TheTextsFollowTheInterfaceLanguage) {
    ApiScreen* screen = open();
    appLanguageNotifier().setValue(AppLanguage::hindi);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(screen, &change);
    EXPECT_EQ(child<QLabel>(screen, "apiKeyLabel")->text(), ak("Gemini API Key डालें"));
    EXPECT_EQ(child<QPushButton>(screen, "apiKeyLink")->text(), ak("Gemini API Key पाएँ ↗"));
    EXPECT_EQ(screen->saveButton()->text(), ak("सेटिंग सेव करें"));
    appLanguageNotifier().setValue(AppLanguage::english);
}

// The page handed its own preferences and key pages: the choice is read from them and kept in
// them, the earlier version's key found there moves into the credential store, and the link
// opens the page it was handed; the process's preferences are not asked.
TEST_F(ApiKeyScreen, KeepsTheChoiceInThePreferencesItIsHanded) {
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    OwnSources sources(nullptr, own.filePath(ak("preferences.db")));
    sources.prefs.setString(ak("ai_provider"), ak("Claude"));
    sources.prefs.setString(ak("ai_api_key_claude"), ak("older-key"));
    PreferenceStore::instance().setString(ak("ai_provider"), ak("ChatGPT"));
    AiKeyPages pages;
    pages.anthropic = QUrl(ak("https://keys.example/own-claude"));
    ApiScreenHooks hooks;
    hooks.openWebAddress = [this](QUrl url) -> QCoro::Task<bool> {
        opened_.push_back(url);
        co_return true;
    };
    auto* screen = new ApiScreen(sources.sources(), pages, MakerContact{}, std::move(hooks));
    nav_.push(screen);
    ASSERT_TRUE(QTest::qWaitFor([screen] { return !screen->state().loading(); }, 2000));
    EXPECT_EQ(screen->providerList()->currentText(), ak("Claude"));
    EXPECT_EQ(screen->keyField()->text(), ak("older-key"));
    EXPECT_EQ(stored("ai_api_key_anthropic"), std::optional<std::string>("older-key"));
    EXPECT_EQ(sources.prefs.getString(ak("ai_api_key_claude")), std::nullopt);

    QTest::mouseClick(child<QPushButton>(screen, "apiKeyLink"), Qt::LeftButton);
    EXPECT_EQ(opened_, std::vector<QUrl>{QUrl(ak("https://keys.example/own-claude"))});
    typeInto(screen->keyField(), ak("new-key"));
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !results_.empty(); }, 2000));
    EXPECT_EQ(stored("ai_api_key_anthropic"), std::optional<std::string>("new-key"));
    EXPECT_EQ(sources.prefs.getString(ak("ai_provider")), ak("Claude"));
    EXPECT_EQ(PreferenceStore::instance().getString(ak("ai_provider")), ak("ChatGPT"));
}
