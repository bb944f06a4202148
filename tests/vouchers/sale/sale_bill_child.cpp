// A window that saves one sale bill of company <id> on the data root of its environment, for
// the kill tests:
//   save <id>   saves, prints "saved" once the save has reported "Bill saved.", then waits
//               for its standard input to close;
//   hold <id>   prints "inside" from within the save's transaction (at its second item line)
//               and waits there until it is killed;
//   counter <id> prints "counter" at the first write to the preference store after the save's
//               commit (the move of the bill counter) and waits there until it is killed.
#include <QtCore/QCoreApplication>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"
#include "utils/data_error.h"
#include "vouchers/sale/sale_bill_state.h"

using namespace orvanta;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) return 2;
    DesktopPaths::init();
    const QString company = args.at(1);
    try {
        DatabaseHelper::instance().selectCompany(company);
        const auto db = DatabaseHelper::instance().database();
        int items = 0;  // outlives the hook
        if (args.at(0) == QStringLiteral("hold")) {
            db->setFailureHook([&items](const QString& sql) -> QString {
                if (sql.contains(QStringLiteral("INSERT INTO \"invoice_item_entries\"")) &&
                    ++items == 2) {
                    std::cout << "inside" << std::endl;
                    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
                }
                return {};
            });
        }
        test::RecordingVoucherDialogs dialogs;
        SaleBillScreenState state(test::processSources(), company, dialogs);
        state._loadCompanyProfile();
        state._loadInvoiceNumber();
        // The party of Delhi the test put in the books, picked from the list; freight keyed.
        QCoro::waitFor(state._loadDbMasterData());
        for (const QVariantMap& p : state._parties)
            if (p.value(QStringLiteral("account_code")).toString() == QStringLiteral("PARTY1"))
                state._selectParty(p);
        if (state.party()._partyAccountCode != QStringLiteral("PARTY1")) {
            std::cerr << "no party PARTY1 in the books" << std::endl;
            return 1;
        }
        state._addExtraChargeRows();
        state.chooseChargeAccount(0, {{QStringLiteral("account_code"),
                                       QStringLiteral("ACC_FREIGHT_OUTWARD")},
                                      {QStringLiteral("name_en"), QStringLiteral("Freight")}});
        state.setChargeAmount(0, QStringLiteral("100"));
        std::vector<DesktopItemLine> lines;
        for (int i = 1; i <= 5; ++i)
            lines.push_back({QStringLiteral("Item %1").arg(i), QStringLiteral("1001"), 18,
                             QStringLiteral("PCS"), double(i), 100.0, QString(), true});
        state._onGridChanged(lines);
        if (args.at(0) == QStringLiteral("counter")) {
            PreferenceStore::instance().setFailureHookForTests([](const QString& sql) -> QString {
                if (sql.contains(QStringLiteral("INSERT INTO preferences"))) {
                    std::cout << "counter" << std::endl;
                    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
                }
                return {};
            });
        }
        QCoro::waitFor(state._saveInvoiceToDatabase());
        if (state.notices.empty() || state.notices.back().tone != NoticeTone::Success) return 1;
        std::cout << "saved" << std::endl;
        std::string rest;
        while (std::getline(std::cin, rest)) {
        }
    } catch (const DataError& e) {
        std::cerr << e.message().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
