#!/usr/bin/env python3
"""Widgets reach the database only through the logic library's classes (PersonFields, PersonEvents, TreeCommands…).

A file of the widget library (listed under `target_sources(ywui …)` in src/*/CMakeLists.txt) may hand the store to
those classes (`PersonFields(m_window->store())`), but may not include the store's header, name its type, open a
transaction or call a member of it. The composition root and the flows that open, close and copy the database file
itself are the exceptions listed below.

Usage: store_in_widgets.py [--check] ROOT   (prints each fault; --check exits 1 when there is one)
"""
import re
import sys
from pathlib import Path

# Files that own or swap the open file as a whole rather than working on persons.
ALLOWED = {
    "app/MainWindow.h",  # owns the store and gives it to the pages through Workspace
    "app/MainWindow.cpp",
    "app/DatabaseFlows.cpp",  # creates, opens, closes and re-keys the database file
    "backup/BackupFlow.cpp",  # copies the open file into a backup and restores one
}

PATTERNS = [
    (re.compile(r'#\s*include\s*"store/PersonStore\.h"'), "includes the store's header"),
    (re.compile(r"\bPersonStore\b"), "names the store's type"),
    (re.compile(r"\bStoreTransaction\b"), "opens a transaction"),
    (re.compile(r"\bstore\(\)\s*(\.|->)\s*\w+"), "calls a member of the store"),
]


def widget_files(src: Path):
    files = []
    for cmake in sorted(src.glob("*/CMakeLists.txt")):
        text = cmake.read_text(encoding="utf-8")
        for block in re.finditer(r"target_sources\(\s*ywui\s+PRIVATE(.*?)\)", text, re.S):
            for name in block.group(1).split():
                if name.endswith((".h", ".cpp")) and "/" not in name and "$" not in name:
                    files.append(cmake.parent / name)
    return files


def strip_comments(text: str) -> str:
    return re.sub(r"//[^\n]*", "", text)


def main(argv):
    check = "--check" in argv
    args = [a for a in argv[1:] if not a.startswith("--")]
    root = Path(args[0]) if args else Path(__file__).resolve().parent.parent
    src = root / "src"
    faults = []
    files = widget_files(src)
    for path in files:
        rel = path.relative_to(src).as_posix()
        if rel in ALLOWED or not path.exists():
            continue
        for number, line in enumerate(strip_comments(path.read_text(encoding="utf-8")).splitlines(), 1):
            for pattern, what in PATTERNS:
                if pattern.search(line):
                    faults.append(f"src/{rel}:{number}: {what}: {line.strip()}")
    for fault in faults:
        print(fault)
    print(f"{len(files)} widget files, {len(faults)} direct uses of the store")
    return 1 if check and faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
