#!/usr/bin/env python3
"""scripts/check-layers over a small tree: it names the planted climbs (a store including a page,
also in angle brackets; the hosts' shared logic and the plug-ins' support including by a bare
name what their include folders give), a quoted include of no file of the tree, and the listed
climb that has gone, a loop of three rooms of one floor and a listed loop that has gone; it passes
the listed climb and the listed loop, the includes downward, one between two rooms of one floor
outside any loop, those inside a room, a system header and a generated .moc. Then the project's own
layers.tsv over planted screens: a voucher room including the home shell or a report climbs."""
import os
import shutil
import subprocess
import sys
import tempfile

check, fixture = sys.argv[1], sys.argv[2]
done = subprocess.run([sys.executable, check, fixture], capture_output=True, text=True)
expected = [
    "app/services/db/reader.h:3: app/services/db (floor 14.3) includes app/screens/one/page.h of "
    "app/screens/one (floor 19), a floor above it",
    'app/services/db/reader.h:4: includes "services/db/gone.h", which names no file of the tree: '
    "give its folder in INCLUDE_ROOTS",
    "app/services/db/store.h:3: app/services/db (floor 14.3) includes app/screens/one/page.h of "
    "app/screens/one (floor 19), a floor above it",
    "host/common/host_shared.h:2: host/common (floor 1) includes host/qt/host_window.h of host "
    "(floor 2), a floor above it",
    "plugins/common/plugin_support.h:2: plugins (floor 2) includes plugins/registry/plugin_registry.h"
    " of plugins/registry (floor 3), a floor above it",
    "layers-climbs.tsv: app/utils/money.h no longer includes app/services/db/store.h from below: "
    "take the line out",
    "app/screens/five, app/screens/four, app/screens/three (floor 19) include one another round a "
    "loop: app/screens/five/page.h:2 includes app/screens/three/page.h; app/screens/three/page.h:2 "
    "includes app/screens/four/page.h; app/screens/four/page.h:2 includes app/screens/five/page.h",
    "layers-loops.tsv: app/screens/six, app/screens/seven no longer include one another round a "
    "loop: take the line out, or write the loop that is left",
]
failures = []
if done.returncode != 1:
    failures.append(f"exit status {done.returncode}, expected 1")
if done.stdout.splitlines() != expected:
    failures.append("output:\n" + done.stdout + "expected:\n" + "\n".join(expected))

# The project's own table over planted screens: the rooms of vouchers, reports and the desktop
# stand on floors of their own, so a sale state including the home shell climbs, and so does a
# report including a sale; the home shell including a sale goes down.
table = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                     "layers.tsv")
planted = {
    "app/screens/desktop/desktop_home_shell.h": '#pragma once\n#include "vouchers/sale/sale_bill_state.h"\n',
    "app/vouchers/sale/sale_bill_state.h": '#pragma once\n#include "screens/desktop/desktop_home_shell.h"\n',
    "app/reports/ledger/ledger_state.h": '#pragma once\n#include <vouchers/sale/sale_bill_state.h>\n',
    "app/vouchers/bank/payment_state.h": '#pragma once\n#include "reports/ledger/ledger_state.h"\n',
}
with tempfile.TemporaryDirectory() as root:
    shutil.copy(table, os.path.join(root, "layers.tsv"))
    for path, text in planted.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)
    done = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
climbs = sorted(line.split(":")[0] for line in done.stdout.splitlines())
if done.returncode != 1 or climbs != ["app/vouchers/bank/payment_state.h",
                                      "app/vouchers/sale/sale_bill_state.h"]:
    failures.append("the project's table over planted screens:\n" + done.stdout)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
