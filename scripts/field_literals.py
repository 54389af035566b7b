#!/usr/bin/env python3
"""Lists the places in the sources where a stored field's name is written as a string literal.

Fields are reached through the typed list (F::出生日, src/store/FieldList.h), so that a misspelt name does not
compile. A literal that merely reads like a field is still right where it is a text the user sees (a caption on a
page, a column heading of a printed sheet or an exported file, a word an import recognises in a header); those
files are named in SHOWN_TEXTS. With --check, exits 1 when a literal stands anywhere else.

Usage: field_literals.py [--check] [--count] [root]
"""
import os
import re
import sys

# Files whose remaining literals are texts shown to the user or written for other programs, not field reads.
SHOWN_TEXTS = {
    "src/app/CommonGroups.cpp": "the default group names (同事 is a group here)",
    "src/customer/CustomerPage.cpp": "tab and label captions",
    "src/evaluation/EvaluationPage.cpp": "label captions",
    "src/events/EventsPage.cpp": "tab captions",
    "src/events/ReminderWindow.cpp": "column titles",
    "src/excel/ExcelImport.cpp": "the header words a workbook may use for each field",
    "src/files/RelatedFilesPage.cpp": "tab captions and object names",
    "src/pages/CareerPage.cpp": "label captions",
    "src/pages/CareerTypes.cpp": "the label captions of each career type",
    "src/pages/GeneralPage.cpp": "label captions",
    "src/pages/PersonalPage.cpp": "label captions",
    "src/print/PrintEntries.cpp": "captions printed on the sheet",
    "src/search/SearchPage.cpp": "scope captions and column titles",
}


def field_names(root):
    text = open(os.path.join(root, "src/store/FieldList.h"), encoding="utf-8").read()
    return re.findall(r"^\s*X\(([^,]+),", text, re.M)


def strip_comments(text):
    # Keeps string literals (which may hold "//") and line numbers; drops // and /* */ comments.
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def literals(root, dirs=("src",)):
    names = field_names(root)
    pattern = re.compile(r'"(%s)"' % "|".join(re.escape(n) for n in sorted(names, key=len, reverse=True)))
    for top in dirs:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for f in sorted(files):
                if not f.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, f)
                rel = os.path.relpath(path, root)
                if rel == "src/store/FieldList.h":
                    continue
                code = strip_comments(open(path, encoding="utf-8").read())
                for number, line in enumerate(code.split("\n"), 1):
                    for m in pattern.finditer(line):
                        yield rel, number, m.group(1)


def main(argv):
    check = "--check" in argv
    count = "--count" in argv
    rest = [a for a in argv if not a.startswith("--")]
    root = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = list(literals(root))
    stray = [x for x in found if x[0] not in SHOWN_TEXTS]
    if count:
        print("%d literals, %d of them outside the files of shown texts" % (len(found), len(stray)))
    for rel, number, name in (stray if check else found):
        if not count:
            print("%s:%d: \"%s\"" % (rel, number, name))
    if check and stray:
        print("字段名请写作 F::<字段名>（src/store/FieldList.h），以上 %d 处仍是字符串。" % len(stray), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
