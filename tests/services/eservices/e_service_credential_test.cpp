// The portal logins in the secure credential store (a fake store that can fail on demand): the
// stored form, what reads back from a damaged entry, and that no secret reaches the debug output.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <map>
#include <set>

#include "fakes/debug_capture.h"
#include "fakes/fake_channels.h"
#include "models/e_service_credential.h"
#include "utils/data_error.h"
#include "services/eservices/e_service_credential_repository.h"

using namespace orvanta;

namespace {

// Runs the credential repository against an in-memory map standing in for the platform's secure
// storage. Each repository call travels over the fake messenger channel to the handler installed
// in SetUp, which logs the call, checks whether it is meant to fail, and only then reads or
// changes the map. Tests look at the map directly to check the exact stored text, or plant a
// damaged entry there before reading it through the repository. The repository's calls are
// coroutines, so they are run to completion with QCoro::waitFor. Failures have to be set before
// the call they should hit.
QString s(const char* text) { return QString::fromUtf8(text); }

using Repo = EServiceCredentialRepository;

class EServiceCredentialStore : public ::testing::Test {
  protected:
    void SetUp() override {
        // The handler captures the fixture, so it uses whatever the map and the failure set hold
        // at the time of each call; a test can change both between calls.
        channels_.messenger().setMethodHandler(
            "orvanta/secure_storage",
            [this](const std::string& method, const std::string& argText, engine::ReplyFn reply) {
                const Json args = Json::parse(argText);
                const std::string key = args.value("key", "");
                calls_.push_back(method + " " + key);
                // A failure can be set for one key ("erase eservice_OVCOMP001_e_filing") or for a
                // whole method ("fetch"). The call is already logged by now, so failed attempts
                // count in calls_, and returning here leaves store_ untouched.
                if (failing_.count(method + " " + key) || failing_.count(method))
                    return reply(engine::ChannelReply::failure("unavailable", "secret-ish text"));
                if (method == "save") store_[key] = args.at("value").get<std::string>();
                if (method == "erase") store_.erase(key);
                Json answer = true;
                // A missing key answers JSON null, which differs from a stored empty string. The
                // count comes first because indexing the map with an unknown key would insert it
                // and upset the size checks.
                if (method == "fetch") answer = store_.count(key) ? Json(store_[key]) : Json();
                if (method == "hasKey") answer = store_.count(key) > 0;
                reply(engine::ChannelReply::success(answer.dump()));
            });
    }
    std::optional<EServiceCredential> get(const char* company, EServiceType type) {
        return QCoro::waitFor(Repo::get(s(company), type));
    }
    bool exists(const char* company, EServiceType type) {
        return QCoro::waitFor(Repo::exists(s(company), type));
    }

    test::FakeChannels channels_;
    std::map<std::string, std::string> store_;
    std::set<std::string> failing_;
    std::vector<std::string> calls_;
};

// The password holds a quote, a backslash and a non-ASCII sign, so saving it shows how the stored
// JSON escapes text.
const EServiceCredential kEway(s("OVCOMP001"), EServiceType::eWayBill, s("03ABCDE1234F1Z5"),
                               s("ABCDE1234F"), s("9876543210"), s("ovuser"),
                               s("p\"w\\d ₹"));

TEST_F(EServiceCredentialStore, SavesTheSevenKeysInOrderUnderTheCompanyAndKind) {
    QCoro::waitFor(Repo::save(kEway));
    ASSERT_EQ(store_.size(), 1u);
    EXPECT_EQ(store_.begin()->first, "eservice_OVCOMP001_e_way_bill");
    // Comparing the whole text pins the key order as well as the values. The quote and the
    // backslash gain a backslash each, while the rupee sign stays as raw UTF-8.
    EXPECT_EQ(store_.begin()->second,
              "{\"companyId\":\"OVCOMP001\",\"serviceType\":\"e_way_bill\",\"gstin\":"
              "\"03ABCDE1234F1Z5\",\"pan\":\"ABCDE1234F\",\"mobile\":\"9876543210\","
              "\"userId\":\"ovuser\",\"password\":\"p\\\"w\\\\d ₹\"}");
    EXPECT_EQ(get("OVCOMP001", EServiceType::eWayBill), kEway);
    EXPECT_TRUE(exists("OVCOMP001", EServiceType::eWayBill));
    EXPECT_FALSE(exists("OVCOMP001", EServiceType::gst));
    EXPECT_EQ(get("OVCOMP001", EServiceType::gst), std::nullopt);

    // A later save of the same key replaces the earlier one.
    const EServiceCredential changed(s("OVCOMP001"), EServiceType::eWayBill, {}, {}, {},
                                     s("other"), s("new"));
    QCoro::waitFor(Repo::save(changed));
    EXPECT_EQ(store_.size(), 1u);
    EXPECT_EQ(get("OVCOMP001", EServiceType::eWayBill), changed);
}

TEST_F(EServiceCredentialStore, FromJsonTakesMissingAndNullAsEmptyAndUnknownKindsAsGst) {
    const auto partial = EServiceCredential::fromJson(
        Json::parse(R"({"companyId":"OVCOMP001","serviceType":"traces","pan":null})"));
    EXPECT_EQ(partial, EServiceCredential(s("OVCOMP001"), EServiceType::traces, {}, {}, {}, {},
                                          {}));
    EXPECT_EQ(EServiceCredential::fromJson(Json::parse(R"({"serviceType":"bogus"})"))
                  .serviceType(),
              EServiceType::gst);
    EXPECT_EQ(EServiceCredential::fromJson(Json::object()).serviceType(), EServiceType::gst);
    // Only an unknown kind given as text falls back to GST; a kind of another JSON type throws, as
    // do a number or a boolean in a text field. The last two inputs are valid JSON but not
    // objects.
    for (const char* bad : {R"({"password":7})", R"({"serviceType":["gst"]})",
                            R"({"userId":true})", R"("just text")", "[1]"})
        EXPECT_THROW(EServiceCredential::fromJson(Json::parse(bad)), DataError) << bad;
    // Every kind goes out and comes back by its stored name.
    for (EServiceType type : kEServiceTypes) {
        const EServiceCredential c(s("C"), type, {}, {}, {}, s("u"), s("p"));
        EXPECT_EQ(EServiceCredential::fromJson(c.toJson()), c);
    }
}

TEST_F(EServiceCredentialStore, ReadsBackTheKindAndCompanyItWasAskedFor) {
    // A TRACES entry whose kind was damaged must not come back as a GST login: the portal
    // screen would open the GST portal and type the TRACES password there.
    store_["eservice_OVCOMP001_traces"] =
        R"({"companyId":"OTHER","serviceType":"bogus","userId":"tan-user","password":"x"})";
    // The kind and company come from the request, overriding "bogus" and "OTHER" in the entry; the
    // user id still comes from the entry.
    const auto c = get("OVCOMP001", EServiceType::traces);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->serviceType(), EServiceType::traces);
    EXPECT_EQ(c->companyId(), s("OVCOMP001"));
    EXPECT_EQ(c->userId(), s("tan-user"));
    // Reading corrects only the returned value: the stored text stays byte for byte as it was.
    EXPECT_EQ(store_["eservice_OVCOMP001_traces"],
              R"({"companyId":"OTHER","serviceType":"bogus","userId":"tan-user","password":"x"})");
}

TEST_F(EServiceCredentialStore, AnUndecodableEntryReadsAsNoneButExistsAndNoTextIsLogged) {
    struct Case {
        const char* stored;
        const char* fault;
    };
    const Case cases[] = {
        {"not json{ hunter2", "parse error at byte 2"},
        {R"({"userId":"u","password":7})", "\"password\" is a number, not text"},
        {R"(["hunter2"])", "not an object"},
    };
    for (const Case& c : cases) {
        store_["eservice_OVCOMP002_gst"] = c.stored;
        // A new capture for each entry lets the count below expect exactly one line, which also
        // shows that exists logs nothing about an entry that get cannot decode.
        test::DebugCapture debug;
        EXPECT_EQ(get("OVCOMP002", EServiceType::gst), std::nullopt) << c.stored;
        EXPECT_TRUE(exists("OVCOMP002", EServiceType::gst));
        ASSERT_EQ(debug.lines().size(), 1) << c.stored;
        EXPECT_TRUE(debug.lines()[0].startsWith(s("Error decoding credential: eservice_OVCOMP002_gst: ")))
            << debug.lines()[0].toStdString();
        EXPECT_TRUE(debug.contains(s(c.fault))) << debug.lines()[0].toStdString();
        EXPECT_FALSE(debug.contains(s("hunter2")));
        EXPECT_EQ(store_["eservice_OVCOMP002_gst"], c.stored);
    }
    // Saving over it replaces it.
    const EServiceCredential fresh(s("OVCOMP002"), EServiceType::gst, {}, {}, {}, s("u"), s("p"));
    QCoro::waitFor(Repo::save(fresh));
    EXPECT_EQ(get("OVCOMP002", EServiceType::gst), fresh);
}

TEST_F(EServiceCredentialStore, AStoreFailureRaisesDataErrorWithTheCodeOnly) {
    failing_ = {"fetch", "hasKey", "save"};
    // Takes a function that makes the task, not the task itself, so that the call is made inside
    // the try block as well as awaited there.
    const auto expectCodeOnly = [](auto makeTask) {
        // The error is caught inside a coroutine: waitFor does not return from one that throws.
        const QString message = QCoro::waitFor([&]() -> QCoro::Task<QString> {
            try {
                co_await makeTask();
            } catch (const DataError& e) {
                co_return e.message();
            }
            // Reached when nothing was thrown; the empty text then fails the check for the code
            // below.
            co_return QString();
        }());
        EXPECT_TRUE(message.contains(s("(unavailable)"))) << message.toStdString();
        EXPECT_FALSE(message.contains(s("secret-ish"))) << message.toStdString();
    };
    expectCodeOnly([] { return Repo::get(s("OVCOMP001"), EServiceType::gst); });
    expectCodeOnly([] { return Repo::exists(s("OVCOMP001"), EServiceType::gst); });
    expectCodeOnly([] { return Repo::save(kEway); });
    EXPECT_TRUE(store_.empty());
}

TEST_F(EServiceCredentialStore, ClearAllTriesEveryKindAndAnswersFalseOnAnyFailure) {
    for (EServiceType type : kEServiceTypes)
        store_[Repo::_buildStorageKey(s("OVCOMP001"), type).toStdString()] = "{}";
    store_["eservice_OVCOMP0011_gst"] = "{}";  // another company whose id starts the same
    failing_ = {"erase eservice_OVCOMP001_e_filing"};
    {
        test::DebugCapture debug;
        EXPECT_FALSE(QCoro::waitFor(Repo::clearAllForCompany(s("OVCOMP001"))));
        // The refused erase does not stop the loop over the kinds. Two entries remain: the
        // e_filing one that could not be erased and the one of the other company.
        EXPECT_EQ(calls_.size(), 6u);
        EXPECT_EQ(store_.size(), 2u);
        EXPECT_TRUE(store_.count("eservice_OVCOMP001_e_filing"));
        // Erasing whatever begins with eservice_OVCOMP001 would take this entry too, so keys have
        // to match in full.
        EXPECT_TRUE(store_.count("eservice_OVCOMP0011_gst"));
        EXPECT_TRUE(debug.has(s("Error clearing credentials for company: OVCOMP001 (e_filing: "
                                "unavailable)")));
        EXPECT_FALSE(debug.has(s("All e-service credentials cleared")));
        EXPECT_FALSE(debug.contains(s("secret-ish")));
    }
    failing_.clear();
    // Resetting the log makes the next count start from zero. It is six again although just one of
    // this company's entries is left, so kinds with nothing stored are erased too.
    calls_.clear();
    test::DebugCapture debug;
    EXPECT_TRUE(QCoro::waitFor(Repo::clearAllForCompany(s("OVCOMP001"))));
    EXPECT_EQ(calls_.size(), 6u);
    EXPECT_EQ(store_.size(), 1u);
    EXPECT_TRUE(debug.has(s("All e-service credentials cleared for company: OVCOMP001")));
    // A company with nothing stored clears without error.
    EXPECT_TRUE(QCoro::waitFor(Repo::clearAllForCompany(s("OVCOMP009"))));
}

}  // namespace
