"""End-to-end tests of password protection: set a password in `dud /c` with
real keys, then unlock `dud /s` with it on a private X server."""

import os
import stat
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SETUP_CAPTION = "Bezier Setup"
DIALOG_FACE = (192, 192, 192)


def _accepted(t):
    return (0x21 <= t <= 0x7E and t not in (0x3D, 0x5B, 0x5D)) or t in (0x91, 0x92) or t >= 0xA0


def _step(b, v):
    t = b ^ (v & 0xFF)
    return t if _accepted(t) else b


def normalized(text, k=ord("f")):
    """The stored form of an ASCII password, computed apart from the program:
    capitals, then a forward and (from two characters) a backward pass."""
    s = bytearray(text.upper().encode("ascii"))
    n = len(s)
    passes = [(range(n), 0, -1)]
    if n > 1:
        passes.append((range(n - 1, -1, -1), n - 1, 1))
    for order, first, neighbour in passes:
        for i in order:
            b = _step(s[i], n)
            b = _step(b, k) if i == first else _step(_step(b, i), s[i + neighbour])
            s[i] = b
    return bytes(s)


class PasswordProtection(unittest.TestCase):
    def setUp(self):
        self.x = harness.XServer(800, 600)
        self.x.start()
        self.ini = os.path.join(self.x.windir, "control.ini")

    def tearDown(self):
        self.x.stop()

    def focus(self, caption):
        win = self.x.wait_for_window(name=caption, timeout=15)
        self.x.wait_until(lambda: self.x.focused_window() is not None, timeout=5)
        self.x.xdotool("windowfocus", "--sync", win, check=False)
        return win

    def set_password_in_setup(self, first, second):
        setup = self.x.run_dud("/c")
        win = self.focus(SETUP_CAPTION)
        self.x.key("alt+p")  # Password Protected on; Set Password enabled
        time.sleep(0.3)
        self.x.key("alt+s")  # Set Password...
        time.sleep(0.8)  # no password stored: the focus is in the new field
        self.x.type(first)
        self.x.key("Tab")
        self.x.type(second)
        self.x.key("Return")
        time.sleep(0.5)
        # Without a window manager nobody gives the focus back to the setup
        # window when the dialog's own window goes away.
        self.x.xdotool("windowfocus", "--sync", win, check=False)
        self.x.key("Return")  # back in setup, the focus on OK
        code = setup.wait(10)
        self.assertEqual(1, code, setup.stderr())

    def start_saver(self):
        return self.x.start_saver((400, 300))

    def prompt_shown(self):
        """True when the middle of the screen shows the prompt's grey face."""
        w, h = self.x.width, self.x.height
        box = (w // 2 - 100, h // 2 - 40, 200, 80)
        return self.x.screenshot().fraction(DIALOG_FACE, box) > 0.3

    def wake(self):
        self.assertFalse(self.prompt_shown())
        self.x.key("shift")  # a key that types nothing into the prompt
        self.assertTrue(self.x.wait_until(self.prompt_shown, timeout=20), "no password prompt")
        time.sleep(0.3)

    def test_password_set_in_setup_unlocks_the_saver_in_other_letter_case(self):
        self.set_password_in_setup("Tolvar7", "tOLVAR7")
        with open(self.ini, "rb") as f:
            data = f.read()
        self.assertEqual(b"1", harness.ini_value(data, b"ScreenSaver.Bez", b"PWProtected"))
        self.assertEqual(normalized("Tolvar7"), harness.ini_value(data, b"ScreenSaver", b"Password"))
        self.assertNotIn(b"tolvar", data.lower(), "the password is never stored in the clear")
        self.assertEqual(0, stat.S_IMODE(os.stat(self.ini).st_mode) & 0o077)

        saver = self.start_saver()
        self.wake()
        self.assertTrue(saver.alive(), "input ended a protected saver without the password")
        self.x.type("wrong")
        self.x.key("Return")  # the wrong-password notice
        time.sleep(0.8)
        self.close_the_notice()  # the saver goes on
        self.assertIsNone(saver.wait(1.5), "a wrong password ended the saver")

        self.wake()
        self.x.type("TOLvar7")
        self.x.key("Return")
        code = saver.wait(10)
        self.assertEqual(0, code, saver.stderr())
        self.assertNotIn("olvar", saver.stdout().lower() + saver.stderr().lower())

    def close_the_notice(self):
        # The notice gives way only once the next guess may be given (a
        # second after the first wrong password, twice that after the next):
        # Return until it goes. It never goes by itself, so no Return here
        # can reach the saver behind it.
        for _ in range(40):
            self.x.key("Return")
            if self.x.wait_until(lambda: not self.prompt_shown(), timeout=1.0):
                return
        self.fail("the wrong-password notice never went")

    def test_wrong_passwords_wait_longer_each_time(self):
        # Guesses typed as fast as the keyboard goes: after the first wrong
        # one the notice holds for a second, after the second for two.
        with open(self.ini, "wb") as f:
            f.write(b"[ScreenSaver.Bez]\nPWProtected=1\n[ScreenSaver]\nPassword="
                    + normalized("abc") + b"\n")
        saver = self.start_saver()
        held = []
        for guess in ("nope", "nada"):
            self.wake()
            self.x.type(guess)
            self.x.key("Return")
            given = time.monotonic()
            self.assertTrue(self.x.wait_until(self.prompt_shown, timeout=5), "no notice")
            self.close_the_notice()
            held.append(time.monotonic() - given)
        self.assertGreaterEqual(held[0], 1.0, held)
        self.assertGreaterEqual(held[1], 2.0, held)
        self.assertTrue(saver.alive(), saver.stderr())
        self.wake()
        self.x.type("abc")
        self.x.key("Return")
        self.assertEqual(0, saver.wait(10), saver.stderr())

    def test_escape_in_the_prompt_lets_the_saver_go_on(self):
        with open(self.ini, "wb") as f:
            f.write(b"[ScreenSaver.Bez]\nPWProtected=1\n[ScreenSaver]\nPassword="
                    + normalized("abc") + b"\n")
        saver = self.start_saver()
        self.wake()
        self.x.key("Escape")
        self.assertIsNone(saver.wait(1.5), "Escape in the prompt ended the saver")
        self.assertTrue(self.x.wait_until(lambda: not self.prompt_shown(), timeout=20))
        self.wake()
        self.x.type("ABC")
        self.x.key("Return")
        self.assertEqual(0, saver.wait(10), saver.stderr())

    def test_a_file_truncated_while_protected_still_asks_for_the_password(self):
        with open(self.ini, "wb") as f:
            f.write(b"[ScreenSaver.Bez]\nPWProtected=1\n[ScreenSaver]\nPassword="
                    + normalized("abc") + b"\n")
        saver = self.start_saver()
        # As a program rewriting the file in place leaves it for a moment.
        os.truncate(self.ini, 0)
        self.wake()
        self.assertTrue(saver.alive(), "a key ended a protected saver once its file was empty")
        self.x.key("Return")  # the empty password is not the one of the start
        time.sleep(0.8)
        self.close_the_notice()  # the saver goes on
        self.assertIsNone(saver.wait(1.5), "the empty password ended the saver")
        self.wake()
        self.x.type("abc")
        self.x.key("Return")
        self.assertEqual(0, saver.wait(10), saver.stderr())


if __name__ == "__main__":
    unittest.main()
