#!/usr/bin/env python3
"""Installs the program into a temporary prefix and checks what a desktop sees of it: the menu entry (checked by
desktop-file-validate), the icons, the MIME type of database files (asked through xdg-mime, under a temporary XDG
data home) and the program's answers to --version and --help without any display.

    test_install.py --cmake CMAKE --build BUILD_DIR --make-database YW_MAKE_DATABASE
"""
import argparse
import configparser
import os
import pathlib
import sqlite3
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ARGS = None
MIME_TYPE = "application/x-yuanwangbu"
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG"
    return struct.unpack(">II", head[16:24])


class InstalledProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="yw-install-")
        root = pathlib.Path(cls.tmp.name)
        cls.prefix = root / "prefix"
        cls.share = cls.prefix / "share"
        subprocess.run([ARGS.cmake, "--install", ARGS.build, "--prefix", str(cls.prefix)], check=True,
                       stdout=subprocess.DEVNULL)
        cls.files = root / "files"
        cls.files.mkdir()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def desktop_entry(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.share / "applications" / "yuanwangbu.desktop", encoding="utf-8")
        return entry["Desktop Entry"]

    def test_menu_entry_is_valid_and_opens_database_files(self):
        path = self.share / "applications" / "yuanwangbu.desktop"
        check = subprocess.run(["desktop-file-validate", str(path)], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertEqual(check.stdout + check.stderr, "", "desktop-file-validate has remarks")
        entry = self.desktop_entry()
        self.assertEqual(entry["Name"], "我的缘网簿")
        self.assertTrue(entry["GenericName"] and entry["Comment"])
        self.assertEqual(entry["Categories"], "Office;ContactManagement;")
        self.assertEqual(entry["Exec"], "yuanwangbu %f")
        self.assertTrue((self.prefix / "bin" / "yuanwangbu").is_file())
        self.assertIn(MIME_TYPE, entry["MimeType"].split(";"))
        # The type the entry claims is the one the MIME package defines.
        ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
        mime = ET.parse(self.share / "mime" / "packages" / "yuanwangbu.xml")
        self.assertEqual([t.get("type") for t in mime.findall("m:mime-type", ns)], [MIME_TYPE])

    def test_icons_in_every_size(self):
        icons = self.share / "icons" / "hicolor"
        self.assertEqual(self.desktop_entry()["Icon"], "yuanwangbu")
        for context, name in (("apps", "yuanwangbu"), ("mimetypes", "application-x-yuanwangbu")):
            self.assertTrue((icons / "scalable" / context / f"{name}.svg").is_file())
            for size in ICON_SIZES:
                with self.subTest(context=context, size=size):
                    self.assertEqual(png_size(icons / f"{size}x{size}" / context / f"{name}.png"), (size, size))

    def test_database_files_are_known_by_name_and_content(self):
        mime_dir = self.share / "mime"
        subprocess.run(["update-mime-database", str(mime_dir)], check=True)

        def make(name, password=None):
            path = self.files / name
            subprocess.run([ARGS.make_database, str(path)] + ([password] if password else []), check=True)
            return path

        def sqlite_file(name):
            path = self.files / name
            with sqlite3.connect(path) as db:
                db.execute("CREATE TABLE other(x)")
            return path

        plain = make("fresh.edb")
        protected = make("protected.edb", "秘密")
        renamed_plain = self.files / "fresh-copy.dat"
        renamed_plain.write_bytes(plain.read_bytes())
        renamed_protected = self.files / "protected-copy.dat"
        renamed_protected.write_bytes(protected.read_bytes())
        cases = [
            (plain, MIME_TYPE),  # by name and by content
            (protected, MIME_TYPE),  # encrypted: by name only
            (renamed_plain, MIME_TYPE),  # by content: SQLite with the table "缘网簿"
            (renamed_protected, "application/octet-stream"),  # random bytes, no name: not ours
            (sqlite_file("other.db"), "application/vnd.sqlite3"),  # someone else's SQLite file
        ]
        # The desktop is chosen below; what xdg-mime would guess it from otherwise is left out.
        guessed_from = ("DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "LXQT_SESSION_CONFIG",
                        "MATE_DESKTOP_SESSION_ID")
        env = {k: v for k, v in os.environ.items() if k not in guessed_from}
        env.update(XDG_DATA_HOME=str(self.share), XDG_DATA_DIRS="/usr/share")
        # Without a desktop xdg-mime asks shared-mime-info through File::MimeInfo; on GNOME-like desktops via gio.
        for desktop in ("", "GNOME"):
            env["XDG_CURRENT_DESKTOP"] = desktop
            for path, expected in cases:
                with self.subTest(desktop=desktop or "none", file=path.name):
                    found = subprocess.run(["xdg-mime", "query", "filetype", str(path)], env=env,
                                           capture_output=True, text=True, check=True).stdout.strip()
                    self.assertEqual(found, expected)

    def test_version_and_help_need_no_display(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        program = str(self.prefix / "bin" / "yuanwangbu")
        version = subprocess.run([program, "--version"], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual((version.returncode, version.stdout), (0, "我的缘网簿 2.5\n"))
        helped = subprocess.run([program, "--help"], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(helped.returncode, 0)
        self.assertIn("--version", helped.stdout)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--make-database", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
