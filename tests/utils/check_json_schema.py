#!/usr/bin/env python3
"""Checks JSON files against a JSON Schema: check_json_schema.py SCHEMA FILE..."""
import json
import sys

import jsonschema


def main(argv):
    with open(argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(schema, format_checker=jsonschema.FormatChecker())
    failed = 0
    for path in argv[2:]:
        with open(path, "rb") as f:
            raw = f.read()
        if raw.startswith(b"\xef\xbb\xbf"):
            print(f"{path}: starts with a byte-order mark")
            failed += 1
            continue
        errors = sorted(validator.iter_errors(json.loads(raw.decode("utf-8"))), key=str)
        for error in errors:
            print(f"{path}: {'/'.join(map(str, error.absolute_path))}: {error.message}")
        failed += bool(errors)
        print(f"{path}: {'FAILED' if errors else 'ok'}")
    return 1 if failed or len(argv) < 3 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
