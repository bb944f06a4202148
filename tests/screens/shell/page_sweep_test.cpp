// Every page as the user sees it: each route of the route table (a voucher route as its list, a
// new voucher and a saved one), each page the home shell builds itself (read from its menus) and
// the pages reached only from inside a page (a table below), opened in the program's real window
// and theme over a small company with rows in its lists. On each: every text, table cell and
// header readable (contrast at least 4.5 : 1, all of its ink shown) and every Tab stop drawn.
// Every fault found fails the page's case. Beside the sweep, a table of buttons on those pages
// is pressed with Enter, each checked for what the press shows.
// The sizes and languages come from ORVANTA_SWEEP_SIZES ("1366x768:en,1280x720:hi" by default;
// scripts/pictures sweeps 1600x900 and saves each page's picture).
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "entry/app_routes.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/dashboard_company.h"
#include "fakes/desktop_sources.h"
#include "fakes/home_shell_harness.h"
#include "fakes/legibility.h"
#include "language/app_language.h"
#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "screens/app_test_fixture.h"
#include "screens/desktop/desktop_home_shell_state.h"
#include "screens/desktop/shell_side_panel.h"
#include "screens/shell/desktop_terms_screen.h"
#include "services/ai/ai_provider_settings.h"
#include "services/cloud/drive_sync_service.h"
#include "vouchers/common/list/voucher_list_screen.h"
#include "widgets/bars/desktop_title_bar.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// How a swept page is opened in a harness with the company open. False when it could not be.
using Opener = std::function<bool(HomeShellHarness&, const QString& companyId)>;

struct SweptPage {
    std::string name;  // the ctest case's name
    Opener open;
    QString route = {};  // a route of the table, opened by openRoute
};

QWidget* findIn(HomeShellHarness& h, const char* objectName) {
    QWidget* page = h.topPage();
    return page ? page->findChild<QWidget*>(s(objectName)) : nullptr;
}

// Waits until the widget named `objectName` shows on the top page, then clicks it.
bool clickWhenShown(HomeShellHarness& h, const char* objectName) {
    QWidget* found = nullptr;
    HomeShellHarness::waitFor([&] {
        found = findIn(h, objectName);
        return found && found->isVisible() && found->isEnabled();
    });
    auto* button = qobject_cast<QAbstractButton*>(found);
    if (!button || !button->isVisible()) {
        ADD_FAILURE() << "no button " << objectName << " to open the page with";
        return false;
    }
    const QWidget* before = h.topPage();
    button->click();
    HomeShellHarness::waitFor([&] { return h.topPage() != before; }, 2000);
    return true;
}

bool pushRoute(HomeShellHarness& h, const QString& route, const QVariant& argument) {
    const QWidget* before = h.topPage();
    if (!h.shell()->content()->pushNamed(route, argument)) return false;
    return h.topPage() != before;
}

// Opens route `name` as the sweep does: a voucher route (its list mode builds a voucher list)
// as its list, any other with the company's identifier.
bool openRoute(HomeShellHarness& h, const QString& name, const QString& id) {
    if (!pushRoute(h, name, route_args::voucher(id, 0xFF1A365D, s("list")))) return false;
    if (qobject_cast<VoucherListScreen*>(h.topPage())) return true;
    h.shell()->content()->popToFirst();
    HomeShellHarness::settle();
    return pushRoute(h, name, id);
}

// From a voucher list on top, the first saved voucher opened as a user does: Return on it.
bool openFirstVoucher(HomeShellHarness& h) {
    auto* list = qobject_cast<VoucherListScreen*>(h.topPage());
    if (!list) return false;
    QListView* rows = list->listView();
    if (!HomeShellHarness::waitFor([&] { return rows->model()->rowCount() > 0; }, 3000)) {
        ADD_FAILURE() << "the voucher list shows no saved voucher";
        return false;
    }
    rows->setFocus(Qt::TabFocusReason);
    rows->setCurrentIndex(rows->model()->index(0, 0));
    QTest::keyClick(rows, Qt::Key_Return);
    return HomeShellHarness::waitFor([&] { return h.topPage() != list; }, 3000);
}

// Pages opened from inside another page: the opener's route (see openRoute), then the buttons
// clicked on it in turn, each once shown, then what else brings the page up.
struct InnerPage {
    const char* name;
    const char* route;  // none: `after` opens the page
    std::vector<const char*> clicks;  // object names
    std::function<bool(HomeShellHarness&)> after = {};
};

const std::vector<InnerPage>& innerPages() {
    static const std::vector<InnerPage> pages{
        // The AI match screen, then its error page (the fake file dialog picks a missing file).
        {"bank_reconciliation_ai_match", "/bank_reconciliation", {"breconUpload"}},
        {"bank_reconciliation_ai_match_error",
         "/bank_reconciliation",
         {"breconUpload", "breconAiChoose"},
         [](HomeShellHarness& h) {
             return HomeShellHarness::waitFor([&] {
                 QWidget* error = findIn(h, "breconAiError");
                 return error && error->isVisible();
             });
         }},
        // The terms page the entry gate shows before the terms are accepted.
        {"terms",
         nullptr,
         {},
         [](HomeShellHarness& h) {
             h.shell()->content()->push(new DesktopTermsScreen(test::processDesktopSources()));
             HomeShellHarness::settle(200);
             return true;
         }},
        // The Voucher Info. panel of a saved receipt, the focus on its party's line.
        {"receipt_voucher_info",
         "/receipt",
         {},
         [](HomeShellHarness& h) {
             if (!openFirstVoucher(h)) return false;
             QLineEdit* account = nullptr;
             HomeShellHarness::waitFor([&] {
                 QWidget* panel = findIn(h, "voucherInfoPanel");
                 if (!panel || !panel->isVisible()) return false;
                 for (auto* edit : panel->parentWidget()->findChildren<QLineEdit*>())
                     if (edit->isVisible() && edit->text().size() > 3) {
                         account = edit;
                         return true;
                     }
                 return false;
             });
             if (!account) return false;
             account->setFocus(Qt::TabFocusReason);
             HomeShellHarness::settle(200);
             return true;
         }},
    };
    return pages;
}

std::string caseName(QString text) {
    text.replace(QLatin1Char('-'), QLatin1Char('_'));
    QString out;
    for (const QChar c : text)
        if (c.isLetterOrNumber() || c == QLatin1Char('_')) out += c;
    return out.toStdString();
}

std::vector<SweptPage> sweptPages() {
    std::vector<SweptPage> pages;
    // Every route (a voucher route also as a new voucher and a saved one, see the test).
    for (const AppRoute& route : appRoutes()) {
        const QString name = route.name;
        pages.push_back({caseName(name),
                         [name](HomeShellHarness& h, const QString& id) {
                             return openRoute(h, name, id);
                         },
                         name});
    }
    // Every page the shell builds itself, as its menus name them.
    std::set<ShellPage> seen;
    std::vector<std::pair<QString, ShellCommand>> commands;  // the menu entry's key, its command
    QString entry;
    const auto collect = [&](const ShellCommand& c) {
        if (c.kind == ShellCommand::Kind::openPage && seen.insert(c.page).second)
            commands.emplace_back(entry, c);
    };
    std::function<void(const std::vector<MenuNodePtr>&)> walk =
        [&](const std::vector<MenuNodePtr>& nodes) {
            for (const MenuNodePtr& node : nodes) {
                if (node->isBranch()) {
                    walk(node->children);
                } else if (node->onTap) {
                    entry = node->labelKey;
                    node->onTap();
                }
            }
        };
    for (const DesktopSection section : kDesktopSections)
        walk(DesktopHomeShellState::menuItems(section, s(DashboardCompany::kId), true, true,
                                              collect));
    for (const auto& [key, command] : commands) {
        const ShellCommand c = command;
        pages.push_back({"menu_" + caseName(key),
                         [c](HomeShellHarness& h, const QString&) {
                             const QWidget* before = h.topPage();
                             h.shell()->run(c);
                             return HomeShellHarness::waitFor(
                                 [&] { return h.topPage() && h.topPage() != before; }, 3000);
                         }});
    }
    for (const InnerPage& inner : innerPages())
        pages.push_back({inner.name, [&inner](HomeShellHarness& h, const QString& id) {
                             if (inner.route && !openRoute(h, s(inner.route), id)) return false;
                             HomeShellHarness::settle(200);
                             for (const char* click : inner.clicks)
                                 if (!clickWhenShown(h, click)) return false;
                             return !inner.after || inner.after(h);
                         }});
    return pages;
}

const std::vector<SweptPage>& allPages() {
    static const std::vector<SweptPage> pages = sweptPages();
    return pages;
}

struct Setting {
    int width, height;
    AppLanguage language;
    QString tag;
};

std::vector<Setting> settings() {
    const QString spec = qEnvironmentVariableIsSet("ORVANTA_SWEEP_SIZES")
                             ? qEnvironmentVariable("ORVANTA_SWEEP_SIZES")
                             : s("1366x768:en,1280x720:hi");
    std::vector<Setting> out;
    for (const QString& one : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = one.split(QLatin1Char(':'));
        const QStringList size = parts.value(0).split(QLatin1Char('x'));
        const QString language = parts.value(1, s("en"));
        out.push_back({size.value(0).toInt(), size.value(1).toInt(),
                       language == s("hi")   ? AppLanguage::hindi
                       : language == s("pa") ? AppLanguage::punjabi
                                             : AppLanguage::english,
                       one});
    }
    return out;
}

class PageSweep : public AppTestFixture, public testing::WithParamInterface<std::size_t> {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher", "print"});
        fakes_.fakeSecureStore(keys_);
        // The file dialog picks a file that is not there: an import or a scan says so.
        fakes_.fake("file_dialog", [this](const std::string&, const Json&) -> Json {
            return QDir(files_.path()).filePath(s("statement.pdf")).toStdString();
        });
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        company_ = std::make_unique<DashboardCompany>();
        seedBooks();
        QCoro::waitFor(AiProviderSettings::saveApiKey(AiProvider::anthropic, s("sk-sweep")));
    }
    void TearDown() override {
        appLanguageNotifier().setValue(AppLanguage::english);
        company_.reset();
        DriveSyncService::resetForTests();
        AppTestFixture::TearDown();
    }

    // A few rows in every list: items, a bank, one saved voucher of each kind.
    void seedBooks() {
        Books& b = company_->books();
        SqliteDatabase& db = company_->db();
        const QString id = company_->id();
        b.ledger(s("ACC_PNB"), s("Punjab Bank"), s("GRP_BANK_ACCOUNTS"), 25000);
        b.ledger(s("ACC_RENT"), s("Shop Rent"), s("GRP_INDIRECT_EXPENSES"));
        for (const auto& [name, gst, price] :
             {std::tuple{"Bolt", 18.0, 100.0}, std::tuple{"Nut", 5.0, 5.5}})
            db.execute(s("INSERT INTO items (company_id, item_name, hsn_code, gst_rate, unit, "
                         "selling_price, purchase_price) VALUES (?, ?, '7318', ?, 'PCS', ?, ?)"),
                       {id, s(name), gst, price, price - 1});
        // Dated today, so that each voucher list's first choice shows them.
        const auto bill = [&](const char* type, const char* no, const char* party) {
            const qint64 bill = company_->bill(type, no, "2026-03-05", 236, 36, party);
            db.execute(s("INSERT INTO invoice_item_entries (invoice_id, item_name, hsn_cd, "
                         "uqc_code, quantity, rate, gst_rate, discount_amount, cgst_amount, "
                         "sgst_amount, igst_amount) VALUES (?, 'Bolt', '7318', 'PCS', 2, 100, "
                         "18, 0, 18, 18, 0)"),
                       {bill});
        };
        bill("SALE", "INV-1", "ACC_ASHA");
        bill("PURCHASE", "PB-1", "ACC_BALAJI");
        bill("CREDIT_NOTE", "CN-1", "ACC_ASHA");
        bill("DEBIT_NOTE", "DN-1", "ACC_BALAJI");
        b.payment({.no = s("PV-1"), .date = s("2026-03-05"), .party = s("ACC_BALAJI"),
                   .bank = s("ACC_PNB"), .total = 236});
        b.payment({.type = s("RECEIPT"), .no = s("RV-1"), .date = s("2026-03-05"),
                   .party = s("ACC_ASHA"), .bank = s("ACC_PNB"), .total = 236});
        b.contra(s("CV-1"), s("2026-03-05"), s("ACC_PNB"), s("ACC_CASH"), 500);
        b.journal({.no = s("JV-1"),
                   .date = s("2026-03-05"),
                   .lines = {{s("ACC_RENT"), s("DEBIT"), 1000}, {s("ACC_CASH"), s("CREDIT"), 1000}}});
    }

    // The faults of the window with a page on top: the page, the side panel and the title bar
    // readable; a control of the page focused as it opens; the page's Tab order walked round
    // both ways from there, every stop drawn and none leaving the page; the panel's own Tab
    // order walked from its first card. Each line begins with `stage`.
    static QStringList check(HomeShellHarness& h, const QString& stage, const QString& picture) {
        // Pages load their rows from the event loop; the layouts those rows ask for are done
        // before the page is judged, as they are before the page is next painted.
        HomeShellHarness::settle(300);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* top = h.topPage();
        QWidget* start = QApplication::focusWidget();
        const bool focused = start && top->isAncestorOf(start);
        QStringList faults = legibilityFaults(top);
        ShellSidePanel* panel = h.shell()->sidePanel();
        faults << legibilityFaults(panel);
        if (auto* bar = h.app().findChild<DesktopTitleBar*>()) faults << legibilityFaults(bar);
        if (qEnvironmentVariableIsSet("ORVANTA_PICTURES")) saveScreenshot(&h.app(), picture);
        if (!focused) {
            // Walked all the same, from the control Tab would reach first.
            if (NavigatorStack::focusFirstField(top)) {
                faults << s("no control of the page has the focus as it opens (it is on ") +
                              HomeShellHarness::describe(start) + s(")");
                start = QApplication::focusWidget();
            } else {
                start = nullptr;
            }
        }
        if (start) {
            bringIntoView(start);
            start->setFocus(Qt::OtherFocusReason);
            HomeShellHarness::settle(20);
            faults << unseenFocusStops(top, kStops, false, 4.5, true);
            start->setFocus(Qt::OtherFocusReason);
            HomeShellHarness::settle(20);
            faults << unseenFocusStops(top, kStops, true, 4.5, true);
        }
        if (ShellNavCard* card = panel->firstEnabledCard()) {
            card->setFocus(Qt::TabFocusReason);
            HomeShellHarness::settle(20);
            faults << unseenFocusStops(panel, kStops);
        }
        for (QString& f : faults) f.prepend(stage + QStringLiteral(": "));
        return faults;
    }

    // The page's faults in one size and language. A voucher list is swept with a new voucher
    // and its first saved one.
    QStringList sweep(const SweptPage& page, const Setting& setting, bool* opened) {
        appLanguageNotifier().setValue(setting.language);
        HomeShellHarness h;
        h.app().resize(setting.width, setting.height);
        h.openCompany(company_->id(), s("Asha Enterprises"));
        *opened = page.open(h, company_->id());
        if (!*opened) return {};
        const QString shot = QStringLiteral("sweep_%1_%2_%3.png")
                                 .arg(QString::fromStdString(page.name))
                                 .arg(setting.width)
                                 .arg(appLanguageCode(setting.language));
        QStringList faults = check(h, s("page"), shot);
        if (page.route.isEmpty() || !qobject_cast<VoucherListScreen*>(h.topPage()))
            return faults;
        NavigatorStack* content = h.shell()->content();
        content->popToFirst();
        HomeShellHarness::settle();
        if (pushRoute(h, page.route, route_args::voucher(company_->id(), 0xFF1A365D, s("add"))))
            faults << check(h, s("add"), QString(shot).replace(s(".png"), s("_add.png")));
        else
            faults << s("add: did not open");
        content->popToFirst();
        HomeShellHarness::settle();
        if (openRoute(h, page.route, company_->id()) && openFirstVoucher(h))
            faults << check(h, s("view"), QString(shot).replace(s(".png"), s("_view.png")));
        else
            faults << s("view: did not open");
        return faults;
    }

    // The most Tab stops walked one way: a walk ends where it began, long before this.
    static constexpr int kStops = 200;
    std::map<std::string, std::string> keys_;
    QTemporaryDir files_;
    CountingDriveSync::Log sync_;
    std::unique_ptr<DashboardCompany> company_;
};

TEST_P(PageSweep, ReadableAndFocusDrawn) {
    const SweptPage& page = allPages().at(GetParam());
    for (const Setting& setting : settings()) {
        SCOPED_TRACE(setting.tag.toStdString());
        bool opened = false;
        const QStringList faults = sweep(page, setting, &opened);
        if (!opened) FAIL() << page.name << " did not open";
        EXPECT_TRUE(faults.isEmpty()) << page.name << " at " << setting.tag.toStdString()
                                      << ":\n  " << faults.join(s("\n  ")).toStdString();
    }
}

// Enter on a focused button presses it on every page, as Space does: a button of each kind the
// pages hold (a save, a coloured tile, a card, a chip, a small sign beside a field), given the
// focus as Tab gives it, then Enter, then what the user sees of the press.
struct EnterPress {
    const char* page;    // the sweep's case that opens the page
    const char* button;  // the button's object name
    const char* result;  // what the press shows, for the failure message
    std::function<bool(HomeShellHarness&, const QWidget* pageBefore)> shown;
};

bool dialogShown(const char* objectName) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w) && w->isVisible() && w->objectName() == s(objectName))
            return true;
    return false;
}

bool pageOpened(HomeShellHarness& h, const QWidget* before) {
    return h.topPage() && h.topPage() != before;
}

// A label of the page showing the text of string key `key`.
bool textShown(HomeShellHarness& h, const char* key) {
    const QString text = AppStrings::of(s(key));
    for (const QLabel* label : h.app().findChildren<QLabel*>())
        if (label->isVisible() && label->text().contains(text)) return true;
    return false;
}

const std::vector<EnterPress>& enterPresses() {
    static const std::vector<EnterPress> presses{
        {"add_item", "itemSave", "the blank name's message",
         [](HomeShellHarness& h, const QWidget*) { return textShown(h, "additem_name_error"); }},
        {"setup", "signatoryButton", "the signatory dialog",
         [](HomeShellHarness&, const QWidget*) { return dialogShown("signatoryDialog"); }},
        {"setup", "saveButton", "the focus on the first field the save refused",
         [](HomeShellHarness&, const QWidget*) {
             return HomeShellHarness::focusName() != s("saveButton");
         }},
        {"welcome", "welcomeNewBill", "a new sale bill", pageOpened},
        {"transaction", "vtype_payment", "the payment's choices",
         [](HomeShellHarness& h, const QWidget*) {
             QWidget* sheet = h.app().findChild<QWidget*>(s("txnOptionSheet"));
             return sheet && sheet->isVisible();
         }},
        {"control_panel", "cp_menu_profile", "the profile page", pageOpened},
        {"profile", "languageCard", "the language dialog",
         [](HomeShellHarness&, const QWidget*) { return dialogShown("languageDialog"); }},
        {"balance_sheet", "bsPreset1", "the chip chosen",
         [](HomeShellHarness& h, const QWidget*) {
             auto* chip = qobject_cast<QAbstractButton*>(findIn(h, "bsPreset1"));
             return chip && chip->isChecked();
         }},
        {"menu_buy_asset", "buyNewAsset", "the account master", pageOpened},
    };
    return presses;
}

class EnterOnButtons : public PageSweep {};

TEST_P(EnterOnButtons, PressesTheFocusedButton) {
    const EnterPress& press = enterPresses().at(GetParam());
    const SweptPage* page = nullptr;
    for (const SweptPage& p : allPages())
        if (p.name == press.page) page = &p;
    ASSERT_NE(page, nullptr) << "the sweep has no page " << press.page;
    HomeShellHarness h;
    h.app().resize(1366, 768);
    h.openCompany(company_->id(), s("Asha Enterprises"));
    ASSERT_TRUE(page->open(h, company_->id())) << press.page << " did not open";
    QWidget* button = nullptr;
    HomeShellHarness::waitFor([&] {
        button = findIn(h, press.button);
        return button && button->isVisible() && button->isEnabled();
    });
    ASSERT_TRUE(button && button->isVisible() && button->isEnabled())
        << "no button " << press.button << " on " << press.page;
    bringIntoView(button);
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(HomeShellHarness::settledOn(s(press.button)));
    const QWidget* before = h.topPage();
    ASSERT_TRUE(h.press("Return"));
    EXPECT_TRUE(HomeShellHarness::waitFor([&] { return press.shown(h, before); }, 3000))
        << "Enter on " << press.button << " of " << press.page << " did not show "
        << press.result;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
    HomeShellHarness::settle();
}

// What the sweep must see, planted in the window over the company set-up page: each plant is a
// fault the sweep reports, named after it.
struct Plant {
    const char* name;
    const char* finds;  // a text of the fault's line
    std::function<void(HomeShellHarness&)> plant;
};

// A widget that paints its own text, a pale grey on the white page (white on white would be no
// text at all to a picture).
class PaintedText final : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QColor(0xE5, 0xE7, 0xEB));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, s("Painted by itself"));
    }
};

QVBoxLayout* setupForm(HomeShellHarness& h) {
    auto* scroll = h.topPage()->findChild<QScrollArea*>(s("setupScroll"));
    return scroll ? qobject_cast<QVBoxLayout*>(scroll->widget()->layout()) : nullptr;
}

QLabel* whiteLabel(const char* name) {
    auto* label = new QLabel(s("Planted text"));
    label->setObjectName(s(name));
    label->setStyleSheet(s("color: white; background: white;"));
    return label;
}

const std::vector<Plant>& plants() {
    static const std::vector<Plant> all{
        {"below_the_fold", "plantedBelow",
         [](HomeShellHarness& h) {
             QVBoxLayout* form = setupForm(h);
             form->insertWidget(form->count() - 1, whiteLabel("plantedBelow"));
         }},
        {"disabled", "plantedDisabled",
         [](HomeShellHarness& h) {
             QLabel* label = whiteLabel("plantedDisabled");
             label->setEnabled(false);
             setupForm(h)->insertWidget(0, label);
         }},
        {"painted", "plantedPainted",
         [](HomeShellHarness& h) {
             auto* painted = new PaintedText;
             painted->setObjectName(s("plantedPainted"));
             painted->setFixedHeight(30);
             setupForm(h)->insertWidget(0, painted);
         }},
        {"side_panel", "plantedInPanel",
         [](HomeShellHarness& h) {
             QLabel* label = whiteLabel("plantedInPanel");
             label->setStyleSheet(s("color: rgba(255, 255, 255, 30);"));
             h.shell()->sidePanel()->layout()->addWidget(label);
         }},
        // Past the last control, many Tab stops from the first.
        {"unseen_stop_far_on", "plantedStop",
         [](HomeShellHarness& h) {
             auto* stop = new QWidget;
             stop->setObjectName(s("plantedStop"));
             stop->setFocusPolicy(Qt::TabFocus);
             stop->setFixedHeight(20);
             QVBoxLayout* form = setupForm(h);
             form->insertWidget(form->count() - 1, stop);
         }},
        {"no_focus_as_it_opens", "no control of the page has the focus",
         [](HomeShellHarness& h) { h.shell()->sidePanel()->firstEnabledCard()->setFocus(); }},
    };
    return all;
}

class SweepSees : public PageSweep {};

TEST_P(SweepSees, ThePlantedFault) {
    const Plant& plant = plants().at(GetParam());
    HomeShellHarness h;
    h.app().resize(1366, 768);
    h.openCompany(company_->id(), s("Asha Enterprises"));
    ASSERT_TRUE(openRoute(h, s("/setup"), company_->id()));
    HomeShellHarness::settle(200);
    ASSERT_NE(setupForm(h), nullptr);
    plant.plant(h);
    const QStringList faults = check(h, s("page"), QString());
    EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                            [&](const QString& f) { return f.contains(s(plant.finds)); }))
        << "the sweep did not see " << plant.name << "; it found:\n  "
        << faults.join(s("\n  ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Plants, SweepSees, testing::Range(std::size_t(0), plants().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::string(plants().at(info.param).name);
                         });

INSTANTIATE_TEST_SUITE_P(Buttons, EnterOnButtons,
                         testing::Range(std::size_t(0), enterPresses().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             const EnterPress& p = enterPresses().at(info.param);
                             return caseName(s(p.page)) + "_" + caseName(s(p.button));
                         });

INSTANTIATE_TEST_SUITE_P(Pages, PageSweep,
                         testing::Range(std::size_t(0), allPages().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return allPages().at(info.param).name;
                         });

}  // namespace
