"""End-to-end tests of a settings file that cannot be read or written: the
setup dialog says so in a message box and stays open, no write leaves a file
the saver cannot read, and a saver that cannot read it does not start."""

import errno
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import test_setup  # noqa: E402

CAPTION = test_setup.CAPTION
DIALOG_FACE = (192, 192, 192)
# 40 bytes under the 16 MiB that is read back: OK's eight keys take it past.
NEAR_CAP = 16_777_176
PROTECTED = b"[ScreenSaver.Bez]\nPWProtected=1\n[ScreenSaver]\nPassword=X\n"


def padded(head, size):
    """head, then a comment line that brings the file to size bytes."""
    return head + b";" + b"x" * (size - len(head) - 2) + b"\n"


class SettingsFailures(unittest.TestCase):
    # The private server, the settings path and the dialog opened with the
    # keyboard on it, as the setup dialog's own tests have them.
    setUp = test_setup.SetupDialog.setUp
    tearDown = test_setup.SetupDialog.tearDown
    open_dialog = test_setup.SetupDialog.open_dialog

    def windows(self):
        return self.x.search(name="^%s$" % CAPTION)

    def expect_message_box(self, proc):
        """Waits for the message box over the dialog (a second window of the
        dialog's caption) and closes it with Return."""
        self.assertTrue(self.x.wait_until(lambda: len(self.windows()) == 2, timeout=10),
                        "no message box; stderr: %s" % proc.stderr())
        box = [w for w in self.windows() if w != self.dialog][0]
        self.x.xdotool("windowfocus", "--sync", box, check=False)
        self.x.key("Return")
        self.assertTrue(self.x.wait_until(lambda: self.windows() == [self.dialog], timeout=10),
                        "the message box did not close, or the dialog went with it")
        self.assertTrue(proc.alive(), "the dialog closed")
        self.x.xdotool("windowfocus", "--sync", self.dialog, check=False)

    def test_ok_that_cannot_write_shows_why_and_the_dialog_stays_for_another_try(self):
        os.mkfifo(self.ini)
        proc, self.dialog = self.open_dialog()
        # The pipe is not read: the dialog says so as it opens.
        self.expect_message_box(proc)
        self.x.key("Return")  # OK
        self.expect_message_box(proc)
        os.remove(self.ini)
        self.x.key("Return")  # OK again, now that the file can be written
        self.assertEqual(1, proc.wait(10), proc.stderr())
        with open(self.ini, "rb") as f:
            self.assertEqual(b"10", harness.ini_value(f.read(), b"ScreenSaver.Bez", b"Symetry"))
        lines = [line for line in proc.stderr().splitlines() if "not saved" in line]
        self.assertEqual(1, len(lines), proc.stderr())
        self.assertIn(self.ini + ": it is not a regular file", lines[0])

    def test_a_full_disk_is_named_as_the_cause(self):
        # The settings directory on a small file system of its own, filled.
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs",
                                  self.x.windir], stderr=subprocess.DEVNULL).returncode == 0
        if not mounted:
            self.skipTest("no file system of our own can be mounted here")
        self.addCleanup(subprocess.run, ["umount", "-l", self.x.windir])
        filler = os.path.join(self.x.windir, "filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while True:
                os.write(fd, b"x" * 4096)
        except OSError as e:
            self.assertEqual(errno.ENOSPC, e.errno)
        finally:
            os.close(fd)
        proc, self.dialog = self.open_dialog()
        self.x.key("Return")  # OK
        self.expect_message_box(proc)
        self.assertIn(self.ini + ": cannot write: No space left on device", proc.stderr())
        os.remove(filler)
        self.x.key("Return")  # OK again, with room
        self.assertEqual(1, proc.wait(10), proc.stderr())
        with open(self.ini, "rb") as f:
            self.assertEqual(b"10", harness.ini_value(f.read(), b"ScreenSaver.Bez", b"Symetry"))

    def test_ok_never_makes_a_file_the_saver_cannot_read(self):
        data = padded(PROTECTED, NEAR_CAP)
        with open(self.ini, "wb") as f:
            f.write(data)
        proc, self.dialog = self.open_dialog()
        self.x.key("Return")  # OK: refused, the file would pass the cap
        self.expect_message_box(proc)
        self.x.key("Escape")
        self.assertEqual(1, proc.wait(10), proc.stderr())
        self.assertIn("it would grow past 16 MiB", proc.stderr())
        with open(self.ini, "rb") as f:
            self.assertEqual(data, f.read())

        # The saver still reads the file: a key brings the password prompt.
        self.x.mousemove(400, 300)
        saver = self.x.run_dud("/s")
        self.x.wait_saver_ready(saver)
        self.x.key("shift")
        box = (300, 260, 200, 80)
        self.assertTrue(self.x.wait_until(
            lambda: self.x.screenshot().fraction(DIALOG_FACE, box) > 0.3, timeout=20),
            "no password prompt; exit %r, stderr: %s" % (saver.wait(0), saver.stderr()))
        self.assertTrue(saver.alive())
        self.assertEqual("", saver.stderr())

    def test_a_saver_that_cannot_read_the_file_does_not_start(self):
        with open(self.ini, "wb") as f:
            f.write(padded(PROTECTED, 16 * 1024 * 1024 + 1))
        saver = self.x.run_dud("/s")
        self.assertEqual(66, saver.wait(15), saver.stderr())
        lines = saver.stderr().splitlines()
        self.assertEqual(1, len(lines), saver.stderr())
        self.assertTrue(lines[0].startswith(
            "dud: cannot read the settings from %s: it is larger than 16 MiB" % self.ini), lines[0])


if __name__ == "__main__":
    unittest.main()
