#!/usr/bin/env python3
"""scripts/check-layers over a small tree: it names the planted climb (a store including a page)
and the listed climb that has gone, and passes the listed one, the includes downward, the ones
between two rooms of one floor and those inside a room."""
import subprocess
import sys

check, fixture = sys.argv[1], sys.argv[2]
done = subprocess.run([sys.executable, check, fixture], capture_output=True, text=True)
expected = [
    "app/services/db/store.h:3: app/services/db (floor 14.3) includes app/screens/one/page.h of "
    "app/screens/one (floor 19), a floor above it",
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
