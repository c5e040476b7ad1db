"""The Wayland tests again on a compositor that offers ext-session-lock-v1:
Debian 13's sway 1.10, in a root made by scripts/debian-root, running the
binaries built here. There dud /s takes the session lock, so the lock's own
checks (test_wayland.LockTest) run beside the saver's and dud-hack's.

Run by CTest with DUD_BIN, DUD_HACK and DUD_SOURCE_DIR set, or by hand as
root: DUD_BIN=build/dud DUD_HACK=build/dud-hack DUD_SOURCE_DIR=. \\
python3 tests/e2e/test_wayland_lock.py
"""

import os
import shutil
import subprocess
import sys
import unittest

DUD = os.environ.get("DUD_BIN")
HACK = os.environ.get("DUD_HACK")
SOURCE = os.environ.get("DUD_SOURCE_DIR",
                        os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
# The compositor and the tools, and the libraries the binaries link (the
# sanitizer runtimes too, for the sanitizer build).
PACKAGES = ("sway grim wtype python3 libsdl2-2.0-0 libfreetype6 libfontconfig1 fonts-liberation2 "
            "libx11-6 libxext6 libwayland-client0 libxkbcommon0 libasan8 libubsan1")


@unittest.skipUnless(DUD and HACK, "needs DUD_BIN and DUD_HACK")
class SessionLockTest(unittest.TestCase):
    def test_the_wayland_tests_pass_under_a_session_lock(self):
        if os.geteuid() != 0:
            self.skipTest("scripts/debian-root needs root")
        if not shutil.which("mmdebstrap"):
            self.skipTest("scripts/debian-root needs mmdebstrap (scripts/setup installs it)")
        dud, hack = os.path.abspath(DUD), os.path.abspath(HACK)
        binds = []
        for path in sorted({os.path.abspath(SOURCE), os.path.dirname(dud), os.path.dirname(hack)}):
            binds += ["--ro-bind", path]
        env = []
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env += ["--env", "%s=%s" % (name, os.environ[name])]
        run = subprocess.run(
            [os.path.join(SOURCE, "scripts", "debian-root"), "--release", "trixie", "--packages",
             PACKAGES, *binds, "--env", "DUD_BIN=" + dud, "--env", "DUD_HACK=" + hack,
             "--env", "DUD_WAYLAND_LOCKING=1", *env, "--",
             "sh", "-c", 'sway --version && exec python3 "$0" -v SaverTest LockTest HackTest',
             os.path.join(os.path.abspath(SOURCE), "tests", "e2e", "test_wayland.py")],
            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=900)
        out = run.stdout + run.stderr
        if os.environ.get("DUD_E2E_VERBOSE") == "1":
            print(out)
        self.assertEqual(0, run.returncode, out[-6000:])
        self.assertIn("sway version 1.10", out)
        self.assertNotIn("skipped", out.split("Ran ")[-1], out[-3000:])


if __name__ == "__main__":
    unittest.main()
