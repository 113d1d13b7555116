#!/usr/bin/env python3
"""Every option `korvala-cli --help` prints is named in each given file.

    check_options.py BUILD FILE...

FILE is a manual page (troff: "\\-\\-codes" is read as "--codes") or the
guide. An option counts as named where "--option" stands as a whole word.
"""
import re
import subprocess
import sys
from pathlib import Path


def help_options(build):
    cli = Path(build) / "console" / "korvala-cli"
    text = subprocess.run([str(cli), "--help"], check=True, capture_output=True, text=True).stdout
    # Options the help describes: those that start a line of its lists.
    options = sorted(set(re.findall(r"^\s+(--[a-z0-9][a-z0-9-]*)", text, re.M)))
    if len(options) < 2:
        sys.exit(f"{cli} --help: no options found in\n{text}")
    return options


def named(path):
    text = Path(path).read_text(encoding="utf-8")
    text = text.replace("\\-", "-").replace("\\(em", "—")
    return set(re.findall(r"(?<![\w-])(--[a-z0-9][a-z0-9-]*)(?![\w-])", text))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    options = help_options(sys.argv[1])
    failures = 0
    for path in sys.argv[2:]:
        missing = [o for o in options if o not in named(path)]
        for option in missing:
            print(f"{path}: {option} of korvala-cli --help is not named", file=sys.stderr)
        failures += len(missing)
    print(f"{len(options)} options, {len(sys.argv) - 2} files, {failures} missing")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
