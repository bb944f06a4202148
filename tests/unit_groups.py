#!/usr/bin/env python3
"""Splits a test program's sources into unity units of at most N files in which no two files
declare the same file-local name (a name of an anonymous namespace, a static function or
variable, a macro), so that the files of one unit compile as one.

Usage: unit_groups.py N FILE... ; prints one line per file: "<unit number> <file>".
The scan is by lines, as the tests are written: declarations of an anonymous namespace start at
the line's first column. A clash it misses shows as a redefinition when the unit is compiled.
"""
import os
import re
import sys

DECLARATION = [
    re.compile(r"^(?:template\s*<[^>]*>\s*)?(?:class|struct|union|enum(?:\s+class)?)\s+(\w+)"),
    re.compile(r"^using\s+(\w+)\s*="),
    re.compile(r"^#\s*define\s+(\w+)"),
    # A variable or function: the name before "=", "(", "{", "[" or ";" on a line of its own that
    # starts with a type.
    re.compile(r"^(?:static\s+|inline\s+|constexpr\s+|const\s+|extern\s+)*"
               r"[A-Za-z_][\w:<>,*& ]*?[\s*&>](\w+)\s*(?:=|\(|\{|\[|;)"),
]
KEYWORDS = {"if", "for", "while", "switch", "return", "namespace", "TEST", "TEST_F", "TEST_P",
            "INSTANTIATE_TEST_SUITE_P", "operator", "main"}


def scan(path, header):
    """Names a file declares at its own scope: in a source, those of its anonymous namespaces, its
    statics and its type aliases; in a header, every name at namespace scope (a header's names
    meet a source's in each unit that includes it)."""
    names = set()
    depth = 0
    namespaces = []  # (depth at which it opened, anonymous)
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    for line in text.split("\n"):
        stripped = re.sub(r"//.*", "", line)
        stripped = re.sub(r'"(?:\\.|[^"\\])*"', '""', stripped)
        at_namespace_scope = depth == len(namespaces) and all(
            opened == level for level, (opened, _) in enumerate(namespaces))
        if stripped.startswith("#"):
            m = DECLARATION[2].match(stripped)
            if m:
                names.add(m.group(1))
        elif at_namespace_scope and stripped and not stripped[0].isspace():
            # A source's type alias is its own wherever it stands: two sources may give one
            # name to two types.
            local = (header or any(anon for _, anon in namespaces) or stripped.startswith("static ")
                     or DECLARATION[1].match(stripped) is not None)
            if local:
                for pattern in DECLARATION:
                    m = pattern.match(stripped)
                    if m and m.group(1) not in KEYWORDS:
                        names.add(m.group(1))
                        break
        m = re.match(r"^\s*namespace\s*([\w:]*)\s*\{", stripped)
        if m:
            namespaces.append((depth, not m.group(1)))
        for ch in stripped:
            if ch == "{":
                depth += 1
            elif ch == "}":
                depth -= 1
                if namespaces and depth == namespaces[-1][0]:
                    namespaces.pop()
    return names


def local_names(path, tests_root, seen=None):
    """(name, file declaring it) of a source and of the test headers it includes."""
    seen = set() if seen is None else seen
    found = {(name, path) for name in scan(path, path.endswith(".h"))}
    with open(path, encoding="utf-8", errors="replace") as f:
        includes = re.findall(r'^\s*#\s*include\s*"([^"]+)"', f.read(), re.M)
    for included in includes:
        for candidate in (os.path.join(os.path.dirname(path), included),
                          os.path.join(tests_root, included)):
            candidate = os.path.normpath(candidate)
            if os.path.isfile(candidate) and candidate.startswith(tests_root + os.sep):
                if candidate not in seen:
                    seen.add(candidate)
                    found |= local_names(candidate, tests_root, seen)
                break
    return found


def clash(a, b):
    """Whether two sets of (name, origin) hold one name from two origins."""
    origins = {}
    for name, origin in a:
        origins.setdefault(name, set()).add(origin)
    for name, origin in b:
        if name in origins and origins[name] != {origin}:
            return True
    return False


def main():
    size = int(sys.argv[1])
    files = sys.argv[2:]
    tests_root = os.path.dirname(os.path.abspath(__file__))
    units = []  # (names, files)
    for path in files:
        names = local_names(os.path.abspath(path), tests_root)
        for unit in units:
            if len(unit[1]) < size and not clash(unit[0], names):
                unit[0].update(names)
                unit[1].append(path)
                break
        else:
            units.append((set(names), [path]))
    for number, (_, members) in enumerate(units):
        for path in members:
            print(number, path)


if __name__ == "__main__":
    main()
