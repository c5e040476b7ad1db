"""The files that ship beside dud-hack for the screen-saver hosts: the
XScreenSaver settings descriptor and the xfce4-screensaver theme entry.
Every option the descriptor can pass must be one dud-hack takes, with the
ranges and defaults that dud-hack itself reports.

Run by CTest with DUD_HACK set, or by hand:
DUD_HACK=build/dud-hack python3 tests/e2e/test_host_files.py
"""

import os
import re
import shlex
import shutil
import subprocess
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
HOSTS = os.path.join(HERE, "..", "..", "hack", "hosts")
HACK = os.environ.get("DUD_HACK")


def run_hack(*args):
    # --help after the options: the whole line is checked before it is
    # obeyed, so exit code 0 means every option was taken. No display is
    # needed for that.
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    return subprocess.run([HACK, *args, "--help"], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, env=env, timeout=10)


class DescriptorTest(unittest.TestCase):
    def setUp(self):
        if not HACK:
            self.skipTest("DUD_HACK is not set")
        self.root = ET.parse(os.path.join(HOSTS, "dud-hack.xml")).getroot()

    def accepted(self, args):
        r = run_hack(*args)
        self.assertEqual(r.returncode, 0, "dud-hack refused %r: %s" % (args, r.stderr))

    def help_ranges(self):
        """{option: (low, high, default)} as dud-hack --help states them."""
        out = run_hack().stdout
        ranges = {}
        for m in re.finditer(r"^\s+(-[\w-]+) N\s.*?(\d+) to (\d+) \(default (\d+)\)$", out, re.M):
            ranges[m.group(1)] = tuple(int(g) for g in m.group(2, 3, 4))
        return ranges

    def test_names_the_program_it_describes(self):
        self.assertEqual(self.root.tag, "screensaver")
        self.assertEqual(self.root.get("name"), "dud-hack")
        self.assertTrue(self.root.get("_label"))

    def test_every_option_it_can_pass_is_taken(self):
        named = []
        for e in self.root.iter():
            for attr in ("arg", "arg-set", "arg-unset"):
                if e.get(attr) is None:
                    continue
                if e.tag == "number":
                    for value in (e.get("low"), e.get("high"), e.get("default")):
                        named.append(shlex.split(e.get(attr).replace("%", value)))
                else:
                    named.append(shlex.split(e.get(attr)))
        self.assertGreaterEqual(len(named), 10)
        for args in named:
            with self.subTest(args=args):
                self.accepted(args)
        # And all of them at once, as a host builds one command line.
        self.accepted([a for args in named for a in args])
        # The check itself can fail.
        self.assertEqual(run_hack("-no-such-option").returncode, 2)

    def test_numbers_have_the_ranges_and_defaults_of_the_program(self):
        ranges = self.help_ranges()
        numbers = list(self.root.iter("number"))
        self.assertEqual(sorted(shlex.split(n.get("arg"))[0] for n in numbers), sorted(ranges))
        for n in numbers:
            option = shlex.split(n.get("arg"))[0]
            with self.subTest(option):
                got = (int(n.get("low")), int(n.get("high")), int(n.get("default")))
                self.assertEqual(got, ranges[option])

    def test_menu_and_check_box_defaults_pass_nothing_and_match_the_program(self):
        out = run_hack().stdout
        (select,) = self.root.iter("select")
        plain = [o.get("id") for o in select.iter("option") if o.get("arg-set") is None]
        self.assertEqual(len(plain), 1, "exactly one menu entry is the default")
        self.assertIn("(default %s)" % plain[0], out)
        effects = {o.get("id") for o in select.iter("option")}
        self.assertEqual(effects, {"ramp", "fade", "smooth", "coarse", "random"})
        (shifted,) = self.root.iter("boolean")
        # A check box that passes an option only when unticked starts ticked.
        self.assertIsNone(shifted.get("arg-set"))
        self.assertRegex(out, r"-shifted\s.*\(default\)")


class ThemeEntryTest(unittest.TestCase):
    def setUp(self):
        self.path = os.path.join(HOSTS, "dud-hack.desktop")

    def test_is_a_valid_screensaver_entry_that_runs_dud_hack(self):
        if not shutil.which("desktop-file-validate"):
            self.fail("desktop-file-validate is not installed (scripts/setup installs it)")
        r = subprocess.run(["desktop-file-validate", self.path], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertNotIn("error:", r.stdout)
        with open(self.path, encoding="utf-8") as f:
            keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(keys["Exec"], "dud-hack")
        self.assertIn("Screensaver", keys["Categories"].split(";"))


if __name__ == "__main__":
    unittest.main()
