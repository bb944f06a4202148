// The AI providers end to end against a fake server on 127.0.0.1: keys in the secure store,
// the three request shapes, answers and failures, time-outs, and the scanner's records.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QtCore/QUrl>

#include <map>

#include "fakes/fake_channels.h"
#include "fakes/fake_http_server.h"
#include "fakes/temp_dir.h"
#include "services/ai/ai_provider_manager.h"
#include "services/ai/ai_provider_settings.h"
#include "services/ai/single_entity_ai_scanner.h"
#include "services/config/deployment_settings.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"
#include "fakes/utf8_text.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace std::chrono_literals;

namespace {

const QString kAnthropicKey = s("sk-ant-secret-111");
const QString kOpenAiKey = s("sk-proj-secret+222");
const QString kGeminiKey = s("AIzaSecret333");

struct Outcome {
    std::optional<Json> json;
    QString error;
};

QCoro::Task<Outcome> attempt(QByteArray bytes, QString mediaType,
                             std::vector<AiProvider> providers) {
    Outcome out;
    try {
        out.json = co_await AiProviderManager::extractJsonFromImage(bytes, mediaType, providers,
                                                                    s("SYSTEM"), s("USER"));
    } catch (const AiExtractionException& e) {
        out.error = e.message();
    }
    co_return out;
}

const std::vector<AiProvider> kAll(kAllAiProviders.begin(), kAllAiProviders.end());

// A provider's answer body carrying `text` as its answer text.
QByteArray answerOf(const QByteArray& path, const std::string& text) {
    Json j;
    if (path.startsWith("/v1/messages"))
        j = {{"content", Json::array({{{"type", "text"}, {"text", text}}})}};
    else if (path.startsWith("/v1/chat"))
        j = {{"choices", Json::array({{{"message", {{"content", text}}}}})}};
    else
        j = {{"candidates",
              Json::array({{{"content", {{"parts", Json::array({{{"text", text}}})}}}}})}};
    return QByteArray::fromStdString(j.dump());
}

class AiScanning : public ::testing::Test {
  protected:
    void SetUp() override {
        DesktopPaths::init();
        PreferenceStore::resetForTests();
        channels_.fake("secure_storage",
                       [this](const std::string& method, const Json& args) -> Json {
                           const std::string key = args.value("key", "");
                           if (method == "save" && refuseSaves_)
                               throw FakeChannelFailure{"store_locked", "the keyring is locked"};
                           if (method == "save") store_[key] = args.value("value", "");
                           if (method == "erase") store_.erase(key);
                           if (method == "fetch")
                               return store_.count(key) ? Json(store_[key]) : Json();
                           return true;
                       });
        DeploymentSettings settings = DeploymentSettings::fromJson(Json::object());
        settings.aiHosts = {server_.baseUrl(), server_.baseUrl() + s("/"), server_.baseUrl()};
        DeploymentSettings::setForTests(settings);
        AiProviderManager::setTimeoutsForTests(2000ms, 2000ms);
    }
    void TearDown() override {
        AiProviderManager::resetForTests();
        DeploymentSettings::resetForTests();
        PreferenceStore::resetForTests();
        DesktopPaths::resetForTests();
    }
    void storeAllKeys() {
        store_["ai_api_key_anthropic"] = kAnthropicKey.toStdString();
        store_["ai_api_key_openai"] = kOpenAiKey.toStdString();
        store_["ai_api_key_gemini"] = kGeminiKey.toStdString();
    }
    Outcome extract(const QByteArray& bytes = "\x89PNG....", const QString& type = s("image/png"),
                    std::vector<AiProvider> providers = kAll) {
        return QCoro::waitFor(attempt(bytes, type, std::move(providers)));
    }
    std::vector<AiProvider> configured() {
        return QCoro::waitFor(AiProviderSettings::getConfiguredProviders());
    }

    TempDataRoot root_;
    FakeChannels channels_;
    std::map<std::string, std::string> store_;
    bool refuseSaves_ = false;
    FakeHttpServer server_;
};

}  // namespace

TEST_F(AiScanning, KeysLiveTrimmedInTheSecureStoreAndOlderNamesMoveOut) {
    // Older names are still read, in the fixed order whatever the screen's choice says.
    store_["ai_api_key_claude"] = "old-claude";
    store_["ai_api_key_gemini"] = "g";
    AiProviderSettings::setSelectedProviderName(s("Gemini"));
    EXPECT_EQ(configured(), (std::vector{AiProvider::anthropic, AiProvider::gemini}));
    // A key an earlier version kept in the preference store moves on its first read.
    PreferenceStore::instance().setString(s("ai_api_key_chatgpt"), s("old-gpt"));
    EXPECT_EQ(QCoro::waitFor(AiProviderSettings::getApiKey(AiProvider::openai)), s("old-gpt"));
    EXPECT_EQ(store_["ai_api_key_openai"], "old-gpt");
    EXPECT_FALSE(PreferenceStore::instance().contains(s("ai_api_key_chatgpt")));

    // A store that refuses the new key keeps the one under the older name.
    refuseSaves_ = true;
    const auto refused = []() -> QCoro::Task<bool> {
        try {
            QCoro::Task<void> saving = AiProviderSettings::saveApiKey(AiProvider::anthropic, s("sk-new"));
            co_await std::move(saving);
        } catch (const AiKeyStoreError&) {
            co_return true;
        }
        co_return false;
    };
    EXPECT_TRUE(QCoro::waitFor(refused()));
    EXPECT_EQ(store_["ai_api_key_claude"], "old-claude");
    refuseSaves_ = false;
    QCoro::waitFor(AiProviderSettings::saveApiKey(AiProvider::anthropic, s("  sk-new \n")));
    EXPECT_EQ(store_.count("ai_api_key_claude"), 0u);
    EXPECT_EQ(store_["ai_api_key_anthropic"], "sk-new");
    // A blank key removes the provider under both names.
    store_["ai_api_key_chatgpt"] = "old-gpt";
    QCoro::waitFor(AiProviderSettings::saveApiKey(AiProvider::openai, s(" \t ")));
    EXPECT_EQ(store_.count("ai_api_key_openai") + store_.count("ai_api_key_chatgpt"), 0u);
    EXPECT_EQ(configured(), (std::vector{AiProvider::anthropic, AiProvider::gemini}));
    for (const QString& name : PreferenceStore::instance().keys())
        EXPECT_FALSE(name.startsWith(s("ai_api_key")));
}

TEST_F(AiScanning, RequestsCarryTheFileAsEachProviderWantsIt) {
    storeAllKeys();
    for (const char* type : {"image/png", "application/pdf"}) {
        const bool pdf = QByteArray(type) == "application/pdf";
        for (AiProvider p : kAll) {
            server_.setHandler([](const HttpRequest& r) {
                return HttpResponse{200, answerOf(r.path, "{\"ok\": 1}")};
            });
            const size_t before = server_.requests().size();
            const Outcome out = extract("FILE", s(type), {p});
            ASSERT_TRUE(out.json) << out.error.toStdString();
            EXPECT_EQ(*out.json, Json({{"ok", 1}}));
            ASSERT_EQ(server_.requests().size(), before + 1);
            const HttpRequest& r = server_.requests().back();
            const Json body = Json::parse(r.body.toStdString());
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.headers.value("content-type"), "application/json");
            const std::string b64 = "RklMRQ==";
            const std::string dataUrl = std::string("data:") + type + ";base64," + b64;
            switch (p) {
                case AiProvider::anthropic: {
                    EXPECT_EQ(r.path, "/v1/messages");
                    EXPECT_EQ(r.headers.value("x-api-key"), kAnthropicKey.toUtf8());
                    EXPECT_EQ(r.headers.value("anthropic-version"), "2023-06-01");
                    const Json expected = {
                        {"model", "claude-sonnet-5"},
                        {"max_tokens", 8000},
                        {"system", "SYSTEM"},
                        {"messages",
                         Json::array(
                             {{{"role", "user"},
                               {"content",
                                Json::array(
                                    {{{"type", pdf ? "document" : "image"},
                                      {"source",
                                       {{"type", "base64"}, {"media_type", type}, {"data", b64}}}},
                                     {{"type", "text"}, {"text", "USER"}}})}}})}};
                    EXPECT_EQ(body.dump(), expected.dump());
                    break;
                }
                case AiProvider::openai: {
                    EXPECT_EQ(r.path, "/v1/chat/completions");
                    EXPECT_EQ(r.headers.value("authorization"), "Bearer " + kOpenAiKey.toUtf8());
                    const Json file =
                        pdf ? Json{{"type", "file"},
                                   {"file", {{"filename", "document.pdf"}, {"file_data", dataUrl}}}}
                            : Json{{"type", "image_url"}, {"image_url", {{"url", dataUrl}}}};
                    const Json expected = {
                        {"model", "gpt-4o"},
                        {"max_tokens", 8000},
                        {"messages",
                         Json::array(
                             {{{"role", "system"}, {"content", "SYSTEM"}},
                              {{"role", "user"},
                               {"content",
                                Json::array({{{"type", "text"}, {"text", "USER"}}, file})}}})}};
                    EXPECT_EQ(body.dump(), expected.dump());
                    break;
                }
                case AiProvider::gemini: {
                    EXPECT_EQ(r.path, "/v1beta/models/gemini-2.0-flash:generateContent?key=" +
                                          kGeminiKey.toUtf8());
                    EXPECT_FALSE(r.headers.contains("authorization"));
                    const Json expected = {
                        {"contents",
                         Json::array({{{"parts", Json::array({{{"text", "SYSTEM\n\nUSER"}},
                                                              {{"inline_data",
                                                                {{"mime_type", type},
                                                                 {"data", b64}}}}})}}})}};
                    EXPECT_EQ(body.dump(), expected.dump());
                    break;
                }
            }
        }
    }
}

TEST_F(AiScanning, FailuresFallThroughToTheNextProviderAndNameEachOne) {
    storeAllKeys();
    struct Case {
        const char* what;
        std::function<HttpResponse(const HttpRequest&)> handler;
        std::optional<Json> json;
        QStringList lines;  // after the header line
    };
    auto byProvider = [](HttpResponse anthropic, HttpResponse openai, HttpResponse gemini) {
        return [=](const HttpRequest& r) {
            if (r.path.startsWith("/v1/messages")) return anthropic;
            if (r.path.startsWith("/v1/chat")) return openai;
            return gemini;
        };
    };
    const QByteArray fenced = answerOf("/v1/chat", "```json\n{\"challan_no\": \"C-7\"}\n```");
    const std::vector<Case> cases = {
        {"503, then a fenced object",
         byProvider({503, "busy"}, {200, fenced}, {500, "never asked"}),
         Json{{"challan_no", "C-7"}},
         {}},
        {"all fail",
         // A provider that echoes the key does not bring it into the message.
         byProvider({401, R"({"error": {"type": "auth", "message": "invalid x-api-key )" +
                              kAnthropicKey.toUtf8() + R"("}})"},
                    {200, answerOf("/v1/chat", "Here it is: {\"a\": 1}")},
                    {500, "Internal error, key=" + kGeminiKey.toUtf8(), "text/plain"}),
         std::nullopt,
         {s("Claude (Anthropic): Exception: Claude request failed: invalid x-api-key ***"),
          s("ChatGPT (OpenAI): FormatException: the answer is not JSON: "),
          s("Gemini (Google): Exception: Gemini request failed: HTTP 500")}},
        {"error objects without message, and no error",
         byProvider({400, R"({"error": {"code": 7}})"}, {404, R"({"detail": "gone"})"},
                    {200, answerOf("/v1beta", "[1, 2]")}),
         std::nullopt,
         {s("Claude (Anthropic): Exception: Claude request failed: {\"code\":7}"),
          s("ChatGPT (OpenAI): Exception: OpenAI request failed: {\"detail\": \"gone\"}"),
          s("Gemini (Google): FormatException: the answer is not a JSON object")}},
        {"another 2xx and a gateway",
         byProvider({201, "created", "text/plain"}, {502, ""}, {504, ""}),
         std::nullopt,
         {s("Claude (Anthropic): Exception: Claude request failed: HTTP 201"),
          s("ChatGPT (OpenAI): Exception: OpenAI का सर्वर अभी व्यस्त है (कोड 502)"),
          s("Gemini (Google): Exception: Gemini का सर्वर अभी व्यस्त है (कोड 504)")}},
    };
    for (const Case& c : cases) {
        server_.setHandler(c.handler);
        const Outcome out = extract();
        EXPECT_EQ(out.json, c.json) << c.what;
        if (c.lines.isEmpty()) continue;
        const QStringList lines = out.error.split(u'\n');
        ASSERT_EQ(lines.size(), c.lines.size() + 1) << out.error.toStdString();
        EXPECT_EQ(lines[0], AiProviderManager::allFailedHeader());
        for (qsizetype i = 0; i < c.lines.size(); ++i)
            EXPECT_TRUE(lines[i + 1].startsWith(c.lines[i]))
                << c.what << ": " << lines[i + 1].toStdString();
        for (const QString& key : {kAnthropicKey, kOpenAiKey, kGeminiKey})
            EXPECT_FALSE(out.error.contains(key)) << c.what;
    }
    EXPECT_TRUE(AiProviderManager::allFailedHeader().contains(s("configured AI providers fail")));
    EXPECT_TRUE(AiProviderManager::allFailedHeader().endsWith(u':'));
}

TEST_F(AiScanning, OnlyProvidersWithAKeyAreAskedAndNoKeySendsNothing) {
    // No key at all, or an empty list: the no-provider message before any request.
    for (const auto& providers : {kAll, std::vector<AiProvider>{}}) {
        const Outcome out = extract("x", s("image/jpeg"), providers);
        EXPECT_EQ(out.error, AiProviderManager::noProviderMessage());
    }
    EXPECT_TRUE(server_.requests().empty());
    for (const char* words : {"AI provider configured", "Settings", "API key"})
        EXPECT_TRUE(AiProviderManager::noProviderMessage().contains(s(words))) << words;

    store_["ai_api_key_gemini"] = kGeminiKey.toStdString();
    server_.respondWith(500, "oops", "text/plain");
    const Outcome out = extract();
    EXPECT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(out.error, AiProviderManager::allFailedHeader() +
                             s("\nGemini (Google): Exception: Gemini request failed: HTTP 500"));
}

TEST_F(AiScanning, ASlowAnswerInsideTheTimeOutCountsAndAHangingOneTimesOut) {
    store_["ai_api_key_openai"] = kOpenAiKey.toStdString();
    AiProviderManager::setTimeoutsForTests(5000ms, 5000ms);
    server_.setHandler([](const HttpRequest& r) {
        HttpResponse slow{200, answerOf(r.path, "{\"late\": true}")};
        slow.delayMs = 300;
        return slow;
    });
    EXPECT_EQ(extract().json, Json({{"late", true}}));

    AiProviderManager::setTimeoutsForTests(400ms, 60000ms);
    server_.setHandler([](const HttpRequest&) {
        HttpResponse hang;
        hang.hang = true;
        return hang;
    });
    const Outcome out = extract();
    EXPECT_FALSE(out.json);
    EXPECT_TRUE(out.error.contains(s("ChatGPT (OpenAI): Exception: OpenAI request timed out")))
        << out.error.toStdString();
    // Nothing listens: a failure without the address (for Gemini it would hold the key).
    store_.clear();
    store_["ai_api_key_gemini"] = kGeminiKey.toStdString();
    DeploymentSettings settings = DeploymentSettings::instance();
    settings.aiHosts.gemini =
        s("http://127.0.0.1:") + QString::number(FakeHttpServer::closedPort());
    DeploymentSettings::setForTests(settings);
    const Outcome refused = extract();
    EXPECT_TRUE(refused.error.contains(s("Gemini request failed: no answer")))
        << refused.error.toStdString();
    EXPECT_FALSE(refused.error.contains(kGeminiKey));
    // Plain http to another machine is refused before anything is sent.
    settings.aiHosts.gemini = s("http://example.com");
    DeploymentSettings::setForTests(settings);
    EXPECT_TRUE(extract().error.contains(s("must be an https address")));
}

TEST(AiScanFile, MediaTypeFromTheFirstBytes) {
    const std::pair<QByteArray, const char*> cases[] = {
        {QByteArray("%PDF-1.7"), "application/pdf"},
        {QByteArray("\x89PNG\r\n\x1a\n", 8), "image/png"},  // whatever the file was named
        {QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16), "image/webp"},
        {QByteArray("RIFF\0\0\0\0WAVEfmt ", 16), "image/jpeg"},
        {QByteArray("RIFF\0\0\0\0WEB", 11), "image/jpeg"},
        {QByteArray("%PD"), "image/jpeg"},
        {QByteArray("GIF89a"), "image/jpeg"},
        {QByteArray(), "image/jpeg"},
    };
    for (const auto& [bytes, type] : cases)
        EXPECT_EQ(AiScanFile::mediaTypeOf(bytes), s(type)) << bytes.toStdString();
}

TEST(ScannedResults, MembersConvertAsTextsAndNumbers) {
    const auto party = ScannedPartyResult::fromJson(
        Json::parse(R"({"name": "Ram", "pincode": 141001, "phone": null})"));
    EXPECT_EQ(party.name, s("Ram"));
    EXPECT_EQ(party.pincode, s("141001"));
    EXPECT_EQ(party.phone, std::nullopt);
    EXPECT_EQ(party.gstin, std::nullopt);
    for (const char* rate : {R"({"gst_rate": 18})", R"({"gst_rate": "18"})"})
        EXPECT_EQ(ScannedItemResult::fromJson(Json::parse(rate)).gstRate, 18.0) << rate;
    EXPECT_THROW(ScannedItemResult::fromJson(Json::parse(R"({"gst_rate": "18%"})")), DataError);

    const auto challan = ScannedChallanResult::fromJson(Json::parse(
        R"({"challan_no": "C-1", "items": [{"description": "Shirt", "quantity": 2, "unit": "pcs", "rate": "45.5"}, "stray text", {"quantity": null}]})"));
    ASSERT_EQ(challan.items.size(), 2u);
    EXPECT_EQ(challan.items[0].description, s("Shirt"));
    EXPECT_EQ(challan.items[0].quantity, 2.0);
    EXPECT_EQ(challan.items[0].rate, 45.5);
    EXPECT_EQ(challan.items[1].quantity, std::nullopt);
    // As the bill's item grid takes them: the master fills HSN and rate by name.
    EXPECT_EQ(challan.items[0].gridLine(),
              (DesktopItemLine{s("Shirt"), {}, 0.0, s("PCS"), 2.0, 45.5, {}, false}));
    EXPECT_EQ(challan.items[1].gridLine(), (DesktopItemLine{{}, {}, 0.0, {}, 0.0, 0.0, {}, false}));
    EXPECT_TRUE(ScannedChallanResult::fromJson(Json::object()).items.empty());
    EXPECT_THROW(ScannedChallanResult::fromJson(Json::parse(R"({"items": "none"})")), DataError);
}

TEST_F(AiScanning, TheChallanScanSendsItsInstructionsAndConvertsTheAnswer) {
    store_["ai_api_key_gemini"] = kGeminiKey.toStdString();
    server_.setHandler([](const HttpRequest& r) {
        return HttpResponse{
            200, answerOf(r.path, R"({"challan_no": 42, "challan_date": "05/04/2025"})")};
    });
    const auto result = QCoro::waitFor([]() -> QCoro::Task<std::optional<ScannedChallanResult>> {
        try {
            co_return co_await SingleEntityAiScanner::extractChallan("%PDF", s("application/pdf"));
        } catch (const std::exception&) {
            co_return std::nullopt;
        }
    }());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->challanNo, s("42"));
    EXPECT_TRUE(result->items.empty());
    const Json body = Json::parse(server_.requests().back().body.toStdString());
    const QString text =
        QString::fromStdString(body["contents"][0]["parts"][0]["text"].get<std::string>());
    EXPECT_EQ(text, SingleEntityAiScanner::challanSystemInstruction() + s("\n\n") +
                        SingleEntityAiScanner::challanUserInstruction());
    EXPECT_TRUE(text.contains(s("\n\n{\n  \"challan_no\": \"string या null\",\n")));
    EXPECT_TRUE(
        text.contains(s("  \"items\": [\n    {\n      \"description\": \"string या null\",\n"
                        "      \"quantity\": number या null,\n")));
    EXPECT_TRUE(text.contains(s("      \"rate\": number या null\n    }\n  ]\n}\n\n")));
    EXPECT_TRUE(SingleEntityAiScanner::itemSystemInstruction().contains(
        s("0, 0.25, 3, 5, 12, 18, 28, 40")));
}
