"""The command-line manners of dud: --help, -h and --version answer on
stdout with exit code 0 and need no display, while every other line keeps
its meaning (the saver or the setup dialog, which without a display end with
the no-display code).

Run by CTest with DUD_BIN and DUD_HACK set."""

import os
import subprocess
import unittest

DUD = os.environ.get("DUD_BIN")
HACK = os.environ.get("DUD_HACK")


def run(binary, *args):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    return subprocess.run([binary, *args], env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=30, text=True)


class CommandLine(unittest.TestCase):
    def setUp(self):
        if not DUD or not HACK:
            self.skipTest("DUD_BIN and DUD_HACK are not set")

    def test_help_and_version_answer_without_a_display(self):
        version = run(HACK, "--version").stdout.split()[-1]
        cases = [
            (DUD, "--help", "usage: dud"),
            (DUD, "-h", "usage: dud"),
            (DUD, "--version", "dud " + version + "\n"),
            (HACK, "--help", "usage: dud-hack"),
            (HACK, "-h", "usage: dud-hack"),
            (HACK, "--version", "dud-hack " + version + "\n"),
        ]
        for binary, arg, starts in cases:
            with self.subTest(binary=os.path.basename(binary), arg=arg):
                r = run(binary, arg)
                self.assertEqual(0, r.returncode, r.stderr)
                self.assertTrue(r.stdout.startswith(starts), r.stdout)
                self.assertEqual("", r.stderr)

    def test_dud_usage_names_every_classic_form(self):
        usage = run(DUD, "--help").stdout
        for form in ("/s, -s, s", "/c, -c, c", "--help, -h", "--version"):
            self.assertIn(form, usage)

    def test_every_other_line_keeps_its_meaning(self):
        # The saver and the dialog both need a display: each of these lines
        # reaches the point where one is looked for, none prints usage.
        for args in (["/s"], ["-s"], ["s"], ["/S"], ["/c"], ["-c"], ["c"], [], ["-H"],
                     ["--Help"], ["--help", "/s"], ["/s", "--version"], ["-version"], ["/?"]):
            with self.subTest(args=args):
                r = run(DUD, *args)
                self.assertEqual(69, r.returncode, r.stdout + r.stderr)
                self.assertEqual("", r.stdout)
                self.assertIn("no display", r.stderr)


if __name__ == "__main__":
    unittest.main()
