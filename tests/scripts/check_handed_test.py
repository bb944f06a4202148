#!/usr/bin/env python3
"""scripts/check-handed on small planted trees: a call of a process-wide instance in a screen's
room, or a test's write to a state's flag, list or figure, that the list does not allow fails
and is named by its line; a listed file that lost some fails and asks for the list to be
lowered; what only looks like one (a comment, a literal, a field's text, a read, a call in
app/entry/ or app/services/) is none."""
import os
import subprocess
import sys
import tempfile

check = sys.argv[1]
failures = []

# Each planted place ends its line with "// place".
STATE = """\
#include "services/db/database_helper.h"
// DatabaseHelper::instance() in a comment is none
void SaleBillScreenState::load() {
    auto db = DatabaseHelper::instance().database();  // place
    const bool show = PreferenceStore :: instance ( ).getBool(key);  // place
    DriveSyncService::instance().scheduleSync(companyId);  // place
    log(QStringLiteral("DatabaseHelper::instance()"));
    DeploymentSettings::instance(); PincodeLookup::instance();  // place
    IfscLookup::instance().find(code); StateAlphaCodeMapper::instance().code(name);  // place
    auto other = CompanyDataStore::instance();
}
"""
STATE_PLACES = 7
TEST = """\
TEST(SaleBill, Saves) {
    SaleBillScreenState state(kCo, dialogs);
    state._partyNameController = s("Sharma Stores");
    state._descriptionControllers[0] = s("Blue");
    state._isSaving = true;  // place
    state._items.push_back(line);  // place
    state._extraChargeRows[1].amount = s("40");  // place
    page->_grandTotal += 5;  // place
    state._ewayBillDate.reset();  // place
    // state._isSaving = true; in a comment is none
    EXPECT_EQ(state._grandTotal, 5);
    EXPECT_TRUE(state._items.size() == 2 && state._isSaving);
    EXPECT_LE(state._subtotal, 3);
    show(QStringLiteral("state._isSaving = true"));
}
"""
PLANTED = {"instances": "app/vouchers/sale/sale_bill_state.cpp",
           "writes": "tests/vouchers/sale/sale_bill_save_test.cpp"}
TEXT = {"instances": STATE, "writes": TEST}


def marked(text):
    return [n for n, line in enumerate(text.splitlines(), 1) if line.endswith("// place")]


def run(kind, files, listed):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        list_path = os.path.join(root, "places.list")
        with open(list_path, "w", encoding="utf-8") as f:
            f.write("# today's places\n")
            f.writelines(f"{path} {count}\n" for path, count in listed.items())
        done = subprocess.run([sys.executable, check, kind, root, list_path],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


def expect(name, ok, output):
    if not ok:
        failures.append(f"{name}:\n{output}")


for kind in ("instances", "writes"):
    path, text = PLANTED[kind], TEXT[kind]
    lines = marked(text)
    count = STATE_PLACES if kind == "instances" else len(lines)
    # Every planted place, and nothing else, is named when nothing is listed.
    code, out = run(kind, {path: text}, {})
    named = sorted(int(line.split(":")[1]) for line in out.splitlines()
                   if line.startswith(f"  {path}:"))
    expected = sorted(n for n in lines for _ in range(text.splitlines()[n - 1].count("::instance")
                                                      or 1))
    expect(f"{kind}: unlisted file", code == 1 and named == expected
           and "where the list allows 0" in out, out)
    # Listed with its count it passes; one more than listed fails.
    code, out = run(kind, {path: text}, {path: count})
    expect(f"{kind}: listed file", code == 0, out)
    code, out = run(kind, {path: text}, {path: count - 1})
    expect(f"{kind}: one beyond the list", code == 1 and f"{path}: {count} " in out, out)
    # One taken away must be taken off the list too; a file left with none loses its line.
    code, out = run(kind, {path: text}, {path: count + 2})
    expect(f"{kind}: a listed file that lost some",
           code == 1 and f"places.list to {path} {count}" in out, out)
    code, out = run(kind, {path: "void clean() {}\n"}, {path: 3})
    expect(f"{kind}: a listed file that lost them all",
           code == 1 and "by removing the line" in out, out)

# The rooms below and above the screens may ask the instances; a screen, report, widget or the
# manual may not.
for where in ("app/entry/app_routes.cpp", "app/services/vouchers/store.cpp"):
    code, out = run("instances", {where: STATE}, {})
    expect(f"instances in {where}", code == 0, out)
for where in ("app/reports/ledger/ledger_state.cpp", "app/screens/masters/item_state.h",
              "app/widgets/pin_field.cpp", "app/manual/manual_pdf.cpp"):
    code, out = run("instances", {where: "auto p = PincodeLookup::instance();\n"}, {})
    expect(f"instances in {where}", code == 1 and f"  {where}:1:" in out, out)
# A test's fixture files are no test.
code, out = run("writes", {"tests/fixtures/state.cpp": TEST}, {})
expect("writes in fixtures", code == 0, out)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
