#!/usr/bin/env python3
"""tests/scripts/sql_above_services.py on small planted trees: a statement or an include of
sqlite_database.h that the list does not allow fails and is named by its line, a listed file that
lost places fails and asks for the list to shrink, and what only looks like SQL (a comment, the
sync log's operation names, interface words, prose in lower case) is no place; SQL in lower case
or written with escapes, and a raw statement reached through another header, are places."""
import os
import subprocess
import sys
import tempfile

check = sys.argv[1]
failures = []

# Each planted place ends its line with "// place"; a statement over several lines is marked on
# its first.
STATE = """\
#include "services/db/sqlite_database.h"  // place
#include "services/db/database_helper.h"
// SELECT * FROM ledgers WHERE company_id = ? -- a comment is no place
/* UPDATE ledgers SET name_en = ? */
void load(SqliteDatabase& db, const QString& id) {
    db.query(QStringLiteral("SELECT * FROM ledgers WHERE company_id = ? "  // place
                            "ORDER BY name_en"), {id});
    db.execute(QStringLiteral("DELETE FROM items WHERE id = ?"), {id});  // place
    log(QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"));
    db.execute(QStringLiteral("UPDATE ledgers SET name_en = ? WHERE id = ?"), {id});  // place
    const QString more = QStringLiteral(") ORDER BY name_en ASC");  // place
    db.execute(R"(INSERT INTO items (item_name) VALUES (?))", {id});  // place
    db.execute(QStringLiteral("PRAGMA foreign_keys = ON"));  // place
    show(QStringLiteral("Select a party from the list"), QStringLiteral("From date"));
}
"""
PLANTED = "app/vouchers/sale/sale_bill_state.cpp"


def marked(text):
    return [n for n, line in enumerate(text.splitlines(), 1) if line.endswith("// place")]


def run(files, listed):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        list_path = os.path.join(root, "places.list")
        with open(list_path, "w", encoding="utf-8") as f:
            f.write("# today's places\n")
            f.writelines(f"{path} {count}\n" for path, count in listed.items())
        done = subprocess.run([sys.executable, check, root, list_path], capture_output=True,
                              text=True)
        return done.returncode, done.stdout


def expect(name, ok, output):
    if not ok:
        failures.append(f"{name}:\n{output}")


places = marked(STATE)
# Every planted place, and nothing else, is named when nothing is listed.
code, out = run({PLANTED: STATE}, {})
named = sorted(int(line.split(":")[1]) for line in out.splitlines()
               if line.startswith(f"  {PLANTED}:"))
expect("unlisted file", code == 1 and named == places and "where the list allows 0" in out, out)

# Listed with its count it passes; one place more than listed fails.
code, out = run({PLANTED: STATE}, {PLANTED: len(places)})
expect("listed file", code == 0, out)
code, out = run({PLANTED: STATE}, {PLANTED: len(places) - 1})
expect("one place beyond the list", code == 1 and f"{len(places)} SQL places" in out, out)

# A place taken away must be taken off the list too; a file left with none loses its line.
code, out = run({PLANTED: STATE}, {PLANTED: len(places) + 2})
expect("a listed file that lost places",
       code == 1 and f"places.list to {PLANTED} {len(places)}" in out, out)
code, out = run({PLANTED: "void clean() {}\n"}, {PLANTED: 3})
expect("a listed file that lost them all", code == 1 and "by removing the line" in out, out)

# A planted statement in a clean, listed tree fails it, also under reports/ and screens/; the
# services below may hold SQL.
clean = {PLANTED: STATE, "app/services/vouchers/store.cpp": STATE}
for path in ("app/reports/ledger/ledger_state.cpp", "app/screens/masters/item_state.h"):
    files = dict(clean)
    files[path] = 'auto sql = QStringLiteral("SELECT 1 FROM invoice_master LIMIT 1");\n'
    code, out = run(files, {PLANTED: len(places)})
    expect(f"planted in {path}", code == 1 and f"  {path}:1: SQL SELECT 1" in out, out)
code, out = run(clean, {PLANTED: len(places)})
expect("services hold SQL", code == 0, out)

# What the capitals-only reading missed: SQL in lower case, a statement whose words are parted by
# escapes, and the raw statement reached through a header that includes it, or in angle brackets.
KEPT = """\
#pragma once
#include "services/db/sqlite_database.h"
"""
SHAPES = """\
#include "services/db/kept_statements.h"  // place
#include <services/db/sqlite_database.h>  // place
#include <sqlite3.h>  // place
#include "services/db/database_helper.h"
void load(SqliteDatabase& db, const QString& id) {
    db.query(QStringLiteral("select name_en from ledgers where id = ?"), {id});  // place
    db.execute(QStringLiteral("delete from items where id = ?"), {id});  // place
    db.query(QStringLiteral("SELECT name_en\\nFROM ledgers"), {});  // place
    db.query(QStringLiteral("SELECT\\tname_en FROM\\tledgers"), {});  // place
    const QString tail = QStringLiteral(" order by name_en desc");  // place
    const QString ask = QStringLiteral("and id in (?) and kind = ?\\nwhere voucher_no = ?");  // place
    db.execute(QStringLiteral("update items set item_name = ? where id = ?"), {id});  // place
    note(QStringLiteral("Figures read from imported files can be wrong"));
    note(QStringLiteral("They leave your computer only where you ask for it"));
    note(QStringLiteral("Select a party\\nFrom date"), QStringLiteral("begin"), QStringLiteral("end"));
}
"""
shapes = marked(SHAPES)
tree = {PLANTED: SHAPES, "app/services/db/kept_statements.h": KEPT}
code, out = run(tree, {})
named = sorted(int(line.split(":")[1]) for line in out.splitlines()
               if line.startswith(f"  {PLANTED}:"))
expect("lower case, escapes and a raw statement through another header",
       code == 1 and named == shapes, out)
code, out = run(tree, {PLANTED: len(shapes)})
expect("those places listed", code == 0, out)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
