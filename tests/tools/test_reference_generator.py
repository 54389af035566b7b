#!/usr/bin/env python3
"""The reference-page generator refuses area codes a place no longer has.

Runs with Debian's python3 and python3-phonenumbers; without them it is skipped (exit 77). It needs none of the npm
inputs: the check works on the geocoding data and the hand table of retired codes alone.
"""

import importlib.util
import os
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "make_reference_pages.py")
spec = importlib.util.spec_from_file_location("make_reference_pages", SCRIPT)
generator = importlib.util.module_from_spec(spec)
spec.loader.exec_module(generator)


class AreaCodeCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        try:
            _, cls.geocode = generator.load_phone()
        except generator.MissingInput:
            raise unittest.SkipTest("python3-phonenumbers missing")
        cls.retired = {old: new for old, new, _date, _places in generator.hand_table("merged_area_codes.tsv")}

    def test_retired_and_superseded_codes_stop_the_run_and_current_ones_pass(self):
        cases = [
            # (place, area code, refused)
            ("抚顺市", "0413", True),  # libphonenumber lists it under both; the shared code wins
            ("铁岭市", "0410", True),
            ("本溪市", "0414", True),  # libphonenumber lists only the retired code
            ("遵义市", "0852", True),
            ("安顺市", "0853", True),
            ("眉山市", "0833", True),  # shares Chengdu's code, though no table names it retired
            ("乌鲁木齐市", "0990", True),  # a code libphonenumber does not give it at all
            ("抚顺市", "024", False),
            ("本溪市", "024", False),
            ("遵义市", "0851", False),
            ("沈阳市", "024", False),
            ("眉山市", "028", False),
            ("朔州市", "0349", False),  # listed under the shorter number prefix 034
            ("白杨市", "0901", False),  # a place libphonenumber does not know is not judged
        ]
        for place, code, refused in cases:
            with self.subTest(place=place, code=code):
                if refused:
                    with self.assertRaises(SystemExit) as stop:
                        generator.check_area_codes([(place, code)], self.geocode, self.retired)
                    self.assertIn(f"{place} {code}", str(stop.exception.code))
                else:
                    generator.check_area_codes([(place, code)], self.geocode, self.retired)


if __name__ == "__main__":
    result = unittest.main(exit=False).result
    if result.skipped and not result.testsRun - len(result.skipped):
        sys.exit(77)
    sys.exit(0 if result.wasSuccessful() else 1)
