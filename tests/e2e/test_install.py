"""Installed trees: `cmake --install` into a temporary root (DESTDIR) and the
Debian package made by `cpack -G DEB`, unpacked with `dpkg-deb -x`. The
installed programs run from there, and from the tree moved elsewhere. The
package as lintian judges it, and installed with apt on the next Debian
release, in a root made by scripts/debian-root.

Run by CTest with DUD_BUILD_DIR, DUD_SOURCE_DIR, DUD_CMAKE and DUD_CPACK set."""

import atexit
import gzip
import io
import os
import re
import select
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BUILD = os.environ.get("DUD_BUILD_DIR", "build")
CMAKE = os.environ.get("DUD_CMAKE", "cmake")
CPACK = os.environ.get("DUD_CPACK", "cpack")
SOURCE = os.environ.get("DUD_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
HACK = os.path.exists(os.path.join(BUILD, "dud-hack"))

# Paths below the prefix; a build with dud-hack installs its host files too.
EXPECTED = {
    "bin/dud",
    "bin/dud-preview",
    "share/applications/dud-setup.desktop",
    "share/doc/dud/README.md",
    "share/doc/dud/copyright",
    "share/doc/dud/changelog.gz",
    "share/doc/dud/changelog.Debian.gz",
    "share/doc/dud/docs/DESIGN.md",
    "share/doc/dud/docs/dialog_110.png",
    "share/doc/dud/docs/dialog_2000.png",
    "share/doc/dud/docs/dialog_2001.png",
    "share/doc/dud/docs/dialog_2003.png",
    "share/doc/dud/docs/hack_preview.png",
    "share/doc/dud/tools/preview/README.md",
    "share/doc/dud/tools/preview/preview.png",
    "share/lintian/overrides/dud",
    "share/dud/control.hlp",
    "share/man/man6/dud.6.gz",
    "share/man/man1/dud-preview.1.gz",
}
if HACK:
    EXPECTED |= {
        "bin/dud-hack",
        "libexec/xscreensaver/dud-hack",
        "share/xscreensaver/config/dud-hack.xml",
        "share/applications/screensavers/dud-hack.desktop",
        "share/man/man6/dud-hack.6x.gz",
    }

PREVIEW_ARGS = ["--size", "96x64", "--start", "777", "--ticks", "40"]


def files_below(root):
    out = set()
    for d, _, names in os.walk(root):
        for n in names:
            out.add(os.path.relpath(os.path.join(d, n), root))
    return out


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120,
                          **kw)


_PACKAGE = []


def debian_package():
    """The .deb that cpack makes of the build tree, made once per run."""
    if not _PACKAGE:
        tmp = tempfile.mkdtemp(prefix="dud-package-")
        atexit.register(shutil.rmtree, tmp, ignore_errors=True)
        # cpack first brings the build tree up to date (its preinstall
        # step): sources edited while the tests run relink the programs
        # that other tests are starting.
        r = run([CPACK, "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                 "-B", tmp])
        if r.returncode != 0:
            raise RuntimeError("cpack failed: " + r.stdout.decode(errors="replace")
                               + r.stderr.decode(errors="replace"))
        debs = [f for f in os.listdir(tmp) if f.endswith(".deb")]
        if len(debs) != 1:
            raise RuntimeError("cpack made %r" % debs)
        _PACKAGE.append(os.path.join(tmp, debs[0]))
    return _PACKAGE[0]


class InstalledTree:
    """Checks shared by the DESTDIR install and the unpacked package."""

    prefix = None  # the installed tree's /usr, set by each class

    def preview(self, binary, out):
        windir = tempfile.mkdtemp(dir=self.tmp)
        env = dict(os.environ, DUD_WINDIR=windir)
        r = run([binary, *PREVIEW_ARGS, "--png", out], env=env)
        self.assertEqual(0, r.returncode, r.stderr.decode(errors="replace"))
        with open(out, "rb") as f:
            return f.read()

    def test_the_installed_preview_renders_what_the_build_tree_renders(self):
        mine = self.preview(os.path.join(self.prefix, "bin", "dud-preview"),
                            os.path.join(self.tmp, "installed.png"))
        built = self.preview(os.path.join(BUILD, "dud-preview"),
                             os.path.join(self.tmp, "built.png"))
        self.assertTrue(mine.startswith(b"\x89PNG\r\n\x1a\n"))
        self.assertEqual(built, mine)

    def open_help(self, x, dud):
        """Setup, Password Protected, Set Password, then F1: True when the
        help viewer opens."""
        setup = x.run_dud("/c", binary=dud)
        win = x.wait_for_window(name="Bezier Setup", timeout=15)
        x.xdotool("windowfocus", "--sync", win, check=False)
        x.key("alt+p")
        time.sleep(0.3)
        x.key("alt+s")
        change = x.wait_for_window(name="Change Password", timeout=20)
        x.xdotool("windowfocus", "--sync", change, check=False)
        x.key("F1")
        # The viewer's window, or the line that says why there is none.
        x.wait_until(lambda: x.search(name="^Help - ") or "help file" in setup.stderr(),
                     timeout=20)
        opened = bool(x.search(name="^Help - "))
        setup.kill()
        return opened, setup

    def test_the_shipped_documents_link_only_what_is_shipped(self):
        doc = os.path.join(self.prefix, "share", "doc", "dud")
        pages = [os.path.join(d, n) for d, _, names in os.walk(doc) for n in names
                 if n.endswith(".md")]
        self.assertIn(os.path.join(doc, "README.md"), pages)
        for page in pages:
            with open(page) as f:
                targets = re.findall(r"\]\(([^)\s]+)\)", f.read())
            for target in targets:
                if re.match(r"[a-z]+:", target) or target.startswith("#"):
                    continue
                path = os.path.join(os.path.dirname(page), target.split("#")[0])
                self.assertTrue(os.path.isfile(path),
                                "%s links %s, which is not installed"
                                % (os.path.relpath(page, doc), target))

    def test_the_help_file_is_found_in_the_installed_and_in_a_moved_tree(self):
        with harness.XServer(800, 600) as x:
            opened, proc = self.open_help(x, os.path.join(self.prefix, "bin", "dud"))
            self.assertTrue(opened, proc.stderr())
            moved = os.path.join(self.tmp, "elsewhere", "opt", "dud")
            os.makedirs(os.path.dirname(moved))
            shutil.move(self.prefix, moved)
            try:
                opened, proc = self.open_help(x, os.path.join(moved, "bin", "dud"))
                self.assertTrue(opened, proc.stderr())
                # Without its file the moved tree finds none anywhere else:
                # no path of the build or the source is compiled in.
                os.remove(os.path.join(moved, "share", "dud", "control.hlp"))
                opened, proc = self.open_help(x, os.path.join(moved, "bin", "dud"))
                self.assertFalse(opened)
                proc.wait(5)
                lines = [l for l in proc.stderr().splitlines() if "help file" in l]
                self.assertEqual(1, len(lines), proc.stderr())
                self.assertIn("control.hlp not found", lines[0])
                self.assertIn(os.path.join(moved, "bin", "..", "share", "dud"), lines[0])
            finally:
                shutil.move(moved, self.prefix)


class DestdirInstall(InstalledTree, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="dud-install-")
        cls.root = os.path.join(cls.tmp, "root")
        r = run([CMAKE, "--install", BUILD, "--prefix", "/usr"],
                env=dict(os.environ, DESTDIR=cls.root))
        if r.returncode != 0:
            raise RuntimeError("cmake --install failed: " + r.stderr.decode(errors="replace"))
        cls.prefix = os.path.join(cls.root, "usr")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_the_expected_files_and_nothing_else_are_installed(self):
        self.assertEqual(EXPECTED, files_below(self.prefix))
        self.assertEqual({"usr"}, set(os.listdir(self.root)))
        for exe in ("bin/dud", "bin/dud-preview"):
            self.assertTrue(os.access(os.path.join(self.prefix, exe), os.X_OK), exe)


    def test_a_keyword_search_of_the_manual_finds_the_savers(self):
        if not shutil.which("mandb"):
            self.skipTest("man-db is not installed")
        man = os.path.join(self.tmp, "man")
        shutil.copytree(os.path.join(self.prefix, "share", "man"), man)
        r = run(["mandb", "-q", man])
        self.assertEqual(0, r.returncode, r.stderr.decode(errors="replace"))
        r = run(["man", "-k", "screensaver"], env=dict(os.environ, MANPATH=man))
        found = {line.split(" - ")[0].split()[0] + line.split(" - ")[0].split()[1]
                 for line in r.stdout.decode().splitlines()}
        wanted = {"dud(6)", "dud-hack(6x)"} if HACK else {"dud(6)"}
        self.assertEqual(wanted, found, r.stdout.decode())

    def test_the_desktop_entries_are_valid_and_start_the_installed_programs(self):
        entries = [p for p in EXPECTED if p.endswith(".desktop")]
        for entry in entries:
            path = os.path.join(self.prefix, entry)
            r = run(["desktop-file-validate", path])
            self.assertEqual(0, r.returncode, r.stdout.decode() + r.stderr.decode())
            with open(path) as f:
                fields = dict(l.rstrip("\n").split("=", 1) for l in f if "=" in l)
            program = fields["Exec"].split()[0]
            self.assertIn("bin/" + program, EXPECTED, entry)
        setup = os.path.join(self.prefix, "share/applications/dud-setup.desktop")
        with open(setup) as f:
            self.assertIn("Exec=dud /c\n", f.read())


class DebianPackage(InstalledTree, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = debian_package()
        cls.tmp = tempfile.mkdtemp(prefix="dud-package-")
        cls.root = os.path.join(cls.tmp, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        cls.prefix = os.path.join(cls.root, "usr")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.decode().strip()

    def test_the_package_holds_the_installed_files(self):
        self.assertEqual("dud", self.field("Package"))
        tar = run(["dpkg-deb", "--fsys-tarfile", self.deb]).stdout
        with tarfile.open(fileobj=io.BytesIO(tar)) as t:
            members = [m for m in t.getmembers() if not m.isdir()]
        self.assertEqual(EXPECTED, {os.path.relpath(m.name, "./usr") for m in members})
        for m in members:
            self.assertEqual(("root", "root"), (m.uname, m.gname), m.name)

    def test_the_dependencies_are_the_runtime_libraries_and_the_font(self):
        depends = {d.strip().split(" ")[0] for d in self.field("Depends").split(",")}
        for needed in ("libc6", "libstdc++6", "libsdl2-2.0-0", "libfreetype6", "libfontconfig1",
                       "fonts-liberation2"):
            self.assertIn(needed, depends)
        for name in depends:
            self.assertFalse(name.endswith("-dev"), name)
            for test_only in ("gtest", "benchmark", "cairo", "xvfb", "xdotool"):
                self.assertNotIn(test_only, name)

    def test_lintian_finds_nothing_to_say(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian is not installed")
        with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
            cache = dict(re.findall(r"^(\w+):\w+=(.*)$", f.read(), re.M))
        if cache.get("CMAKE_BUILD_TYPE") == "Debug" or cache.get("DUD_SANITIZE") == "ON":
            self.skipTest("packages are made from optimised builds without sanitizers")
        r = run(["lintian", "--pedantic", "--display-info", "--tag-display-limit", "0",
                 "--fail-on", "error,warning,pedantic", self.deb])
        out = r.stdout.decode(errors="replace")
        tags = set(re.findall(r"^[EWIPX]: dud: (\S+)", out, re.M))
        # Pieces of strings that the compiler stores in instructions read to
        # it as misspelt words.
        tags.discard("spelling-error-in-binary")
        self.assertEqual(set(), tags, out)
        self.assertEqual(0, r.returncode, out + r.stderr.decode(errors="replace"))

    def test_the_debian_changelog_names_the_package_s_version_and_maintainer(self):
        with gzip.open(os.path.join(self.prefix, "share/doc/dud/changelog.Debian.gz"), "rt") as f:
            text = f.read()
        first = text.splitlines()[0]
        self.assertEqual("dud (%s)" % self.field("Version"), first.split(";")[0].rsplit(" ", 1)[0])
        self.assertIn(" -- %s  " % self.field("Maintainer"), text)


class NextDebianRelease(unittest.TestCase):
    """The package made here installs with apt on Debian 13 (whose library
    packages were renamed), finds every library, and its programs run: the
    renderer draws what the build tree draws, dud-hack draws on a server of
    this machine."""

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("scripts/debian-root needs root")
        cls.deb = debian_package()
        cls.tmp = tempfile.mkdtemp(prefix="dud-next-release-")
        cls.out = os.path.join(cls.tmp, "out")
        os.mkdir(cls.out)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_installs_and_runs_on_debian_13(self):
        script = r"""
            apt-get install -y -q "/pkg/$(basename "$DEB")" >/out/apt.log 2>&1 || {
              cat /out/apt.log; exit 1; }
            cat /etc/debian_version >/out/release
            for b in dud dud-hack dud-preview; do
              ldd /usr/bin/$b >>/out/ldd.txt 2>&1
            done
            dud --version >/out/version
            DUD_WINDIR=/tmp dud-preview %s --png /out/preview.png
            dud-hack -display "$X" -root -beziers 6 -pen-width 40 2>/out/hack.err &
            echo started
            read _
            kill -TERM $!
            code=0; wait $! || code=$?
            echo $code >/out/hack.code
        """ % " ".join(PREVIEW_ARGS)
        # What the root's maker says of its progress goes to a file of its
        # own, so the only line the script's output holds is its own.
        errors = open(os.path.join(self.tmp, "root.err"), "w+")
        self.addCleanup(errors.close)
        with harness.XServer(320, 240) as x:
            root = subprocess.Popen(
                [os.path.join(SOURCE, "scripts", "debian-root"), "--release", "trixie",
                 "--ro-bind", "%s:/pkg" % os.path.dirname(self.deb), "--bind",
                 "%s:/out" % self.out, "--env", "DEB=" + self.deb, "--env", "X=" + x.display,
                 "--", "sh", "-eu", "-c", script],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors, text=True)

            def said():
                errors.seek(0)
                return errors.read()

            def failure(what):
                # Only what the maker said: the script's own output would
                # not end while it waits for its line.
                root.kill()
                return "%s; the root said: %s" % (what, said())

            try:
                # Making the root on a machine without one cached, then
                # installing, fetches from the archive.
                if not select.select([root.stdout], [], [], 600)[0]:
                    self.fail(failure("the root said nothing within 600 s"))
                line = root.stdout.readline()
                if line != "started\n":
                    self.fail(failure("the root did not start dud-hack: " + line))
                drawn = x.wait_until(
                    lambda: set(x.screenshot().colour_counts()) - {(0, 0, 0), x.root_colour},
                    timeout=30)
                root.stdin.write("done\n")
                root.stdin.flush()
                rest = root.communicate(timeout=60)[0]
            finally:
                if root.poll() is None:
                    root.kill()
                    root.wait()
            self.assertEqual(0, root.returncode, rest + said())
            self.assertTrue(drawn, "dud-hack drew nothing: " + self.read("hack.err"))
        self.assertTrue(self.read("release").startswith("13."), self.read("release"))
        ldd = self.read("ldd.txt")
        self.assertNotIn("not found", ldd, ldd)
        self.assertEqual(run([os.path.join(BUILD, "dud-hack"), "--version"]).stdout.decode()
                         .replace("dud-hack", "dud"), self.read("version"))
        self.assertEqual("0\n", self.read("hack.code"), self.read("hack.err"))
        self.assertEqual("", self.read("hack.err"))
        built = os.path.join(self.tmp, "built.png")
        r = run([os.path.join(BUILD, "dud-preview"), *PREVIEW_ARGS, "--png", built],
                env=dict(os.environ, DUD_WINDIR=self.tmp))
        self.assertEqual(0, r.returncode, r.stderr)
        with open(built, "rb") as a, open(os.path.join(self.out, "preview.png"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def read(self, name):
        path = os.path.join(self.out, name)
        if not os.path.exists(path):
            return ""
        with open(path) as f:
            return f.read()


if __name__ == "__main__":
    unittest.main()
