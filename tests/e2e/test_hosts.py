"""dud-hack under the real screen-saver hosts from Debian: XScreenSaver 6
and xsecurelock, each on a private X server, each starting dud-hack
itself as its saver.

XScreenSaver refuses to start its hacks when it runs as root, so it runs as
the unprivileged user nobody with a HOME of the test's own, holding a
settings file whose programs: list is the README's line for dud-hack. The hack is copied
there too, so that nobody can run it wherever the build tree lives.

Run by CTest with DUD_HACK set, or by hand:
DUD_HACK=build/dud-hack python3 tests/e2e/test_hosts.py
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import xorg_dummy  # noqa: E402

HACK = os.environ.get("DUD_HACK")
WIDTH, HEIGHT = 800, 600
BLACK = (0, 0, 0)
NOBODY = 65534
XSCREENSAVER_SETTINGS = """\
mode:\t\tone
selected:\t0
lock:\t\tFalse
fade:\t\tFalse
unfade:\t\tFalse
splash:\t\tFalse
timeout:\t1:00:00
cycle:\t\t1:00:00
"""


def readme_programs_line():
    """The programs: line that the README tells XScreenSaver users to add."""
    source = os.environ.get("DUD_SOURCE_DIR",
                            os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    with open(os.path.join(source, "README.md")) as f:
        lines = [l.strip() for l in f if l.strip().startswith("programs:")]
    if len(lines) != 1:
        raise RuntimeError("the README has %d programs: lines" % len(lines))
    return lines[0] + "\n"


def hack_pids(path):
    """Live (not zombie) processes running the program at path."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink("/proc/%s/exe" % entry) != path:
                continue
            with open("/proc/%s/stat" % entry) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if state != "Z":
            pids.append(int(entry))
    return pids


class HostFixture(unittest.TestCase):
    """A private X server, and a home that the host's user can reach holding
    a copy of dud-hack."""

    def make_server(self):
        return harness.XServer(WIDTH, HEIGHT)

    def setUp(self):
        if not HACK:
            self.skipTest("DUD_HACK is not set")
        self.x = self.make_server()
        self.x.start()
        self.addCleanup(self.x.stop)
        self.home = tempfile.mkdtemp(prefix="dud-host-")
        self.addCleanup(shutil.rmtree, self.home, True)
        os.chmod(self.home, 0o777)
        bin_dir = os.path.join(self.home, "bin")
        os.mkdir(bin_dir, 0o755)
        os.chmod(bin_dir, 0o755)
        self.hack = os.path.join(bin_dir, "dud-hack")
        shutil.copy(HACK, self.hack)
        os.chmod(self.hack, 0o755)
        # The settings directory of the user the host runs as: nobody must
        # be able to reach it, or the saver refuses to start.
        self.windir = os.path.join(self.home, "windir")
        os.mkdir(self.windir)
        os.chmod(self.windir, 0o777)
        self.addCleanup(self.end_hacks)

    def end_hacks(self):
        for pid in hack_pids(self.hack):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

    def coloured(self, box=None):
        counts = self.x.screenshot().colour_counts(box)
        return sum(n for c, n in counts.items() if c not in (BLACK, self.x.root_colour))

    def run_xsecurelock(self):
        # Without a compositing manager the composite overlay would hide the
        # lock from the screenshots; the classic covering window shows it.
        return self.x.run_dud(env={"XSECURELOCK_SAVER": self.hack, "XSECURELOCK_NO_COMPOSITE": 1},
                              binary=shutil.which("xsecurelock"))

    def assert_animation_shown(self, host):
        if not self.x.wait_until(lambda: hack_pids(self.hack), timeout=10):
            self.fail("the host started no dud-hack: " + host.stderr())
        if not self.x.wait_until(lambda: self.coloured() > 1000, timeout=20):
            self.fail("no animation on the screen: " + host.stderr())

    def assert_hack_ended(self, host, what):
        if not self.x.wait_until(lambda: not hack_pids(self.hack), timeout=10):
            self.fail("dud-hack still runs after %s: %s" % (what, host.stderr()))


class HostTest(HostFixture):

    def test_xscreensaver_runs_it_and_ends_it(self):
        with open(os.path.join(self.home, ".xscreensaver"), "w") as f:
            f.write(XSCREENSAVER_SETTINGS + readme_programs_line())
        env = {"HOME": self.home, "PATH": os.path.dirname(self.hack) + ":/usr/bin:/bin",
               "DUD_WINDIR": self.windir,
               "XDG_CONFIG_HOME": None, "XDG_RUNTIME_DIR": None}
        host = self.x.run_dud("--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups",
                              "xscreensaver", "-no-splash", env=env,
                              binary=shutil.which("setpriv"))

        def command(*args):
            return subprocess.run(["xscreensaver-command", *args], env=self.x.env(),
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                  timeout=10)

        if not self.x.wait_until(lambda: command("-time").returncode == 0, timeout=10):
            self.fail("xscreensaver did not come up: " + host.stderr())
        def press_keys():
            # XScreenSaver takes no input in the first moments after it
            # blanks; a key is pressed until it wakes, or for ten seconds.
            self.x.wait_until(lambda: (self.x.key("shift"), not hack_pids(self.hack))[1],
                              timeout=20, interval=0.5)

        # Either way out ends the hack; the second activation starts a new one.
        ways = [("xscreensaver-command -deactivate",
                 lambda: self.assertEqual(command("-deactivate").returncode, 0)),
                ("a key press", press_keys)]
        for what, leave in ways:
            with self.subTest(what):
                self.assertEqual(command("-activate").returncode, 0)
                self.assert_animation_shown(host)
                (pid,) = hack_pids(self.hack)
                self.assertEqual(os.stat("/proc/%d" % pid).st_uid, NOBODY)
                leave()
                self.assert_hack_ended(host, what)
                self.assertTrue(host.alive(), "xscreensaver itself ended: " + host.stderr())
                # The screen shows the desktop again, not the hack's last frame.
                self.assertTrue(self.x.wait_until(lambda: self.coloured() == 0, timeout=10))

    def test_xsecurelock_runs_it_as_its_saver_and_ends_it(self):
        host = self.run_xsecurelock()
        self.assert_animation_shown(host)
        self.assertTrue(host.alive(), host.stderr())
        # The lock ends (an unlock, here a signal): it takes its saver along.
        host.terminate()
        self.assert_hack_ended(host, "the end of xsecurelock")


@unittest.skipUnless(xorg_dummy.have_xorg_dummy(), "needs Xorg with the dummy driver")
class TwoMonitorHostTest(HostFixture):
    """xsecurelock starts one saver per monitor, each in a window of its
    monitor's size."""

    MONITORS = [(1024, 768), (800, 600)]

    def make_server(self):
        return xorg_dummy.XorgDummy(self.MONITORS)

    def test_xsecurelock_animates_every_monitor(self):
        host = self.run_xsecurelock()
        if not self.x.wait_until(lambda: len(hack_pids(self.hack)) == 2, timeout=10):
            self.fail("not one dud-hack per monitor: %r; %s"
                      % (hack_pids(self.hack), host.stderr()))
        for _, x, y, w, h, _ in self.x.monitors():
            if not self.x.wait_until(lambda: self.coloured((x, y, w, h)) > 1000, timeout=20):
                self.fail("no animation on the monitor at %d,%d: %s" % (x, y, host.stderr()))
        host.terminate()
        self.assert_hack_ended(host, "the end of xsecurelock")


if __name__ == "__main__":
    unittest.main()
