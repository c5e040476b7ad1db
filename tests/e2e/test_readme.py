"""The README's commands for getting DUD, as a new user meets them: every
command block of its opening and of "Installing", run as written on a fresh
Debian 12 root (made by scripts/debian-root, with sudo and nothing else of
ours) holding a copy of the source tree. Where a block's last command needs
a desktop (`dud /c`, `scripts/run /s`), the same step runs with `--version`
in its place. Each install is checked where the hosts look for it, and each
removal for what it leaves.

Run by CTest with DUD_SOURCE_DIR set; needs root and the Debian archive."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("DUD_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
README = os.path.join(SOURCE, "README.md")


def command_blocks(text):
    """{section: [block, ...]}: the indented blocks of each top-level
    section ("" for the opening), as the text shows them."""
    sections, name = {"": []}, ""
    block = None
    for line in text.splitlines() + [""]:
        if line.startswith("## "):
            name = line[3:].strip()
            sections.setdefault(name, [])
        if block is not None and not line.startswith("    ") and line.strip():
            sections[name].append("\n".join(block).strip("\n"))
            block = None
        if line.startswith("    ") and not line.lstrip().startswith("- ") and (
                block is not None or previous_blank):
            block = (block or []) + [line[4:]]
        elif block is not None and not line.strip():
            block.append("")
        previous_blank = not line.strip()
    return sections


def block_starting(blocks, start):
    found = [b for b in blocks if b.startswith(start)]
    if len(found) != 1:
        raise AssertionError("the README has %d blocks starting %r" % (len(found), start))
    return found[0]


class ReadmeCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(README) as f:
            cls.sections = command_blocks(f.read())

    def test_the_blocks_are_the_ones_this_test_runs(self):
        # A block added or reworded here must be added to the run below.
        starts = {"": ["scripts/run /s", "sudo apt install ./dud_"],
                  "Installing": ["sudo apt install build-essential", "cmake -S . -B build",
                                 "sudo apt install dpkg-dev", "xargs -d"]}
        for section, expected in starts.items():
            blocks = self.sections[section]
            self.assertEqual(len(expected), len(blocks), blocks)
            for start in expected:
                block_starting(blocks, start)

    def test_every_command_works_as_written_on_a_fresh_debian_12(self):
        if os.geteuid() != 0:
            self.skipTest("scripts/debian-root needs root")
        build = os.environ.get("DUD_BUILD_DIR")
        if build and "DUD_SANITIZE:BOOL=ON" in open(os.path.join(build, "CMakeCache.txt")).read():
            self.skipTest("it builds from the source alone; the release tree's run covers it")
        top, install = self.sections[""], self.sections["Installing"]
        run_block = block_starting(top, "scripts/run /s")
        package_block = block_starting(top, "sudo apt install ./dud_")
        deb_name = re.search(r"\./(dud_\S+\.deb)", package_block).group(1)
        # scripts/run installs what running needs, builds dud and runs it;
        # on a root of its own, so that what it installs hides nothing
        # missing from the README's list of packages.
        first = [("scripts/run", run_block.splitlines()[0].replace("/s", "--version"))]
        steps = [
            ("build dependencies", block_starting(install, "sudo apt install build-essential")),
            ("build and install", block_starting(install, "cmake -S . -B build")),
            ("installed where the hosts look", """
                test "$(command -v dud)" = /usr/bin/dud
                test -f /usr/share/xscreensaver/config/dud-hack.xml
                test "$(readlink -f /usr/libexec/xscreensaver/dud-hack)" = /usr/bin/dud-hack
                test -f /usr/share/applications/screensavers/dud-hack.desktop
                dud --version | grep -qx 'dud [0-9.]*'
                dud-hack --version | grep -qx 'dud-hack [0-9.]*'
                """),
            ("uninstall", block_starting(install, "xargs -d")),
            ("nothing left", """
                left=$(while read -r f; do
                         if [ -e "$f" ] || [ -L "$f" ]; then echo "$f"; fi
                       done < build/install_manifest.txt)
                test -z "$left" || { echo "left behind: $left"; exit 1; }
                test ! -e /usr/libexec/xscreensaver/dud-hack
                test ! -L /usr/libexec/xscreensaver/dud-hack
                """),
            ("package", block_starting(install, "sudo apt install dpkg-dev")),
            ("package installed", """
                dpkg-query -W -f='${Status}' dud | grep -qx 'install ok installed'
                dpkg -L dud | grep -qx /usr/share/xscreensaver/config/dud-hack.xml
                dud --version
                sudo apt-get remove -y -q dud >/dev/null
                """),
            # The opening's block, in the directory that holds the package.
            ("the package as given", "test -f build/%s\ncd build\n%s" % (
                deb_name, package_block.splitlines()[0])),
            ("runs", "dud --version | grep -qx 'dud [0-9.]*'"),
        ]
        self.assertEqual(["sudo apt install ./" + deb_name, "dud /c"],
                         package_block.splitlines())

        for session in (first, steps):
            self.run_on_fresh_root(session)

    def run_on_fresh_root(self, steps):
        tmp = tempfile.mkdtemp(prefix="dud-readme-")
        self.addCleanup(shutil.rmtree, tmp, ignore_errors=True)
        # A fresh checkout: the tracked files and the new ones, no build tree.
        src = os.path.join(tmp, "src")
        os.mkdir(src)
        files = subprocess.run(
            ["git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
            check=True, stdout=subprocess.PIPE).stdout
        subprocess.run(["tar", "-C", SOURCE, "--null", "-T", "-", "--ignore-failed-read",
                        "-cf", os.path.join(tmp, "src.tar")], input=files, check=True)
        subprocess.run(["tar", "-C", src, "-xf", os.path.join(tmp, "src.tar")], check=True)
        script = ["set -e", "cd /src"]
        for i, (name, body) in enumerate(steps):
            path = os.path.join(src, ".readme-step-%d" % i)
            with open(path, "w") as f:
                f.write("set -ex\n" + body.strip() + "\n")
            # A user answers apt's question with yes; sudo asks nothing of root.
            script.append("echo '>>> %s'; (yes | bash %s) || { echo '!!! %s'; exit 1; }"
                          % (name, "/src/" + os.path.basename(path), name))
        script.append("echo '>>> done'")
        r = subprocess.run(
            [os.path.join(SOURCE, "scripts", "debian-root"), "--release", "bookworm",
             "--packages", "sudo", "--keep-downloads", "--bind", src + ":/src",
             # nproc counts this: the builds take three cores, not the whole
             # machine from the tests that run beside them.
             "--env", "OMP_NUM_THREADS=3",
             "--", "bash", "-c", "\n".join(script)],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            text=True, timeout=3000)
        log = r.stdout
        failed = re.findall(r"^!!! (.*)$", log, re.M)
        self.assertEqual([], failed, log[-6000:])
        self.assertEqual(0, r.returncode, log[-6000:])
        self.assertIn(">>> done", log)
        self.assertRegex(log, r"(?m)^dud [0-9.]+$")


if __name__ == "__main__":
    unittest.main()
