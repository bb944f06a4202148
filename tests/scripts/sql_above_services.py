#!/usr/bin/env python3
"""Holds SQL below the services: the sources of app/screens, app/vouchers and app/reports may
hold an SQL statement or include services/db/sqlite_database.h only at the places a list names,
and that list only shrinks.

A place is an include of sqlite_database.h or a string literal (adjacent literals taken as one)
that reads as SQL: one that starts with a statement (SELECT, INSERT INTO, UPDATE .. SET, DELETE
FROM, CREATE/DROP/ALTER, PRAGMA, WITH .. AS, BEGIN/COMMIT/ROLLBACK, SAVEPOINT/RELEASE) or holds
one of its clauses (FROM/JOIN <table>, WHERE, ORDER BY, GROUP BY, VALUES (, SET <column> =).
Keywords count in capitals only, as the sources write them; comments are passed over, so is a
bare "INSERT" or "UPDATE" (the sync log's operation names).

The list has one line per file, "<path below the root> <places>"; "#" starts a comment. The check
fails for a file with more places than its line allows (or any place and no line), and for a
listed file with fewer places than listed: the list is then to be shrunk to what is left, so that
a place once taken away cannot come back unnoticed.

Usage: sql_above_services.py ROOT LIST. Exit status 1 when anything is wrong, each fault a line.
"""

import os
import re
import sys

FOLDERS = ("app/screens", "app/vouchers", "app/reports")
SOURCE_SUFFIXES = (".cpp", ".h")

TOKEN = re.compile(
    r"""
    (?P<ws>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<include>\#[ \t]*include[ \t]*[<"][^>"\n]*[>"])
  | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^(\s]*)\((?P<rawtext>.*?)\)(?P=delim)")
  | (?P<string>(?:u8|[uUL])?"(?P<text>(?:\\.|[^"\\\n])*)")
  | (?P<char>(?:u8|[uUL])?'(?:\\.|[^'\\\n])+')
  | (?P<other>[A-Za-z_]\w*|.)
    """,
    re.VERBOSE | re.DOTALL,
)

STATEMENT = re.compile(
    r"""^\s*(?:
        SELECT\s | INSERT\s+(?:OR\s+[A-Z]+\s+)?INTO\s | REPLACE\s+INTO\s | UPDATE\s+\S+\s+SET\s
      | DELETE\s+FROM\s | (?:CREATE|DROP)\s+(?:TEMP\s+|TEMPORARY\s+|UNIQUE\s+)?(?:TABLE|INDEX|VIEW|TRIGGER)\s
      | ALTER\s+TABLE\s | PRAGMA\s | WITH\s+(?:RECURSIVE\s+)?\w+.*\bAS\s*\(
      | (?:BEGIN|COMMIT|ROLLBACK|END)(?:\s+(?:IMMEDIATE|DEFERRED|EXCLUSIVE|TRANSACTION|TO))?\s*;?\s*$
      | (?:SAVEPOINT|RELEASE)\s
    )""",
    re.VERBOSE,
)
CLAUSE = re.compile(
    r"\b(?:FROM|JOIN)\s+[a-z_][a-z0-9_]*\b|\bWHERE\s|\bORDER\s+BY\b|\bGROUP\s+BY\b"
    r"|\bVALUES\s*\(|\bSET\s+[a-z_][a-z0-9_]*\s*="
)
SQLITE_HEADER = re.compile(r"[<\"/]sqlite_database\.h[>\"]$")


def places(text):
    """The SQL places of one source text: [(line, what)]."""
    found = []
    literal, literal_line = None, 0

    def close_literal():
        nonlocal literal
        if literal is not None and (STATEMENT.search(literal) or CLAUSE.search(literal)):
            found.append((literal_line, "SQL " + " ".join(literal.split())[:60]))
        literal = None

    line = 1
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind in ("string", "raw"):
            part = m.group("text") if kind == "string" else m.group("rawtext")
            if literal is None:
                literal, literal_line = part, line
            else:
                literal += part
        elif kind not in ("ws", "comment"):
            close_literal()
            if kind == "include" and SQLITE_HEADER.search(m.group(kind)):
                found.append((line, "include of sqlite_database.h"))
        line += m.group(0).count("\n")
    close_literal()
    return found


def scan(root):
    """{path below root: [(line, what)]} of every source with a place."""
    result = {}
    for folder in FOLDERS:
        for here, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(here, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    found = places(f.read())
                if found:
                    result[os.path.relpath(path, root).replace(os.sep, "/")] = found
    return result


def read_list(path):
    allowed, faults = {}, []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            text = raw.split("#", 1)[0].strip()
            if not text:
                continue
            parts = text.split()
            if len(parts) != 2 or not parts[1].isdigit() or parts[0] in allowed:
                faults.append(f"{path}:{number}: expected one '<path> <places>' line per file")
                continue
            allowed[parts[0]] = int(parts[1])
    return allowed, faults


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-2])
        return 2
    root, list_path = argv[1], argv[2]
    allowed, faults = read_list(list_path)
    found = scan(root)
    for path in sorted(set(found) | set(allowed)):
        have, may = len(found.get(path, [])), allowed.get(path, 0)
        if have > may:
            faults.append(
                f"{path}: {have} SQL places where the list allows {may}; SQL belongs in "
                f"app/services (a store the state calls), not above it:"
            )
            faults.extend(f"  {path}:{line}: {what}" for line, what in found[path])
        elif have < may:
            todo = f"to {path} {have}" if have else f"by removing the line of {path}"
            faults.append(
                f"{path}: {have} SQL places where the list names {may}: shrink {list_path} {todo}"
            )
    for fault in faults:
        print(fault)
    if not faults:
        print(f"{sum(len(v) for v in found.values())} SQL places in {len(found)} files, as listed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
