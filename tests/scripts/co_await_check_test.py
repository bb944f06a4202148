#!/usr/bin/env python3
"""scripts/check-co-await over its fixtures: it names every planted site of
tests/fixtures/co_await_check/planted.cpp (the lines marked "planted") and nothing else, and
passes the safe forms of named.cpp."""
import re
import subprocess
import sys

check, fixtures = sys.argv[1], sys.argv[2]
failures = []


def run(name):
    path = f"{fixtures}/{name}"
    done = subprocess.run([sys.executable, check, path], capture_output=True, text=True)
    lines = {int(m.group(1)) for m in re.finditer(r"^[^:\n]+:(\d+): ", done.stdout, re.M)}
    return path, done, lines


path, done, reported = run("planted.cpp")
with open(path, encoding="utf-8") as f:
    planted = {n for n, text in enumerate(f, 1) if text.rstrip().endswith("// planted")}
if done.returncode != 1:
    failures.append(f"planted.cpp: exit status {done.returncode}, expected 1")
if reported != planted:
    failures.append(
        f"planted.cpp: missed lines {sorted(planted - reported)}, "
        f"wrongly named lines {sorted(reported - planted)}"
    )

path, done, reported = run("named.cpp")
if done.returncode != 0 or done.stdout:
    failures.append(f"named.cpp: exit status {done.returncode}, output:\n{done.stdout}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
