// The e-way bill pieces of the sale bill drawn from its state: a Generate locks the bill region
// but for "Unlock Invoice", while the number, date and "Save & Print" outside it stay usable; the
// paste button; and PNGs of the sections in English and Hindi and of a locked bill.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <map>

#include <qcoro/qcorotask.h>

#include "fakes/app_theme_scope.h"
#include "fakes/fake_channels.h"
#include "fakes/item_bill_books.h"
#include "fakes/item_bill_parties.h"
#include "fakes/legibility.h"
#include "fakes/qstring_print.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "models/notifiers/app_notifiers.h"
#include "services/db/database_helper.h"
#include "services/prefs/preference_store.h"
#include "utils/files/document_saver.h"
#include "vouchers/sale/sale_bill_eway_sections.h"
#include "vouchers/sale/sale_bill_state.h"

using namespace orvanta;

namespace {

// The bill screen's arrangement of the pieces, as far as they are concerned: the bill region
// (banner, a party field, the scan button and the e-way section), then, outside it, the number
// and date section and "Save & Print".
class BillHost : public QWidget {
  public:
    // The pieces meant to be locked are children of `region`, while the number section and the
    // save button are children of the host. lockBillRegion is handed `region` alone, so the parent
    // chosen here decides whether a widget reacts on a locked bill.
    explicit BillHost(SaleBillScreenState& state) : state_(state) {
        auto* layout = new QVBoxLayout(this);
        region = new QWidget(this);
        auto* inner = new QVBoxLayout(region);
        banner = new SaleBillLockBanner(state, region);
        party = new QLineEdit(region);
        scan = new SaleBillChallanScanButton(state, region);
        eway = new SaleBillEwaySection(state, region);
        inner->addWidget(banner);
        inner->addWidget(party);
        inner->addWidget(scan);
        inner->addWidget(eway);
        number = new SaleBillEwayNumberSection(state, this);
        // Qt shows a doubled ampersand as one "&"; a single one would be taken as a shortcut
        // marker.
        save = new QPushButton(s("Save && Print"), this);
        layout->addWidget(region);
        layout->addWidget(number);
        layout->addWidget(save);
        layout->addStretch(1);
        // The callback holds a bare pointer to this host, so the host must still exist whenever
        // the state reports a change. A second host on the same state would take the callback
        // over.
        state.onChanged = [this] { refresh(); };
        setObjectName(s("page"));
        // The selector names the object, so the background goes to the page and is not inherited
        // by the fields inside it.
        setStyleSheet(s("QWidget#page { background: #F0F4F8; }"));
    }
    void refresh() {
        banner->refresh();
        scan->refresh();
        eway->refresh();
        number->refresh();
        // The lock is applied after the pieces are refreshed, so it has the last word on what is
        // enabled. In view mode a locked bill is not locked on screen.
        lockBillRegion(region, state_.eway()._isInvoiceLocked && !state_.isViewMode(),
                       banner->unlockButton());
    }
    SaleBillScreenState& state_;
    QWidget* region;
    SaleBillLockBanner* banner;
    QLineEdit* party;
    SaleBillChallanScanButton* scan;
    SaleBillEwaySection* eway;
    SaleBillEwayNumberSection* number;
    QPushButton* save;
};

// Draws the widget 720 wide at its preferred height and saves a PNG. It returns void because
// ASSERT_TRUE needs that; a failed assertion ends this helper but not the test that called it.
void shoot(QWidget& w, const QString& name) {
    w.resize(720, w.sizeHint().height());
    w.show();
    // Showing a widget queues layout and paint events that can queue more, so one round may not be
    // enough before the grab.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // With the variable unset, QDir stands for the working directory and the pictures go into
    // "screenshots" below it.
    const QString dir = QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
    QDir().mkpath(dir);
    ASSERT_TRUE(w.grab().toImage().save(QDir(dir).filePath(name)));
}

class SaleBillEwaySections : public ::testing::Test {
  protected:
    // The order matters: the GSTIN is stored before the profile is loaded, the party is saved
    // before the master data is loaded, and the party can be chosen only after that.
    void SetUp() override {
        resetAppNotifiersForTests();
        AppLanguageNotifier::resetForTests();
        DocumentSaver::setDownloadsFolder(downloads_.path());
        PreferenceStore::instance().setString(s("OVCOMP001_gstin"), s("03AAACO1234A1Z5"));
        state_._loadCompanyProfile();
        state_._invoiceNoController = s("OV/Sales/1024");
        test::saveParties(*DatabaseHelper::instance().database(), s("OVCOMP001"),
                          {{"Delhi Mart", "07CCCCD9012C1Z9", "Delhi"}});
        QCoro::waitFor(state_._loadDbMasterData());
        test::chooseParty(state_, s("Delhi Mart"));
        // The company's GSTIN begins with 03 and the party's with 07, so this is a sale between
        // two states.
        ASSERT_EQ(state_.partyGstin(), s("07CCCCD9012C1Z9"));
        DesktopItemLine l;
        l.name = s("Loom");
        l.hsn = s("8446");
        l.unit = s("PCS");
        l.gstRate = 18;
        l.quantity = 1;
        l.rate = 60000;
        // One line of 1 x 60,000 at 18% is enough to make a bill with both a party and an item.
        state_._onGridChanged({l});
        // An AI key in the secure store.
        kept_["ai_api_key_gemini"] = "AIzaKey";
        // The key has to be in the map and the fake store in place before _checkAiActive looks for
        // a key.
        channels_.fakeSecureStore(kept_);
        QCoro::waitFor(state_._checkAiActive());
        ASSERT_TRUE(state_.scan()._isAiActive);
    }
    // These settings belong to the process and outlive the fixture. The temporary folder is
    // deleted with the fixture, so the saver must not go on pointing at it.
    void TearDown() override {
        DocumentSaver::setDownloadsFolder(QString());
        AppLanguageNotifier::resetForTests();
        resetAppNotifiersForTests();
    }
    QTemporaryDir downloads_;
    test::FakeChannels channels_;
    std::map<std::string, std::string> kept_;
    test::RecordingVoucherDialogs dialogs_;
    // Declared last because it is given `dialogs_`: members are built in order and destroyed in
    // reverse, so the dialogs exist for the whole life of the state.
    SaleBillScreenState state_{test::processSources(), s("OVCOMP001"), dialogs_};
};

}  // namespace

// Drives the real widgets: a click changes the state, the state calls onChanged, and the host's
// refresh locks or frees the region. The test never sets the lock itself.
TEST_F(SaleBillEwaySections, AfterGenerateOnlyUnlockReactsInTheBillRegion) {
    BillHost host(state_);
    host.resize(720, 900);
    host.show();
    // Nothing has changed in the state since the host took over onChanged, so the first refresh is
    // made by hand.
    host.refresh();
    ASSERT_TRUE(host.eway->generateButton()->isEnabled());
    EXPECT_FALSE(host.banner->isVisible());

    QTest::mouseClick(host.eway->generateButton(), Qt::LeftButton);
    ASSERT_TRUE(state_.eway()._isInvoiceLocked);
    // The file is named after the last part of the bill number: "OV/Sales/1024" gives
    // "Sale-1024_EWB.json".
    EXPECT_TRUE(QFile::exists(downloads_.filePath(s("Orvanta/Sale-1024_EWB.json"))));
    EXPECT_TRUE(host.banner->isVisible());
    shoot(host, s("sale_bill_locked_en.png"));

    // Nothing in the region takes the pointer or the focus but the unlock button.
    QTest::mouseClick(host.party, Qt::LeftButton);
    QTest::keyClicks(host.party, s("edit"));
    EXPECT_TRUE(host.party->text().isEmpty());
    // isEnabledTo also looks at the parents below the host, so a field counts as disabled when the
    // region around it is, whatever its own flag says.
    for (QWidget* w :
         std::initializer_list<QWidget*>{host.party, host.scan, host.eway->transporterField(),
                                         host.eway->distanceField(), host.eway->generateButton()})
        EXPECT_FALSE(w->isEnabledTo(&host)) << w->metaObject()->className();
    EXPECT_TRUE(host.banner->unlockButton()->isEnabledTo(&host));
    // Number, date and the save stay usable; the number takes digits only.
    for (QWidget* w : std::initializer_list<QWidget*>{host.number->numberField(),
                                                      host.number->dateBox(), host.save})
        EXPECT_TRUE(w->isEnabledTo(&host));
    host.number->numberField()->setFocus();
    QTest::keyClicks(host.number->numberField(), s("12ab34"));
    EXPECT_EQ(state_.eway()._ewayBillNoController, s("1234"));

    // The answer to the confirmation is set before the click, because the dialog is asked during
    // it.
    dialogs_.unlockInvoice = true;
    QTest::mouseClick(host.banner->unlockButton(), Qt::LeftButton);
    EXPECT_FALSE(state_.eway()._isInvoiceLocked);
    // Unlocking also drops the mark that the JSON was made, so a changed bill does not pass with
    // the old file.
    EXPECT_FALSE(state_.eway()._ewayJsonGenerated);
    EXPECT_TRUE(host.party->isEnabledTo(&host));
    EXPECT_TRUE(host.eway->generateButton()->isEnabledTo(&host));
    EXPECT_FALSE(host.banner->isVisible());
}

TEST_F(SaleBillEwaySections, PasteTakesTheFirstTwelveDigits) {
    SaleBillEwayNumberSection section(state_);
    // The text holds fourteen digits; the separators are skipped and the last two digits, 34, are
    // cut off.
    QGuiApplication::clipboard()->setText(s("1234-5678 9012 34ab"));
    section.findChild<QAction*>(s("paste"))->trigger();
    EXPECT_EQ(section.numberField()->text(), s("123456789012"));
    QGuiApplication::clipboard()->setText(s("no digits"));
    // A paste without digits must leave the earlier number alone and not empty the field.
    section.pasteFromClipboard();
    EXPECT_EQ(section.numberField()->text(), s("123456789012"));
    // The section is never shown, so isVisible would be false for every child; isVisibleTo tells
    // whether the button itself is hidden.
    EXPECT_FALSE(section.updateButton()->isVisibleTo(&section));  // view mode only
}

// Under the program's theme both sections read in English and Hindi; the date box shows
// "--/--/----" until a date is chosen, then the date.
TEST_F(SaleBillEwaySections, ReadUnderTheThemeInEnglishAndHindi) {
    const test::AppThemeScope theme;
    state_.eway()._transporterController = s("Sidhu Roadways");
    state_.eway()._vehicleNoController = s("PB10AB1234");
    state_.eway()._distanceController = s("120");
    for (const auto& [language, tag] :
         {std::pair{AppLanguage::english, "en"}, std::pair{AppLanguage::hindi, "hi"}}) {
        // Set before the widgets below are built, so that they take their texts in this language.
        appLanguageNotifier().setValue(language);
        {
            // The state is shared by both rounds, and the first leaves 7 April 2025 behind;
            // without this the Hindi round would not see the empty date.
            state_.setEwayBillDate(std::nullopt);
            QWidget bare;
            auto* number = new SaleBillEwayNumberSection(state_, &bare);
            // The parent has no layout here, so the section is sized by hand and the window then
            // takes its size.
            number->resize(720, number->sizeHint().height());
            bare.resize(number->size());
            bare.show();
            QApplication::processEvents();
            ASSERT_EQ(number->dateBox()->text(), s("--/--/----"));
            EXPECT_EQ(test::legibilityFaults(number->dateBox()), QStringList()) << tag;
        }
        state_.setEwayBillDate(QDate(2025, 4, 7));
        QWidget page;
        page.setObjectName(s("page"));
        page.setStyleSheet(s("QWidget#page { background: #F0F4F8; }"));
        auto* layout = new QVBoxLayout(&page);
        auto* eway = new SaleBillEwaySection(state_, &page);
        auto* number = new SaleBillEwayNumberSection(state_, &page);
        layout->addWidget(eway);
        layout->addWidget(number);
        shoot(page, s("sale_bill_eway_sections_") + s(tag) + s(".png"));
        EXPECT_EQ(test::legibilityFaults(&page), QStringList()) << tag;
        if (language == AppLanguage::hindi) {
            EXPECT_EQ(eway->generateButton()->text(), s("E-Way Bill JSON बनाएँ"));
        }
    }
}
