#!/usr/bin/env python3
"""Holds SQL below the services: the sources of the rooms above app/services (documents, theme,
widgets, navigation, manual, screens, vouchers, reports, entry) may hold an SQL statement or reach
a raw statement only at the places a list names, and that list only shrinks.

A place is an include that reaches services/db/sqlite_database.h (the raw statement), straight or
through a header of app/ that includes it (services/db/kept_statements.h, say), an include of
<sqlite3.h>, or a string literal (adjacent literals taken as one, its escapes such as \\n read as
the characters they stand for) that reads as SQL: one that starts with a statement (SELECT, INSERT
INTO, UPDATE .. SET, DELETE FROM, CREATE/DROP/ALTER, PRAGMA, WITH .. AS, BEGIN/COMMIT/ROLLBACK,
SAVEPOINT/RELEASE) or holds one of its clauses (FROM/JOIN <table>, WHERE, ORDER BY, GROUP BY,
VALUES (, SET <column> =). A keyword counts in capitals or in lower case ("select", "order by"),
not capitalised as a sentence's first word is ("Select a party", "From date"); comments are passed
over, so is a bare "INSERT" or "UPDATE" (the sync log's operation names).

The list has one line per file, "<path below the root> <places>"; "#" starts a comment. The check
fails for a file with more places than its line allows (or any place and no line), and for a
listed file with fewer places than listed: the list is then to be shrunk to what is left, so that
a place once taken away cannot come back unnoticed.

Usage: sql_above_services.py ROOT LIST. Exit status 1 when anything is wrong, each fault a line.
"""

import os
import re
import sys

FOLDERS = ("app/documents", "app/theme", "app/widgets", "app/navigation", "app/manual", "app/screens",
           "app/vouchers", "app/reports", "app/entry")
SOURCE_SUFFIXES = (".cpp", ".h")
# The header that holds the raw statement, below app/.
RAW_HEADER = "services/db/sqlite_database.h"

TOKEN = re.compile(
    r"""
    (?P<ws>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<include>\#[ \t]*include[ \t]*(?P<open>[<"])(?P<name>[^>"\n]*)[>"])
  | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^(\s]*)\((?P<rawtext>.*?)\)(?P=delim)")
  | (?P<string>(?:u8|[uUL])?"(?P<text>(?:\\.|[^"\\\n])*)")
  | (?P<char>(?:u8|[uUL])?'(?:\\.|[^'\\\n])+')
  | (?P<other>[A-Za-z_]\w*|.)
    """,
    re.VERBOSE | re.DOTALL,
)
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "v": "\v", "f": "\f"}
ESCAPE = re.compile(r"\\(.)", re.DOTALL)


def unescaped(text):
    """A string literal's text as the compiler reads it (the escapes that matter to SQL)."""
    return ESCAPE.sub(lambda m: ESCAPES.get(m.group(1), m.group(1)), text)


STATEMENT = re.compile(
    r"""^\s*(?:
        SELECT\s | INSERT\s+(?:OR\s+[A-Z]+\s+)?INTO\s | REPLACE\s+INTO\s | UPDATE\s+\S+\s+SET\s
      | DELETE\s+FROM\s | (?:CREATE|DROP)\s+(?:TEMP\s+|TEMPORARY\s+|UNIQUE\s+)?(?:TABLE|INDEX|VIEW|TRIGGER)\s
      | ALTER\s+TABLE\s | PRAGMA\s | WITH\s+(?:RECURSIVE\s+)?\w+.*\bAS\s*\(
      | (?:BEGIN|COMMIT|ROLLBACK|END)(?:\s+(?:IMMEDIATE|DEFERRED|EXCLUSIVE|TRANSACTION|TO))?\s*;?\s*$
      | (?:SAVEPOINT|RELEASE)\s
    )""",
    re.VERBOSE | re.DOTALL,
)
CLAUSE = re.compile(
    r"\b(?:FROM|JOIN)\s+[a-z_][a-z0-9_]*\b|\bWHERE\s|\bORDER\s+BY\b|\bGROUP\s+BY\b"
    r"|\bVALUES\s*\(|\bSET\s+[a-z_][a-z0-9_]*\s*="
)
# The same in lower case. Prose is lower case too ("read from imported files", "where you ask"),
# so a lower-case clause counts only in the shape SQL gives it: a column compared, a table
# followed by its next clause, a column to order or group by, a bound value.
LOWER_STATEMENT = re.compile(
    r"""^\s*(?:
        select\s.*\bfrom\b | insert\s+(?:or\s+[a-z]+\s+)?into\s | replace\s+into\s
      | update\s+\S+\s+set\s | delete\s+from\s
      | (?:create|drop)\s+(?:temp\s+|temporary\s+|unique\s+)?(?:table|index|view|trigger)\s
      | alter\s+table\s | pragma\s+[a-z_]+ | with\s+(?:recursive\s+)?\w+.*\bas\s*\(
      | (?:begin|commit|rollback|end)\s+(?:immediate|deferred|exclusive|transaction|to)\b
      | (?:savepoint|release\s+savepoint)\s
    )""",
    re.VERBOSE | re.DOTALL,
)
COLUMN = r"[a-z_][a-z0-9_]*(?:\.[a-z_][a-z0-9_]*)?"
LOWER_CLAUSE = re.compile(
    rf"\b(?:from|join)\s+{COLUMN}(?:\s+[a-z_]\w*)?\s+(?:where|join|on|order\s+by|group\s+by|limit)\b"
    rf"|\bwhere\s+{COLUMN}\s*(?:=|<>|!=|<=|>=|<|>|\bis\b|\bin\s*\(|\blike\b|\bbetween\b)"
    rf"|\b(?:order|group)\s+by\s+{COLUMN}\s*(?:\b(?:asc|desc|limit|collate)\b|,|\)|$)"
    rf"|\bvalues\s*\(\s*\?|\bset\s+{COLUMN}\s*=\s*\?"
)


def reads_as_sql(text):
    return any(rule.search(text) for rule in (STATEMENT, CLAUSE, LOWER_STATEMENT, LOWER_CLAUSE))


def includes(text):
    """The includes of one source text: [(line, opening bracket, name)], comments passed over."""
    found, line = [], 1
    for m in TOKEN.finditer(text):
        if m.lastgroup == "include":
            found.append((line, m.group("open"), m.group("name")))
        line += m.group(0).count("\n")
    return found


def raw_headers(root):
    """The headers of app/ (paths below app/) that reach the raw statement: the raw header itself
    and every header that includes one of them, looked for beside the includer and below app/."""
    app = os.path.join(root, "app")
    included = {}
    for here, dirs, files in os.walk(app):
        for name in files:
            if not name.endswith(".h"):
                continue
            path = os.path.relpath(os.path.join(here, name), app).replace(os.sep, "/")
            with open(os.path.join(here, name), encoding="utf-8", errors="replace") as f:
                included[path] = [resolve(app, path, name) for _, _, name in includes(f.read())]
    reaching = {RAW_HEADER}
    grew = True
    while grew:
        grew = False
        for path, targets in included.items():
            if path not in reaching and reaching.intersection(targets):
                reaching.add(path)
                grew = True
    return reaching


def resolve(app, including, name):
    """The path below app/ that an include names: beside the includer first, then below app/."""
    own = os.path.normpath(os.path.join(os.path.dirname(including), name)).replace(os.sep, "/")
    if os.path.isfile(os.path.join(app, own)):
        return own
    return os.path.normpath(name).replace(os.sep, "/")


def places(text, path, reaching, app):
    """The SQL places of one source text (path below app, reaching as raw_headers gives):
    [(line, what)]."""
    found = []
    literal, literal_line = None, 0

    def close_literal():
        nonlocal literal
        if literal is not None and reads_as_sql(literal):
            found.append((literal_line, "SQL " + " ".join(literal.split())[:60]))
        literal = None

    line = 1
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind in ("string", "raw"):
            part = unescaped(m.group("text")) if kind == "string" else m.group("rawtext")
            if literal is None:
                literal, literal_line = part, line
            else:
                literal += part
        elif kind not in ("ws", "comment"):
            close_literal()
            if kind == "include":
                name = m.group("name")
                target = resolve(app, path, name) if m.group("open") == '"' else name
                if m.group("open") == "<" and name == "sqlite3.h":
                    found.append((line, "include of sqlite3.h"))
                elif target in reaching:
                    found.append((line, f"include of {name}, which holds a raw statement"))
        line += m.group(0).count("\n")
    close_literal()
    return found


def scan(root):
    """{path below root: [(line, what)]} of every source with a place."""
    result = {}
    app = os.path.join(root, "app")
    reaching = raw_headers(root)
    for folder in FOLDERS:
        for here, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(here, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    found = places(f.read(), os.path.relpath(path, app).replace(os.sep, "/"),
                                   reaching, app)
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
