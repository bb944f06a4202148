// Company security: the stored digest and salt, the states of real company files that are not
// the selected company, confirm and change, and the dialog's keys and buttons.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "fakes/own_company.h"
#include "language/app_strings.h"
#include "screens/app_test_fixture.h"
#include "screens/security/company_security_service.h"
#include "screens/security/security_dialog.h"
#include "services/company/company_credentials.h"
#include "services/db/company_books.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "utils/data_error.h"
#include "vouchers/common/dialogs/qt_voucher_dialogs.h"

using namespace orvanta;

namespace {

// Decodes as UTF-8, which the Devanagari password among the digest cases depends on: read as
// Latin-1 it would give other characters and so another digest.
QString t(const char* s) {
    return QString::fromUtf8(s);
}

// A first set-up is refused once a password is stored, while a replacement overwrites it. Both
// answer false when the company has no row.
constexpr auto kFirst = CompanyCredentials::Saving::firstSetUp;
constexpr auto kReplace = CompanyCredentials::Saving::replacement;

// Runs the event loop several times without waiting for anything. Handling one event can post
// further ones, such as a coroutine resuming and then opening a dialog, so a single pass may stop
// too early. Work that depends on a timer still to run out needs a real wait instead.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Whether the task raised DataError (QCoro's waitFor does not come back from a task that raises).
template <typename T>
QCoro::Task<bool> raised(QCoro::Task<T> task) {
    // The await has to sit inside the try, because the task's exception is rethrown at that point.
    // The caller then waits on a task that ends normally with a bool. An exception of another type
    // is not caught here.
    try {
        co_await std::move(task);
    } catch (const DataError&) {
        co_return true;
    }
    co_return false;
}

// Keeps the company "SELECTED" selected while the tests work on other ids, so code that fell back
// to the selected company would read or write the wrong file and fail the checks.
class Security : public test::AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        prefs();
        // The helper is one instance for the whole process and outlives each test, so it is reset
        // both before the selection here and in TearDown.
        DatabaseHelper::resetForTests();
        DatabaseHelper::instance().selectCompany(t("SELECTED"));
        // The parent window has to be visible: confirm gives false when its context is hidden, as
        // the end of the confirm test shows.
        context_.resize(400, 300);
        context_.show();
    }
    void TearDown() override {
        DatabaseHelper::resetForTests();
        AppTestFixture::TearDown();
    }
    // Runs `sql` on the company's own file (a company that is not the selected one).
    void onCompany(const QString& id, const QString& sql, const QVariantList& args = {}) {
        // The lambda is a coroutine that reaches `sql` and `args` through references in its
        // closure. This holds because waitFor blocks until the task is done, and the closure and
        // arguments live until then. Returning the task instead would leave those references
        // dangling.
        QCoro::waitFor(DatabaseHelper::instance().runWithCompany(
            id, [&](CompanyLease& lease) -> QCoro::Task<int> {
                co_return lease.database()->execute(sql, args);
            }));
    }
    // Leaves exactly one row for the company, with no security column filled in, which is the "no
    // password yet" state. A save needs this row, since it stores nothing without one.
    void addRow(const QString& id) {
        onCompany(id, t("DELETE FROM companies"));
        onCompany(id, t("INSERT INTO companies (id, name) VALUES (?, 'Acme')"), {id});
    }
    // Reads the three stored security columns past the service, so a test can compare what is
    // really in the file. A company without a row gives an empty map.
    QVariantMap row(const QString& id) {
        return QCoro::waitFor(DatabaseHelper::instance().runWithCompany(
            id, [&](CompanyLease& lease) -> QCoro::Task<QVariantMap> {
                const auto rows = lease.database()->query(
                    t("SELECT security_user, security_pass_hash, security_salt FROM companies "
                      "WHERE id = ?"),
                    {id});
                co_return rows.empty() ? QVariantMap() : rows.front();
            }));
    }
    // Call this after starting the task that shows a dialog: it lets pending events run and then
    // takes the active modal widget. With two dialogs open that is the one opened last. It gives
    // nullptr when no modal widget is active or when it is of another class, so callers assert
    // before use.
    static SecurityDialog* openDialog() {
        settle();
        return qobject_cast<SecurityDialog*>(QApplication::activeModalWidget());
    }

    DatabaseBooks books_;  // the process's books, with the company selected above
    QWidget context_;
};

}  // namespace

// Pins the digest to fixed values, because a stored hash can be checked later only if the same
// password and salt still give the same text. The cases cover outer and inner spaces, a non-ASCII
// password and an empty salt.
TEST(CompanyCredentialsDigest, KnownDigestsAndSalts) {
    const QString salt = t("AAECAwQFBgcICQoLDA0ODw==");
    struct Case {
        const char* password;
        QString salt;
        const char* hex;
    } cases[] = {
        {"ab", salt, "b1beb3730be142cc7123c071c45834f4d0a2801638bfdf72d654b86b241165eb"},
        {" pa ss ", salt, "ab3af01c72183e81423ed1962e4e07523252b54d7001c5b2e925c8baf02f8b7a"},
        {"पासवर्ड", salt, "756782ba41ad172c16f40e653c659b755ae7942fd9305ecdd09dbd49deb5abc2"},
        {"ab", QString(), "a6459d8c45d728aa7d76a1c1aeb0943dea1debae5dc225868cb9b95426c2a137"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompanyCredentials::digest(t(c.password), c.salt), t(c.hex)) << c.password;

    // A set drops duplicates, so any repeated salt among the 1000 would leave its size below 1000.
    QSet<QString> salts;
    for (int i = 0; i < 1000; ++i) {
        const QString s = CompanyCredentials::newSalt();
        // Base64 turns 16 bytes into 24 characters: 15 bytes fill 20, the last byte takes 2 more,
        // and "==" pads the rest. That leaves 22 characters to check below.
        ASSERT_EQ(s.size(), 24);
        ASSERT_TRUE(s.endsWith(t("=="))) << s.toStdString();
        // The alphabet is the URL-safe one, with '-' and '_' in place of '+' and '/'.
        // isLetterOrNumber also accepts letters outside ASCII, hence the bound of 128.
        for (QChar ch : s.left(22))
            ASSERT_TRUE((ch.isLetterOrNumber() && ch.unicode() < 128) || ch == u'-' || ch == u'_')
                << s.toStdString();
        salts.insert(s);
    }
    EXPECT_EQ(salts.size(), 1000);

    // The comparison minds both case and length: "ab1" is a prefix of "ab12" and still must not
    // match.
    EXPECT_TRUE(CompanyCredentials::sameText(t("ab12"), t("ab12")));
    EXPECT_FALSE(CompanyCredentials::sameText(t("ab12"), t("AB12")));
    EXPECT_FALSE(CompanyCredentials::sameText(t("ab12"), t("ab1")));
}

// The service works on the books it is handed: a password set up in the dialog and checked
// again, over a company database of the test's own, with no company of the process selected.
TEST(SecurityOnHandedBooks, APasswordIsSetAndVerifiedOnTheBooksHanded) {
    test::OwnCompany company;
    // The row must exist before the set-up, or the save would be refused and the dialog would stay
    // open.
    company.db->execute(t("INSERT INTO companies (id, name) VALUES (?, 'Acme')"), {test::kCo});
    test::OneDatabaseBooks& books = company.sources->books;
    QWidget context;
    context.resize(400, 300);
    context.show();
    // Does the same as the fixture's openDialog, which a plain TEST cannot reach.
    auto dialogOpen = [] {
        settle();
        return qobject_cast<SecurityDialog*>(QApplication::activeModalWidget());
    };

    // The task starts running at the call and suspends while its dialog is open. The test keeps
    // it, plays the user on the dialog, and only then waits for it. Waiting first would block, as
    // nobody would answer the dialog.
    auto change = CompanySecurityService::change(books, &context, test::kCo);
    SecurityDialog* setup = dialogOpen();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->state().mode(), SecurityDialogState::Mode::setup);
    setup->userField()->setText(t("Ram"));
    setup->passwordField()->setText(t("pw12"));
    // The dialog may be deleted once it closes, so the check after the click goes through a
    // QPointer, which turns null then, and not through the raw pointer.
    const QPointer<SecurityDialog> setupShown(setup);
    QTest::mouseClick(setup->actionButton(), Qt::LeftButton);
    settle();
    // Stops the test here if the set-up was refused; the wait below would otherwise never return.
    // The message is built only on failure, when the pointer is not null.
    ASSERT_TRUE(!setupShown || !setupShown->isVisible())
        << setupShown->errorLine()->text().toStdString();
    QCoro::waitFor(std::move(change));

    EXPECT_EQ(QCoro::waitFor(CompanySecurityService::userName(books, test::kCo)),
              std::optional<QString>(t("Ram")));
    EXPECT_TRUE(QCoro::waitFor(CompanySecurityService::verify(books, test::kCo, t("pw12"))));
    EXPECT_FALSE(QCoro::waitFor(CompanySecurityService::verify(books, test::kCo, t("xx99"))));
    auto confirm = CompanySecurityService::confirm(books, &context, test::kCo, t("Why"));
    SecurityDialog* check = dialogOpen();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->state().mode(), SecurityDialogState::Mode::verify);
    EXPECT_EQ(check->userField()->text(), t("Ram"));
    check->passwordField()->setText(t("pw12"));
    QTest::mouseClick(check->actionButton(), Qt::LeftButton);
    EXPECT_TRUE(QCoro::waitFor(std::move(confirm)));
    // Shows that the service named the company to the books it was handed.
    EXPECT_EQ(books.lastCompany, test::kCo);
    company.expectProcessUntouched();
}

// Goes through the rows a company file can hold and checks that userName, isSet and verify agree
// on each. A password counts as set when the hash is neither NULL nor empty, whatever the user
// column says.
TEST_F(Security, StoredStatesOfACompanyThatIsNotSelected) {
    const QString salt = t("AAECAwQFBgcICQoLDA0ODw==");
    const QString digest = CompanyCredentials::digest(t("ab"), salt);
    const QString noSaltDigest = CompanyCredentials::digest(t("ab"), QString());
    // `userName` carries two facts: nullopt means no password is set, while an empty string means
    // one is set without a user. So "NULL user" expects "" and still verifies, but "NULL hash"
    // expects nullopt although Ram is stored. A NULL salt verifies against the digest made with an
    // empty salt. The upper-case hash counts as set yet verifies nothing, as the comparison minds
    // case.
    struct Case {
        const char* name;
        bool row;
        QVariant user, hash, salt;
        std::optional<QString> userName;
        bool verifies;
    } cases[] = {
        {"no row", false, {}, {}, {}, std::nullopt, false},
        {"NULL hash", true, t("Ram"), {}, salt, std::nullopt, false},
        {"empty hash", true, t("Ram"), t(""), salt, std::nullopt, false},
        {"NULL user", true, {}, digest, salt, t(""), true},
        {"NULL salt", true, t("Ram"), noSaltDigest, {}, t("Ram"), true},
        {"upper-case hash", true, t("Ram"), digest.toUpper(), salt, t("Ram"), false},
        {"set", true, t("Ram"), digest, salt, t("Ram"), true},
    };
    const QString id = t("OVCOMP007");
    for (const Case& c : cases) {
        // Clears the row of the previous case, since all cases share one id and "no row" needs an
        // empty table.
        onCompany(id, t("DELETE FROM companies"));
        // The cases named NULL pass an invalid QVariant, while t("") is an empty string that is
        // not null, so the two states are stored differently.
        if (c.row)
            onCompany(id,
                      t("INSERT INTO companies (id, name, security_user, security_pass_hash, "
                        "security_salt) VALUES (?, 'Acme', ?, ?, ?)"),
                      {id, c.user, c.hash, c.salt});
        EXPECT_EQ(QCoro::waitFor(CompanySecurityService::userName(books_, id)), c.userName)
            << c.name;
        EXPECT_EQ(QCoro::waitFor(CompanySecurityService::isSet(books_, id)), c.userName.has_value())
            << c.name;
        EXPECT_EQ(QCoro::waitFor(CompanySecurityService::verify(books_, id, t("ab"))), c.verifies)
            << c.name;
    }
    // Working on another company's file must leave the process's selection as it was.
    EXPECT_EQ(DatabaseHelper::instance().selectedCompany(), t("SELECTED"));
}

// The user name is trimmed on saving, the password is not: " Ram " is stored as "Ram", but " pa ss
// " verifies only with both outer spaces.
TEST_F(Security, SavesDrawANewSaltAndKeepThePasswordAsTyped) {
    const QString id = t("OVCOMP001");
    addRow(id);
    ASSERT_TRUE(
        QCoro::waitFor(CompanySecurityService::save(books_, id, t(" Ram "), t(" pa ss "), kFirst)));
    const QVariantMap first = row(id);
    EXPECT_EQ(first.value(t("security_user")).toString(), t("Ram"));
    EXPECT_TRUE(QCoro::waitFor(CompanySecurityService::verify(books_, id, t(" pa ss "))));
    EXPECT_FALSE(QCoro::waitFor(CompanySecurityService::verify(books_, id, t("pa ss"))));
    EXPECT_FALSE(QCoro::waitFor(CompanySecurityService::verify(books_, id, t(" pa ss"))));

    // A second first set-up stores nothing over the password; a replacement does.
    EXPECT_FALSE(
        QCoro::waitFor(CompanySecurityService::save(books_, id, t("Shyam"), t("xx"), kFirst)));
    // Compares user, hash and salt together, so a refused save may not even leave a new salt
    // behind, which would make the old hash useless.
    EXPECT_EQ(row(id), first);
    // Saves the same user and password again, so a different hash below can come from nothing but
    // the new salt.
    ASSERT_TRUE(
        QCoro::waitFor(CompanySecurityService::save(books_, id, t("Ram"), t(" pa ss "), kReplace)));
    const QVariantMap second = row(id);
    EXPECT_NE(first.value(t("security_salt")), second.value(t("security_salt")));
    EXPECT_NE(first.value(t("security_pass_hash")), second.value(t("security_pass_hash")));
    EXPECT_TRUE(QCoro::waitFor(CompanySecurityService::verify(books_, id, t(" pa ss "))));
    const QString hash = second.value(t("security_pass_hash")).toString();
    // Verification is case-sensitive, so the hash has to be stored in lower case. Its length is 64
    // hex digits.
    EXPECT_EQ(hash, hash.toLower());
    EXPECT_EQ(hash.size(), 64);
}

// Without a companies row a save stores nothing: it answers false, the dialog says why and stays
// open, and confirm gives false, so the guarded action does not go ahead without a password.
TEST_F(Security, ASaveWithoutACompanyRowIsNoSuccess) {
    const QString id = t("OVCOMP002");
    // Running a statement on the company gives it a file with a companies table, here an empty
    // one. What is tested is thus the missing row and not a missing file.
    onCompany(id, t("DELETE FROM companies"));
    for (auto saving : {kFirst, kReplace})
        EXPECT_FALSE(QCoro::waitFor(
            CompanySecurityService::save(books_, id, t("Ram"), t("secret"), saving)));

    auto task = CompanySecurityService::confirm(books_, &context_, id, t("reason"));
    SecurityDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->state().mode(), SecurityDialogState::Mode::setup);
    dialog->userField()->setText(t("Ram"));
    QTest::keyClicks(dialog->passwordField(), t("secret"));
    QTest::keyClick(dialog->passwordField(), Qt::Key_Return);
    // Lets the save finish. The raw pointer stays usable afterwards because the refused save keeps
    // the dialog open.
    settle();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->errorLine()->text(), AppStrings::of(t("sec_no_company_row")));
    // The busy state has to end after a refused save too, or the user could not try again.
    EXPECT_TRUE(dialog->actionButton()->isEnabled());
    // The confirm task is still waiting on the open dialog, so it must be closed before the result
    // can be collected.
    QTest::mouseClick(dialog->closeIcon(), Qt::LeftButton);
    EXPECT_FALSE(QCoro::waitFor(std::move(task)));
    EXPECT_FALSE(QCoro::waitFor(CompanySecurityService::isSet(books_, id)));
}

// The steps build on each other: the set-up stores Ram with "ab", and the loop then checks "ab"
// and "xy" against that stored password.
TEST_F(Security, ConfirmAsksForThePasswordOrSetsOneUp) {
    const QString id = t("OVCOMP003");
    addRow(id);
    {  // No password yet: the set-up dialog; its save lets the action go ahead.
        auto task = CompanySecurityService::confirm(books_, &context_, id, t("Why"));
        SecurityDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->state().mode(), SecurityDialogState::Mode::setup);
        EXPECT_TRUE(dialog->userField()->text().isEmpty());
        dialog->userField()->setText(t("Ram"));
        dialog->passwordField()->setText(t("ab"));
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        EXPECT_TRUE(QCoro::waitFor(std::move(task)));
    }
    // The right password closes the dialog and gives true. The wrong one keeps it open with an
    // error, and the task ends with false only when Escape closes it.
    for (const char* typed : {"ab", "xy"}) {
        auto task = CompanySecurityService::confirm(books_, &context_, id, t("Why"));
        SecurityDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->state().mode(), SecurityDialogState::Mode::verify);
        EXPECT_EQ(dialog->userField()->text(), t("Ram"));
        EXPECT_TRUE(dialog->userField()->isReadOnly());
        QTest::keyClicks(dialog->passwordField(), t(typed));
        QTest::keyClick(dialog->passwordField(), Qt::Key_Enter);
        settle();
        // The dialog is touched again only in the wrong-password branch, because with "ab" it has
        // closed by now.
        if (QString::fromUtf8(typed) == t("xy")) {
            ASSERT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->errorLine()->text(), AppStrings::of(t("sec_wrong_password")));
            // A wrong password stays in the field so that it can be corrected.
            EXPECT_EQ(dialog->passwordField()->text(), t("xy"));
            QTest::keyClick(dialog->passwordField(), Qt::Key_Escape);
            EXPECT_FALSE(QCoro::waitFor(std::move(task)));
        } else {
            EXPECT_TRUE(QCoro::waitFor(std::move(task)));
        }
    }
    // With its window hidden, confirm answers false without asking, even though a password is set.
    // If it did show a dialog, nobody would answer it and the wait would not return.
    context_.hide();
    EXPECT_FALSE(QCoro::waitFor(CompanySecurityService::confirm(books_, &context_, id, t("Why"))));
}

// A voucher screen's cancel asks the company's own password, for a company that need not be
// the selected one.
TEST_F(Security, AVoucherScreenAsksTheCompanysPassword) {
    const QString id = t("OVCOMP006");
    addRow(id);
    ASSERT_TRUE(
        QCoro::waitFor(CompanySecurityService::save(books_, id, t("Ram"), t("ab"), kFirst)));
    const auto dialogs = QtVoucherDialogs::forVoucherScreen(&context_, {});
    for (const char* typed : {"ab", "xy"}) {
        auto task = dialogs->confirmCompanyUser(id, t("Why"));
        // The dialog deletes itself once it closes.
        QPointer<SecurityDialog> dialog(openDialog());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->state().mode(), SecurityDialogState::Mode::verify);
        EXPECT_EQ(dialog->userField()->text(), t("Ram"));
        QTest::keyClicks(dialog->passwordField(), t(typed));
        QTest::keyClick(dialog->passwordField(), Qt::Key_Enter);
        settle();
        // "ab" has closed the dialog, so the QPointer may already be null. "xy" leaves it open,
        // and Escape is needed for the task to end.
        if (dialog && dialog->isVisible())
            QTest::keyClick(dialog->passwordField(), Qt::Key_Escape);
        EXPECT_EQ(QCoro::waitFor(std::move(task)), t(typed) == t("ab")) << typed;
    }
}

// Walks one company through three changes: first set-up, a cancelled check, and a checked
// replacement. Each block relies on the password the earlier ones left behind, "old" until the
// last block stores "new".
TEST_F(Security, ChangeChecksTheCurrentPasswordFirst) {
    const QString id = t("OVCOMP004");
    addRow(id);
    QStringList notices;
    // Records the colour together with the text, so one comparison covers both. The lambda refers
    // to `notices`, and each task is waited for while both still exist.
    auto notice = [&](const QString& text, bool green) {
        notices << (green ? t("green ") : t("red ")) + text;
    };
    {  // None set: straight to set-up with an empty user; a save shows the green notice.
        auto task = CompanySecurityService::change(books_, &context_, id, notice);
        SecurityDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->state().mode(), SecurityDialogState::Mode::setup);
        EXPECT_TRUE(dialog->userField()->text().isEmpty());
        dialog->userField()->setText(t("Ram"));
        dialog->passwordField()->setText(t("old"));
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        QCoro::waitFor(std::move(task));
        EXPECT_EQ(notices, QStringList(t("green ") + AppStrings::of(t("sec_saved"))));
    }
    // Starts the count afresh: the cancelled check must add nothing, and the single entry expected
    // at the end then belongs to the last save.
    notices.clear();
    {  // Set: the check comes first; a refusal stops silently.
        auto task = CompanySecurityService::change(books_, &context_, id, notice);
        SecurityDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->state().mode(), SecurityDialogState::Mode::verify);
        // The reason label has no accessor used here, so it is found by its object name.
        EXPECT_EQ(dialog->findChild<QLabel*>(t("securityReason"))->text(),
                  t("Enter the current password"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QCoro::waitFor(std::move(task));
        EXPECT_TRUE(notices.isEmpty());
    }
    {  // The right password, then set-up with the current user.
        auto task = CompanySecurityService::change(books_, &context_, id, notice);
        SecurityDialog* check = openDialog();
        ASSERT_NE(check, nullptr);
        check->passwordField()->setText(t("old"));
        QTest::mouseClick(check->actionButton(), Qt::LeftButton);
        // The same task goes on from the check to a second dialog. openDialog lets the check
        // finish before it looks for the modal widget.
        SecurityDialog* setup = openDialog();
        ASSERT_NE(setup, nullptr);
        // If the check were still on top, the new password would be typed into the wrong dialog.
        ASSERT_NE(setup, check);
        // Replace mode differs from set-up mode: its save may overwrite a stored password, and the
        // current user is already filled in.
        EXPECT_EQ(setup->state().mode(), SecurityDialogState::Mode::replace);
        EXPECT_EQ(setup->userField()->text(), t("Ram"));
        setup->passwordField()->setText(t("new"));
        QTest::mouseClick(setup->actionButton(), Qt::LeftButton);
        QCoro::waitFor(std::move(task));
        EXPECT_EQ(notices.size(), 1);
    }
    EXPECT_TRUE(QCoro::waitFor(CompanySecurityService::verify(books_, id, t("new"))));
}

// Two windows, each with its own connection to the company file, both find no password and
// both show the set-up before either saves. The first save stores its user; the second stores
// nothing, says why and asks for the first one's password, which then opens the company from
// either window.
TEST_F(Security, OfTwoWindowsSettingTheFirstPasswordOnlyTheFirstStoresIt) {
    const QString id = t("OVCOMP008");
    addRow(id);
    // Opened after addRow, so the file and the row are already there. It is a separate connection
    // to the same file and does not pass through the helper.
    SqliteDatabase other(CompanyDataStore::dbPath(id));
    int otherSaves = 0, otherStored = 0;
    // The members are check, save and read user, in that order. They do what the second window
    // would do, but on its own connection. The coroutines take their strings by value, so they
    // keep their own copies across a suspension, while the database and counters they refer to
    // live until the end of the test.
    SecurityDialog::Operations otherWindow{
        [&other](QString companyId, QString password) -> QCoro::Task<bool> {
            co_return CompanyCredentials::verify(other, companyId, password);
        },
        [&](QString companyId, QString user, QString password,
            CompanyCredentials::Saving saving) -> QCoro::Task<bool> {
            // Attempts and successes are counted apart: the losing save must be tried once and
            // store nothing, giving 1 and 0 below.
            ++otherSaves;
            const bool stored = CompanyCredentials::save(other, companyId, user, password, saving);
            otherStored += stored ? 1 : 0;
            co_return stored;
        },
        [&other](QString companyId) -> QCoro::Task<std::optional<QString>> {
            co_return CompanyCredentials::userName(other, companyId);
        }};
    QWidget secondWindow;
    secondWindow.show();

    // The first window goes through the service and its books. The second calls the dialog
    // directly further down, because that is where its own operations can be passed in.
    auto first = CompanySecurityService::confirm(books_, &context_, id, t("Why"));
    QPointer<SecurityDialog> b(openDialog());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->state().mode(), SecurityDialogState::Mode::setup);
    // Makes sure the race is real: the second connection still sees no password when its set-up
    // dialog is opened.
    ASSERT_FALSE(CompanyCredentials::userName(other, id));
    auto second = SecurityDialog::ask(&secondWindow, id, QString(),
                                      SecurityDialogState::Mode::setup, QString(), otherWindow);
    // Both dialogs are open now, and the later one is the active modal widget. The first stays
    // reachable through `b`.
    QPointer<SecurityDialog> c(openDialog());
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c, b);

    b->userField()->setText(t("ram"));
    b->passwordField()->setText(t("pw12"));
    // Awaiting submit() directly, instead of clicking, means the save has finished before the next
    // line runs.
    QCoro::waitFor(b->submit());
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));

    c->userField()->setText(t("shyam"));
    c->passwordField()->setText(t("xx99"));
    QCoro::waitFor(c->submit());
    // The second window did reach its save, so the refusal comes from the stored state and not
    // from a check made before saving.
    EXPECT_EQ(otherSaves, 1);
    EXPECT_EQ(otherStored, 0);
    ASSERT_TRUE(c && c->isVisible());
    EXPECT_EQ(c->errorLine()->text(), AppStrings::of(t("sec_already_set")));
    // The same dialog has changed from set-up to check. It drops the typed "shyam" for the stored
    // "ram", locks the user field and empties the password, so "xx99" is not offered as an answer.
    EXPECT_EQ(c->state().mode(), SecurityDialogState::Mode::verify);
    EXPECT_EQ(c->userField()->text(), t("ram"));
    EXPECT_TRUE(c->userField()->isReadOnly());
    EXPECT_TRUE(c->passwordField()->text().isEmpty());
    EXPECT_EQ(c->actionButton()->text(), AppStrings::of(t("sec_verify")));

    // Both connections are asked, to show that each sees the first window's password and neither
    // accepts the second's.
    EXPECT_EQ(row(id).value(t("security_user")).toString(), t("ram"));
    EXPECT_TRUE(QCoro::waitFor(CompanySecurityService::verify(books_, id, t("pw12"))));
    EXPECT_FALSE(QCoro::waitFor(CompanySecurityService::verify(books_, id, t("xx99"))));
    EXPECT_TRUE(CompanyCredentials::verify(other, id, t("pw12")));
    EXPECT_FALSE(CompanyCredentials::verify(other, id, t("xx99")));

    // This submit is a check and no save, so the save count stays at 1 and the outcome is
    // `verified`.
    c->passwordField()->setText(t("pw12"));
    QCoro::waitFor(c->submit());
    EXPECT_EQ(QCoro::waitFor(std::move(second)), SecurityDialogState::Outcome::verified);
    EXPECT_EQ(otherSaves, 1);
}

// A change begun on a company without a password, while another window sets one: the check of
// that password comes first, then the change replaces it; only that save shows the notice.
TEST_F(Security, AChangeOverAPasswordSetMeanwhileChecksItFirst) {
    const QString id = t("OVCOMP009");
    addRow(id);
    QStringList notices;
    auto task = CompanySecurityService::change(books_, &context_, id,
                                               [&](const QString& text, bool) { notices << text; });
    SecurityDialog* first = openDialog();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->state().mode(), SecurityDialogState::Mode::setup);
    // Plays the other window: the password is stored while the set-up dialog is already open, so
    // that dialog works from an outdated state.
    ASSERT_TRUE(
        QCoro::waitFor(CompanySecurityService::save(books_, id, t("ram"), t("pw12"), kFirst)));

    first->userField()->setText(t("shyam"));
    first->passwordField()->setText(t("xx99"));
    QTest::mouseClick(first->actionButton(), Qt::LeftButton);
    settle();
    // The refused save has turned this same dialog into a check, so the next click on its button
    // verifies "pw12" and does not save.
    EXPECT_EQ(first->errorLine()->text(), AppStrings::of(t("sec_already_set")));
    first->passwordField()->setText(t("pw12"));
    QTest::mouseClick(first->actionButton(), Qt::LeftButton);
    SecurityDialog* replace = openDialog();
    ASSERT_NE(replace, nullptr);
    ASSERT_NE(replace, first);
    EXPECT_EQ(replace->state().mode(), SecurityDialogState::Mode::replace);
    // The user comes from what is stored now, neither from the empty name at the start of the
    // change nor from the "shyam" typed before the refusal.
    EXPECT_EQ(replace->userField()->text(), t("ram"));
    // Neither the refused save nor the passed check may report success; the notice belongs to the
    // replacement that follows.
    EXPECT_TRUE(notices.isEmpty());
    replace->userField()->setText(t("shyam"));
    replace->passwordField()->setText(t("xx99"));
    QTest::mouseClick(replace->actionButton(), Qt::LeftButton);
    QCoro::waitFor(std::move(task));
    EXPECT_EQ(notices, QStringList(AppStrings::of(t("sec_saved"))));
    EXPECT_TRUE(QCoro::waitFor(CompanySecurityService::verify(books_, id, t("xx99"))));
    EXPECT_EQ(row(id).value(t("security_user")).toString(), t("shyam"));
}

// A company file that cannot be read must raise, and not pass for a company without a password.
// Otherwise confirm would offer a set-up.
TEST_F(Security, AnErrorReadingTheUserReachesTheCaller) {
    const QString id = t("OVCOMP005");
    const QString path = CompanyDataStore::dbPath(id);
    // QFile does not create missing directories, so the company's folder has to exist before the
    // open.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' lack the header SQLite expects, so the first read of the file fails.
    file.write(QByteArray(4096, 'x'));
    // Closing writes the buffered bytes out before the service opens the same path.
    file.close();
    EXPECT_TRUE(
        QCoro::waitFor(raised(CompanySecurityService::confirm(books_, &context_, id, t("Why")))));
    EXPECT_TRUE(QCoro::waitFor(raised(CompanySecurityService::change(books_, &context_, id))));
    // The error has to reach the caller without a dialog left open on the way.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Drives one check dialog through its whole life: focus, show and hide, a password that is too
// short, a pending check, and the close after success. The save and read-user operations are left
// empty because this path needs the check alone.
TEST_F(Security, DialogKeysButtonsAndBusyState) {
    int verifies = 0;
    // A check that holds until released, so the busy state can be seen.
    bool release = false;
    SecurityDialog::Operations ops{[&](QString, QString password) -> QCoro::Task<bool> {
                                       ++verifies;
                                       // Sleeps in short steps through co_await, so the event loop
                                       // keeps running and the test can send keys while the check
                                       // is pending.
                                       while (!release)
                                           co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                                       co_return password == t("ok");
                                   },
                                   {},
                                   {}};
    SecurityDialog dialog(t("C1"), t("Ram"), SecurityDialogState::Mode::verify, t("Why"), &context_,
                          ops);
    // open() returns at once, unlike exec(), so the test can go on and drive the dialog itself.
    dialog.open();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), dialog.passwordField());
    EXPECT_EQ(dialog.passwordField()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(dialog.eyeButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.passwordField()->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(dialog.eyeButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.passwordField()->echoMode(), QLineEdit::Password);

    // One character is below the minimum of two, so the dialog refuses it without calling the
    // check and the count stays 0.
    QTest::keyClicks(dialog.passwordField(), t("o"));
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    EXPECT_EQ(verifies, 0);
    EXPECT_EQ(dialog.errorLine()->text(), AppStrings::of(t("sec_min_chars")));
    EXPECT_TRUE(dialog.state().showsError());

    // Adds to the "o" still in the field and makes "ok". This works because the refusal did not
    // clear the text.
    QTest::keyClicks(dialog.passwordField(), t("k"));
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    EXPECT_EQ(verifies, 1);
    EXPECT_TRUE(dialog.state().busy());
    EXPECT_FALSE(dialog.actionButton()->isEnabled());
    EXPECT_FALSE(dialog.cancelButton()->isEnabled());
    // The close icon stays usable while the check is pending, so a slow check does not trap the
    // user in the dialog.
    EXPECT_TRUE(dialog.closeIcon()->isEnabled());
    // A second Return during the pending check must not start another one, so the count stays at
    // 1.
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    EXPECT_EQ(verifies, 1);
    release = true;
    // Waits up to 50 times 10 ms, about half a second, and stops as soon as the dialog closes.
    // settle() would not do, as the check first has to wake from its sleep.
    for (int i = 0; i < 50 && dialog.isVisible(); ++i) QTest::qWait(10);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The typed password does not remain in the field after the dialog has closed.
    EXPECT_TRUE(dialog.passwordField()->text().isEmpty());
}

TEST_F(Security, AFailingCheckShowsTheErrorAndEndsBusy) {
    // Using a closed database makes the check raise instead of answering false, which is the path
    // under test.
    auto closed = DatabaseHelper::instance().openDatabase(t(":memory:"));
    closed->close();
    SecurityDialog::Operations ops{[closed](QString id, QString password) -> QCoro::Task<bool> {
                                       co_return CompanyCredentials::verify(*closed, id, password);
                                   },
                                   {},
                                   {}};
    SecurityDialog dialog(t("C1"), t("Ram"), SecurityDialogState::Mode::verify, QString(),
                          &context_, ops);
    dialog.open();
    settle();
    dialog.passwordField()->setText(t("secret"));
    QTest::mouseClick(dialog.actionButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.state().busy());
    EXPECT_TRUE(dialog.actionButton()->isEnabled());
    EXPECT_TRUE(dialog.cancelButton()->isEnabled());
    // Only the fixed start of the message is compared, since the error's own text follows it.
    EXPECT_TRUE(dialog.errorLine()->text().startsWith(t("Something went wrong: ")))
        << dialog.errorLine()->text().toStdString();
}

TEST_F(Security, EveryWayOfClosingButTheActionGivesFalse) {
    // Way 0 is the close icon, 1 the cancel button and 2 Escape. The check would answer true to
    // anything, so `closed` proves that none of them submits the typed password.
    for (int way = 0; way < 3; ++way) {
        auto task = SecurityDialog::ask(
            &context_, t("C1"), t("Ram"), SecurityDialogState::Mode::verify, QString(),
            {[](QString, QString) -> QCoro::Task<bool> { co_return true; }, {}, {}});
        SecurityDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->passwordField()->setText(t("typed"));
        if (way == 0) QTest::mouseClick(dialog->closeIcon(), Qt::LeftButton);
        if (way == 1) QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        if (way == 2) QTest::keyClick(dialog->passwordField(), Qt::Key_Escape);
        EXPECT_EQ(QCoro::waitFor(std::move(task)), SecurityDialogState::Outcome::closed) << way;
    }
    // Set-up mode refuses an empty user and a one-character password.
    SecurityDialog setup(
        t("C1"), QString(), SecurityDialogState::Mode::setup, QString(), &context_,
        {{}, [](QString, QString, QString, CompanyCredentials::Saving) -> QCoro::Task<bool> {
             co_return true;
         },
         {}});
    setup.open();
    settle();
    // The password is long enough here, so the missing user is the one thing to refuse.
    setup.passwordField()->setText(t("ab"));
    QTest::mouseClick(setup.actionButton(), Qt::LeftButton);
    EXPECT_EQ(setup.errorLine()->text(), AppStrings::of(t("sec_user_required")));
    // Now the user is filled in and the password is one character short, which brings the other
    // message. Both refusals show within the click itself, so no settle is needed before reading
    // them.
    setup.userField()->setText(t("  Ram "));
    setup.passwordField()->setText(t("a"));
    QTest::mouseClick(setup.actionButton(), Qt::LeftButton);
    EXPECT_EQ(setup.errorLine()->text(), AppStrings::of(t("sec_min_chars")));
    // With both fields valid the save runs and answers true, and the dialog closes as accepted.
    setup.passwordField()->setText(t("ab"));
    QTest::mouseClick(setup.actionButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(setup.result(), QDialog::Accepted);
}
