// The AI statement match against fake providers on 127.0.0.1: the sample books' e-statement
// (PDF and PNG) matched and confirmed in one transaction, the bank's own CSV and XLSX exports
// refused before any request, the matching rules in milli-rupees with checked dates, and the
// providers' failures shown with nothing written and no key or statement line leaked.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <map>

#include "fakes/debug_capture.h"
#include "fakes/fake_channels.h"
#include "fakes/fake_http_server.h"
#include "reports/bankrec/bank_recon_ai_match_state.h"
#include "reports/bankrec/bank_recon_books.h"
#include "language/app_strings.h"
#include "services/ai/ai_provider_manager.h"
#include "services/ai/single_entity_ai_scanner.h"
#include "services/config/deployment_settings.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/reports/bank_reconciliation_helper.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace std::chrono_literals;

namespace {

// Drives BankReconAiMatchState from a file on disk to stored clearing dates. read() hands it a
// file, the request reaches a local HTTP server whose handler picks the answer, the answer's lines
// are paired with the uncleared entries of BankReconBooks, and confirmAndSave() writes the dates
// that clrOf() and statusRows() then query. The fixture holds the key store, the server and the
// books, so a test changes keys_ or the handler before it calls read(). The pairing and parsing
// rules are also checked by calling matchLines() and linesOf() directly, with no file or request.
const QString kAmCo = BankReconBooks::kCompany;
const QString kAmBank = BankReconBooks::kBank;
const char* kAmGeminiKey = "AIza-gemini-secret-9";
const char* kAmOpenAiKey = "sk-proj-secret-7";

// The statement's rows as the provider answers them.
Json amStatementAnswer() {
    Json rows = Json::array();
    // Four of the eight rows have an uncleared entry in the sample books: the 1,500 cheque, two of
    // the 5,000 credits and the 7,500 debit. The others are there to stay unmatched: a third 5,000
    // credit with both receipts taken, the 3,000 of R/20 that is already cleared, the 2,000 of
    // contra CN/3, and 17.70 of charges that no voucher holds.
    const struct {
        const char *date, *desc;
        double amount;
        const char* type;
    } lines[] = {{"2025-04-02", "BY CLG CHQ 000778", 1500, "CR"},
                 {"2025-04-07", "NEFT CR ALPHA AND SONS", 5000, "CR"},
                 {"2025-04-11", "NEFT CR BETA TRADERS", 5000, "CR"},
                 {"2025-04-12", "IMPS CR 510212345678", 5000, "CR"},
                 {"2025-05-05", "CHQ PAID 000457", 7500, "DR"},
                 {"2025-05-18", "BY CLG", 3000, "CR"},
                 {"2025-06-01", "CASH DEPOSIT", 2000, "CR"},
                 {"2025-06-30", "SMS ALERT CHGS APR-JUN", 17.70, "DR"}};
    for (const auto& l : lines)
        rows.push_back({{"date", l.date}, {"description", l.desc}, {"amount", l.amount},
                        {"type", l.type}});
    return {{"transactions", rows}};
}

// A provider's answer body carrying `text` as its answer text, by the path asked.
QByteArray amAnswerOf(const QByteArray& path, const std::string& text) {
    // The answer text travels as a string inside the provider's own envelope, so rows given as
    // JSON are escaped here by dump() and have to be parsed a second time by the reader. Any path
    // that does not start with /v1/chat gets the candidates shape.
    Json j;
    if (path.startsWith("/v1/chat"))
        j = {{"choices", Json::array({{{"message", {{"content", text}}}}})}};
    else
        j = {{"candidates",
              Json::array({{{"content", {{"parts", Json::array({{{"text", text}}})}}}}})}};
    return QByteArray::fromStdString(j.dump());
}

// Receipts and payments both carry the PAYMENT table, so voucherType alone tells a deposit from a
// withdrawal here.
BankTxnRow amEntry(double amount, bool deposit, const char* no) {
    BankTxnRow r;
    r.srcTable = s("PAYMENT");
    r.voucherType = deposit ? s("RECEIPT") : s("PAYMENT");
    r.voucherNo = s(no);
    r.amount = amount;
    return r;
}

// The date stays the raw text of the statement. Turning it into an ISO clearing date is part of
// what matchLines() is tested for.
BankStatementLine amLine(const char* date, double amount, bool credit) {
    BankStatementLine l;
    l.date = s(date);
    l.amount = amount;
    l.isCredit = credit;
    return l;
}

// Each test starts with a Gemini key alone, the sample books and a server that answers with the
// eight statement rows. The settings and time-outs are process-wide, which is why TearDown() puts
// them back.
class AiMatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The handler looks into keys_ at each fetch, so a test can add or erase a key between two
        // readings without registering the channel again. A key that is not there is answered with
        // a JSON null, and methods other than fetch just report true.
        channels_.fake("secure_storage", [this](const std::string& method, const Json& args) -> Json {
            const std::string key = args.value("key", "");
            if (method == "fetch") return keys_.count(key) ? Json(keys_[key]) : Json();
            return true;
        });
        keys_["ai_api_key_gemini"] = kAmGeminiKey;
        DeploymentSettings settings = DeploymentSettings::fromJson(Json::object());
        // The provider hosts all point at the same server, so only the request path tells which
        // provider was asked.
        settings.aiHosts = {server_.baseUrl(), server_.baseUrl(), server_.baseUrl()};
        DeploymentSettings::setForTests(settings);
        // Short enough that a hanging answer ends the test quickly, yet well above the 300 ms of
        // the slow answer that must still succeed.
        AiProviderManager::setTimeoutsForTests(1500ms, 1500ms);
        // The company is selected before its database is fetched, and Books and BankReconBooks
        // then write into that same connection.
        DatabaseHelper::instance().selectCompany(kAmCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kAmCo);
        sample_ = std::make_unique<BankReconBooks>(*books_);
        answerWith(amStatementAnswer().dump());
    }
    void TearDown() override {
        AiProviderManager::resetForTests();
        DeploymentSettings::resetForTests();
    }
    void answerWith(const std::string& text) {
        // The text is captured by value because the handler is called long after answerWith() has
        // returned.
        server_.setHandler([text](const HttpRequest& r) {
            return HttpResponse{200, amAnswerOf(r.path, text)};
        });
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        // The QFile goes out of scope on return, which flushes and closes it, so the caller can
        // read the whole file at the returned path.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The e-statement as the bank's site prints it, and a screenshot of it.
    QString statementPdf() {
        const QString path = dir_.filePath(s("e-statement.pdf"));
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(QPointF(200, 400), s("Sample Bank Ltd  e-Statement  XXXXXXXX1234"));
        // Ending the painter makes QPdfWriter finish the file. What is drawn does not affect the
        // matching, since the rows come from the server's handler.
        painter.end();
        return path;
    }
    QString statementPng() {
        // A blank picture is enough: the state needs real PNG bytes to accept the file, and the
        // fake provider does not look at the content.
        QImage image(320, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return write(s("statement.png"), bytes);
    }
    static QString fixture(const char* name) {
        // The fixtures are found through ORVANTA_SOURCE_DIR. If it is unset the prefix is empty
        // and the path starts at /tests, so the variable must be set for this test to reach its
        // files.
        return qEnvironmentVariable("ORVANTA_SOURCE_DIR") + s("/tests/fixtures/bank_statement/") +
               s(name);
    }
    std::unique_ptr<BankReconAiMatchState> read(const QString& path) {
        // The reading is finished when this returns, because waitFor() runs the coroutine to its
        // end. Callers can look at view(), lines() or error() straight away.
        auto state = std::make_unique<BankReconAiMatchState>(kAmCo, kAmBank, s("2025-06-30"));
        QCoro::waitFor(state->processFile(path));
        return state;
    }
    qint64 statusRows() {
        return db_->scalar(s("SELECT COUNT(*) FROM bank_reconciliation_status"))->toLongLong();
    }
    // An opening item keeps its clearing date in its own row and is found by id alone, while a
    // voucher's date sits in bank_reconciliation_status under its table and id. A missing row and
    // a NULL date both come back as nullopt.
    std::optional<QString> clrOf(const char* table, qint64 id) {
        const auto v = db_->scalar(
            QString::fromLatin1(table) == s("OPENING_BANK_ITEM")
                ? s("SELECT clr_date FROM opening_balance_bank_items WHERE id = ?")
                : s("SELECT clr_date FROM bank_reconciliation_status WHERE src_table = ? AND "
                    "src_id = ?"),
            QString::fromLatin1(table) == s("OPENING_BANK_ITEM")
                ? QVariantList{id}
                : QVariantList{s(table), id});
        if (!v || v->isNull()) return std::nullopt;
        return v->toString();
    }
    std::string lastMediaType() const {
        // Reads the Gemini request layout, where part 0 is the prompt and part 1 the file. It
        // needs at least one request, and the last one must have gone to Gemini.
        const Json body = Json::parse(server_.requests().back().body.toStdString());
        return body["contents"][0]["parts"][1]["inline_data"]["mime_type"];
    }

    DbTestEnv env_;
    FakeChannels channels_;
    std::map<std::string, std::string> keys_;
    FakeHttpServer server_;
    QTemporaryDir dir_;
    // Declared ahead of books_ and sample_, which are built on this database and so are destroyed
    // before the fixture lets go of it.
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    std::unique_ptr<BankReconBooks> sample_;
};

}  // namespace

TEST_F(AiMatchTest, TheEStatementMatchesFourEntriesAndConfirmClearsThemOnTheirDates) {
    const auto state = read(statementPdf());
    ASSERT_EQ(state->view(), BankReconAiMatchState::View::lines) << state->error()->toStdString();
    EXPECT_EQ(lastMediaType(), "application/pdf");
    const Json sent = Json::parse(server_.requests().back().body.toStdString());
    // The request has one text part for both instructions, joined by a blank line, rather than a
    // separate system field.
    EXPECT_EQ(QString::fromStdString(sent["contents"][0]["parts"][0]["text"]),
              BankReconAiMatchState::systemInstruction() + s("\n\n") +
                  BankReconAiMatchState::userInstruction());
    ASSERT_EQ(state->lines().size(), 8u);
    // The 1,500, both 5,000 receipts and the 7,500 payment make the four.
    EXPECT_EQ(state->summaryText(), s("4 / 8 matched — review then Confirm"));
    EXPECT_EQ(state->lines()[4].match->lines.size(), 2u);  // P/9 with its rent line
    // Row 3 is the IMPS credit of 5,000. R/12 and R/15 went to the two credits before it, so
    // nothing of that amount is left.
    EXPECT_FALSE(state->lines()[3].selected);
    state->setSelected(3, true);  // no match: the tick stays off
    EXPECT_FALSE(state->lines()[3].selected);

    // The result counts statement lines, not stored rows: P/9 is one of the four although it
    // clears two rows.
    EXPECT_EQ(QCoro::waitFor(state->confirmAndSave()), 4);
    EXPECT_EQ(clrOf("OPENING_BANK_ITEM", sample_->chq778), s("2025-04-02"));
    // The date stored is the statement's and not the voucher's: R/12 is dated 5 April and clears
    // on 7 April.
    EXPECT_EQ(clrOf("PAYMENT", sample_->r12), s("2025-04-07"));
    EXPECT_EQ(clrOf("PAYMENT", sample_->r15), s("2025-04-11"));
    EXPECT_EQ(clrOf("PAYMENT", sample_->p9), s("2025-05-05"));
    // P/9 stores one row for the party and one for the rent line, both on the debit's date.
    // Clearing only one would leave part of the 7,500 open.
    EXPECT_EQ(db_->scalar(s("SELECT COUNT(*) FROM bank_reconciliation_status WHERE "
                            "clr_date = '2025-05-05'"))->toLongLong(),
              2);
    const BankReconSummary after =
        BankReconciliationHelper::getSummary(kAmBank, kAmCo, s("2025-04-01"), s("2025-06-30"));
    // P/7 of 30 March has no row in the statement, so its 2,000 stays issued but uncleared. The
    // books stand at 15,500, and adding that 2,000 back gives the bank's 17,500.
    EXPECT_EQ(after.issuedBefore, 2000);
    // Contra CN/3 found no match and still leaves nothing open here, so contras are not counted
    // among uncleared deposits.
    EXPECT_EQ(after.depositedBefore + after.depositedWithin + after.issuedWithin, 0);
    EXPECT_EQ(after.bankBalance, 17500);

    // A screenshot goes as a PNG.
    read(statementPng());
    EXPECT_EQ(lastMediaType(), "image/png");
}

TEST_F(AiMatchTest, AConfirmThatFailsPartWayClearsNothing) {
    const auto state = read(statementPdf());
    ASSERT_EQ(state->matchedCount(), 4);
    int writes = 0;
    // The counter comes last in the condition, so it moves only on inserts into the status table.
    // The confirm has four of them to make (R/12, R/15 and two for P/9), and failing the third
    // leaves two already done that must be rolled back.
    db_->setFailureHook([&writes](const QString& sql) {
        return sql.contains(s("bank_reconciliation_status")) && sql.startsWith(s("INSERT")) &&
                       ++writes == 3
                   ? s("database is locked")
                   : QString();
    });
    QStringList failures;
    QObject::connect(state.get(), &BankReconAiMatchState::failed,
                     [&failures](const QString& m) { failures << m; });
    EXPECT_EQ(QCoro::waitFor(state->confirmAndSave()), std::nullopt);
    // The hook refers to the local counter, so it is taken off before the test body ends.
    db_->setFailureHook({});
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(s("database is locked")));
    EXPECT_EQ(statusRows(), 1);  // R/20's, from before
    // The opening cheque lives in another table than the failed insert, so this shows that the
    // rollback covers both tables.
    EXPECT_EQ(clrOf("OPENING_BANK_ITEM", sample_->chq778), std::nullopt);
}

TEST_F(AiMatchTest, TheBanksCsvAndXlsxExportsAreRefusedWithoutARequest) {
    for (const char* name : {"sample_bank_statement.csv", "sample_bank_statement.xlsx"}) {
        const auto state = read(fixture(name));
        EXPECT_EQ(state->view(), BankReconAiMatchState::View::error) << name;
        EXPECT_EQ(state->error(), uiText("brecon_ai_file_kind")) << name;
        // tryAgain() leads from the error back to the file choice, so a refused file does not end
        // the dialog.
        state->tryAgain();
        EXPECT_EQ(state->view(), BankReconAiMatchState::View::pickFile);
    }
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(AiScanFile::isImageOrPdf(QByteArray("\xFF\xD8\xFF\xE0", 4)));
    // The length is given because the literal holds zero bytes: without it QByteArray would stop
    // after RIFF and the WEBP mark at offset 8 would be lost.
    EXPECT_TRUE(AiScanFile::isImageOrPdf(QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16)));
    // An XLSX file is a ZIP archive, so it starts with these bytes.
    EXPECT_FALSE(AiScanFile::isImageOrPdf(QByteArray("PK\x03\x04")));
    EXPECT_FALSE(AiScanFile::isImageOrPdf(QByteArray("Txn Date,Description")));
    // mediaTypeOf() falls back to JPEG for bytes it does not know, so it cannot serve to refuse a
    // file. That is the task of isImageOrPdf().
    EXPECT_EQ(AiScanFile::mediaTypeOf(QByteArray("Txn Date")), s("image/jpeg"));  // unchanged
}

TEST_F(AiMatchTest, LinesMatchByDirectionAndAmountInMilliRupeesWithDatesThatRead) {
    // Two receipts of 5,000.00: the first line takes the earlier, the third finds none.
    std::vector<BankTxnRow> pool{amEntry(5000, true, "R-3"), amEntry(5000, true, "R-9"),
                                 amEntry(5000, false, "P-1"), amEntry(5.00, true, "R-5")};
    std::vector<BankStatementLine> lines{amLine("2025-04-03", 5000, true),
                                         amLine("2025-04-09", 5000, true),
                                         amLine("2025-04-10", 5000, true),
                                         amLine("2025-04-10", 5000, false),
                                         amLine("2025-04-10", 5.01, true)};
    // An entry is used up by the line that takes it, so the order of lines and pool decides who
    // gets what when amounts are equal.
    BankReconAiMatchState::matchLines(lines, pool);
    EXPECT_EQ(lines[0].match->voucherNo, s("R-3"));
    EXPECT_EQ(lines[1].match->voucherNo, s("R-9"));
    EXPECT_FALSE(lines[2].match);
    EXPECT_FALSE(lines[2].selected);
    EXPECT_EQ(lines[3].match->voucherNo, s("P-1"));  // a debit line takes the payment only
    // In milli-rupees this is 5,010 against 5,000, a gap of 10, which is already too wide.
    EXPECT_FALSE(lines[4].match) << "5.01 is a paisa off 5.00";

    struct Case {
        double amount;
        const char* date;
        std::optional<QString> clears;  // none: no match
    };
    // The books hold 5,000,000 milli-rupees. 4999.995 is 5 short and still matches, 4999.99 is 10
    // short and does not. Numeric dates are read day first, so 07/04/2025 is 7 April. An empty
    // date, a day that does not exist or a month in letters costs the line its match even when the
    // amount is right, as there would be no date to clear it on.
    const Case cases[] = {
        {4999.995, "2025-04-07", s("2025-04-07")},
        {4999.99, "2025-04-07", std::nullopt},
        {5000, "07/04/2025", s("2025-04-07")},
        {5000, "7-4-25", s("2025-04-07")},
        {5000, "", std::nullopt},
        {5000, "2025-02-30", std::nullopt},
        {5000, "07 Apr 2025", std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<BankStatementLine> one{amLine(c.date, c.amount, true)};
        BankReconAiMatchState::matchLines(one, {amEntry(5000, true, "R")});
        EXPECT_EQ(one[0].match.has_value(), c.clears.has_value()) << c.date << " " << c.amount;
        if (c.clears) {
            EXPECT_EQ(one[0].clearingIso, c.clears) << c.date;
        }
    }

    // What the answer's members become.
    const auto read = BankReconAiMatchState::linesOf(Json::parse(
        R"({"transactions": [{"date": "2025-04-01", "amount": "1,234.56", "type": "cr"},
                             {"description": 12, "amount": 10}]})"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[0].isCredit);
    // An amount sent as text is not parsed: "1,234.56" becomes 0.
    EXPECT_EQ(read[0].amount, 0);
    // A line without a type counts as a debit, while the lower-case "cr" above is accepted as a
    // credit.
    EXPECT_FALSE(read[1].isCredit);
    EXPECT_EQ(read[1].description, s("12"));
    EXPECT_EQ(read[1].date, QString());
    // An answer with no transactions member gives no lines and does not throw.
    EXPECT_TRUE(BankReconAiMatchState::linesOf(Json::object()).empty());
}

TEST_F(AiMatchTest, ProviderFailuresShowTheirTextWriteNothingAndLeakNothing) {
    // The target of the redirect case. It needs no handler, since only its request log is looked
    // at.
    FakeHttpServer second;
    struct Case {
        const char* what;
        std::function<HttpResponse(const HttpRequest&)> handler;
        const char* says;  // in the error text; empty: the lines show
        bool openAiToo = false;
    };
    const QByteArray statement = QByteArray::fromStdString(amStatementAnswer().dump());
    const std::vector<Case> cases = {
        {"slow but in time",
         [](const HttpRequest& r) {
             HttpResponse slow{200, amAnswerOf(r.path, amStatementAnswer().dump())};
             // 300 ms lies inside the 1,500 ms allowed by SetUp().
             slow.delayMs = 300;
             return slow;
         },
         ""},
        {"past the time-out",
         [](const HttpRequest&) {
             HttpResponse hang;
             hang.hang = true;
             return hang;
         },
         "timed out"},
        {"not JSON", [](const HttpRequest& r) { return HttpResponse{200, amAnswerOf(r.path, "no rows")}; },
         "not JSON"},
        {"prose around it",
         [](const HttpRequest& r) {
             // The rows inside are valid, but they are not dug out of the surrounding words: the
             // whole answer text has to be JSON.
             return HttpResponse{200, amAnswerOf(r.path, "Here: " + amStatementAnswer().dump())};
         },
         "Gemini (Google)"},
        {"transactions an object",
         [](const HttpRequest& r) {
             return HttpResponse{200, amAnswerOf(r.path, R"({"transactions": {"date": "x"}})")};
         },
         "not a list"},
        {"an element a text",
         [](const HttpRequest& r) {
             return HttpResponse{200, amAnswerOf(r.path, R"({"transactions": ["NEFT CR 5000"]})")};
         },
         "not an object"},
        {"429 alone", [](const HttpRequest&) { return HttpResponse{429, "slow down"}; },
         "Gemini (Google)"},
        {"429 then a second provider",
         [](const HttpRequest& r) {
             // Gemini's path gets the 429 and the chat path the rows, so the lines can appear only
             // if the state moves on to the second provider.
             if (!r.path.startsWith("/v1/chat")) return HttpResponse{429, "slow down"};
             return HttpResponse{200, amAnswerOf(r.path, amStatementAnswer().dump())};
         },
         "", true},
        {"a redirect to another server",
         [&second](const HttpRequest&) {
             // A 307 keeps the method and the body, so a client that followed it would post the
             // statement to the other server.
             HttpResponse moved{307, ""};
             moved.location = second.baseUrl().toUtf8() + "/steal";
             return moved;
         },
         "Gemini (Google)"},
    };
    for (const Case& c : cases) {
        // Erased on every round, or the key added for the two-provider case would still be there
        // in the redirect case after it and let OpenAI answer.
        keys_.erase("ai_api_key_openai");
        if (c.openAiToo) keys_["ai_api_key_openai"] = kAmOpenAiKey;
        server_.setHandler(c.handler);
        // Created before the reading so that its debug output is caught and searched along with
        // the error text.
        DebugCapture debug;
        const auto state = read(statementPng());
        if (*c.says == 0) {
            EXPECT_EQ(state->view(), BankReconAiMatchState::View::lines) << c.what;
            EXPECT_EQ(state->matchedCount(), 4) << c.what;
            continue;
        }
        ASSERT_EQ(state->view(), BankReconAiMatchState::View::error) << c.what;
        const QString error = *state->error();
        EXPECT_TRUE(error.contains(s(c.says))) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(state->lines().empty());
        // Both keys and pieces of the statement are searched for, because an error that quotes the
        // provider's answer would show the customer's entries.
        for (const QString& text : QStringList{error} + debug.lines())
            for (const char* secret : {kAmGeminiKey, kAmOpenAiKey, "ALPHA AND SONS", "NEFT CR"})
                EXPECT_FALSE(text.contains(s(secret))) << c.what << ": " << text.toStdString();
    }
    EXPECT_TRUE(second.requests().empty()) << "the redirect was not followed";
    // Only providers with a key received the file.
    for (const HttpRequest& r : server_.requests())
        EXPECT_FALSE(r.path.startsWith("/v1/messages")) << r.path.toStdString();
    EXPECT_EQ(statusRows(), 1);  // nothing written by any reading

    // A provider whose port refuses: its name in the error.
    DeploymentSettings settings = DeploymentSettings::instance();
    // Only Gemini's host moves to the closed port. The last round of the loop left no OpenAI key,
    // so no other provider can answer in its place.
    settings.aiHosts.gemini = s("http://127.0.0.1:") + QString::number(FakeHttpServer::closedPort());
    DeploymentSettings::setForTests(settings);
    const auto refused = read(statementPng());
    ASSERT_TRUE(refused->error());
    EXPECT_TRUE(refused->error()->contains(s("Gemini (Google)")));
}
