#!/usr/bin/env python3
"""scripts/check-layers over a small tree: it names the planted climbs (a store including a page,
also in angle brackets; the hosts' shared logic and the plug-ins' support including by a bare
name what their include folders give), a quoted include of no file of the tree, and the listed
climb that has gone; it passes the listed one, the includes downward, the ones between two rooms
of one floor, those inside a room, a system header and a generated .moc."""
import subprocess
import sys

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
]
failures = []
if done.returncode != 1:
    failures.append(f"exit status {done.returncode}, expected 1")
if done.stdout.splitlines() != expected:
    failures.append("output:\n" + done.stdout + "expected:\n" + "\n".join(expected))
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
