// A window stand-in for the tests that need real processes on one data root. It sets up the
// folders as the program does at start, then:
//   slot              prints "slot true|false"; holding a slot, waits until stdin closes
//   company <id>      prints "acquired true|false"; holding the lock, waits until stdin closes
//   elsewhere <id>    prints "elsewhere true|false"
//   prefs <prefix> <count>
//                     waits for a line on stdin, then writes <count> preferences
//                     "<prefix>_<i>" of the five types in turn and prints "done"
//   edit <id> <field> <value> <gone field>
//                     lists the companies, sets "<id>_<field>" to the text <value>, removes
//                     "<id>_<gone field>", flushes <id> and prints "saved_at <stamp>"
//   vouchers <file> <id> <first serial>
//                     saves sample vouchers of company <id> into <file> until killed, printing
//                     "committed <serial>" after each commit
//   fork-saves        reads lines "vouchers|bills<TAB><file><TAB><id><TAB><first serial>" from
//                     stdin; for each it forks a child that prints "child <pid>" and saves as
//                     "vouchers" does until killed, then prints "ended" once the child is gone.
//                     A forked child skips the loading and start-up of a new process, so a
//                     test can kill hundreds of them quickly.
//   split-hold        takes the lock of the legacy split, prints "locked", waits for a line on
//                     stdin, marks the split done and ends
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <iostream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "fakes/sample_voucher.h"
#include "services/company/company_data_store.h"
#include "utils/data_error.h"
#include "services/locks/company_window_lock.h"
#include "services/locks/file_lock.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"

using namespace orvanta;

namespace {
const char* text(bool b) {
    return b ? "true" : "false";
}

void waitForStdinToClose() {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

void writePrefs(const QString& prefix, int count) {
    PreferenceStore& prefs = PreferenceStore::instance();
    for (int i = 0; i < count; ++i) {
        const QString key = prefix + QLatin1Char('_') + QString::number(i);
        switch (i % 5) {
            case 0:
                prefs.setBool(key, i % 2 == 0);
                break;
            case 1:
                prefs.setInt(key, i);
                break;
            case 2:
                prefs.setDouble(key, i + 0.25);
                break;
            case 3:
                prefs.setString(key, QStringLiteral("v") + QString::number(i));
                break;
            default:
                prefs.setStringList(key, {QStringLiteral("a"), QString::number(i)});
        }
    }
}
void editCompany(const QString& id, const QString& field, const QString& value,
                 const QString& goneField) {
    PreferenceStore& prefs = PreferenceStore::instance();
    QCoro::waitFor(CompanyDataStore::companyIds(prefs));
    prefs.setString(id + QLatin1Char('_') + field, value);
    prefs.remove(id + QLatin1Char('_') + goneField);
    CompanyDataStore::flush(id, &prefs);
    std::cout << "saved_at "
              << prefs.getString(CompanyDataStore::_stampKey(id)).value_or(QString()).toStdString()
              << std::endl;
}

// Stands in for a window that is splitting the legacy database.
void holdSplit() {
    const QString dir = QDir(CompanyDataStore::root()).filePath(QStringLiteral(".locks"));
    QDir().mkpath(dir);
    const auto lock = FileLock::tryLock(QDir(dir).filePath(QStringLiteral("legacy_split.lock")));
    std::cout << (lock ? "locked" : "busy") << std::endl;
    if (!lock) return;
    std::string go;
    std::getline(std::cin, go);
    PreferenceStore::instance().setBool(QString::fromLatin1(CompanyDataStore::kFoldersMarkerKey),
                                        true);
}
// Serves the kill tests: one started process, a fork for each save loop the test kills.
void forkSaves() {
    std::string request;
    while (std::getline(std::cin, request)) {
        const QStringList parts = QString::fromStdString(request).split(QLatin1Char('\t'));
        if (parts.size() != 4) {
            std::cout << "ended" << std::endl;
            continue;
        }
        const auto shape = parts.at(0) == QStringLiteral("bills") ? test::SampleVoucher::Shape::Bill
                                                                  : test::SampleVoucher::Shape::Voucher;
        std::cout.flush();
        const pid_t child = ::fork();
        if (child == 0) {
            std::cout << "child " << ::getpid() << std::endl;
            try {
                test::SampleVoucher::saveUntilKilled(parts.at(1), parts.at(2),
                                                     parts.at(3).toLongLong(), std::cout, shape);
            } catch (const DataError& e) {
                std::cerr << e.message().toStdString() << std::endl;
            }
            ::_exit(1);
        }
        if (child > 0) {
            int status = 0;
            ::waitpid(child, &status, 0);
        }
        std::cout << "ended" << std::endl;
    }
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return 2;
    DesktopPaths::init();
    try {
        const QString& command = args.at(0);
        if (command == QStringLiteral("slot")) {
            const bool held = CompanyWindowLock::acquireWindowSlot();
            std::cout << "slot " << text(held) << std::endl;
            if (held) waitForStdinToClose();
        } else if (command == QStringLiteral("company") && args.size() == 2) {
            const bool held = CompanyWindowLock::acquire(args.at(1));
            std::cout << "acquired " << text(held) << std::endl;
            if (held) waitForStdinToClose();
        } else if (command == QStringLiteral("elsewhere") && args.size() == 2) {
            std::cout << "elsewhere " << text(CompanyWindowLock::isOpenElsewhere(args.at(1)))
                      << std::endl;
        } else if (command == QStringLiteral("prefs") && args.size() == 3) {
            std::string go;
            std::getline(std::cin, go);
            writePrefs(args.at(1), args.at(2).toInt());
            std::cout << "done" << std::endl;
        } else if (command == QStringLiteral("edit") && args.size() == 5) {
            editCompany(args.at(1), args.at(2), args.at(3), args.at(4));
        } else if (command == QStringLiteral("vouchers") && args.size() == 4) {
            test::SampleVoucher::saveUntilKilled(args.at(1), args.at(2), args.at(3).toLongLong(),
                                                 std::cout);
        } else if (command == QStringLiteral("bills") && args.size() == 4) {
            test::SampleVoucher::saveUntilKilled(args.at(1), args.at(2), args.at(3).toLongLong(),
                                                 std::cout, test::SampleVoucher::Shape::Bill);
        } else if (command == QStringLiteral("fork-saves")) {
            forkSaves();
        } else if (command == QStringLiteral("split-hold")) {
            holdSplit();
        } else {
            return 2;
        }
    } catch (const DataError& e) {
        std::cerr << e.message().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
