"""scripts/check-layers on a copy of the source tree: it passes on the tree
as it is and fails, naming the file, on each way an include can break the
order of the folders.

Run by CTest, or by hand: python3 tests/scripts/test_check_layers.py
"""

import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SOURCE_TOPS = ("platform", "frame", "random", "palette", "settings", "curves", "resources",
               "program", "hack")

# (what breaks, file to write, the line added to it, the start of the
# error line: the file, or the folder for a folder left out)
BREAKS = [
    ("an include up the platform", "platform/core/timers.cpp",
     '#include "platform/gdi/objects.h"',
     "platform/core/timers.cpp: includes platform/gdi/objects.h, but platform/gdi/ comes after"),
    ("the platform reaching the saver", "platform/gdi/lines.cpp",
     '#include "curves/saver_state.h"',
     "platform/gdi/lines.cpp: includes curves/saver_state.h, but curves/ comes after"),
    ("an include up the saver", "palette/waves.cpp",
     '#include "curves/curve_scene.h"',
     "palette/waves.cpp: includes curves/curve_scene.h, but curves/ comes after"),
    ("a backend named by the interface", "platform/backend/backend.cpp",
     '#include "platform/backend/sdl/sdl_backend.h"',
     "platform/backend/backend.cpp: includes platform/backend/sdl/sdl_backend.h, but"),
    ("the saver seeing platform internals", "curves/saver_canvas.cpp",
     '#include "platform/core/window.h"',
     "curves/saver_canvas.cpp: the saver includes platform internals"),
    ("an include of a folder in no order", "frame/password.cpp",
     '#include "elsewhere/thing.h"',
     "frame/password.cpp: includes elsewhere/thing.h, which is in no folder"),
    ("a new folder left out of the order", "platform/fonts/face.cpp",
     '#include "platform/platform.h"',
     "platform/fonts/: a folder of sources that is not in the order"),
]


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="dud-layers-")
        self.addCleanup(shutil.rmtree, self.tree)
        for top in SOURCE_TOPS:
            shutil.copytree(os.path.join(ROOT, top), os.path.join(self.tree, top))
        os.makedirs(os.path.join(self.tree, "scripts"))
        shutil.copy2(os.path.join(ROOT, "scripts", "check-layers"),
                     os.path.join(self.tree, "scripts"))

    def check(self):
        return subprocess.run([os.path.join(self.tree, "scripts", "check-layers")],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=60)

    def test_the_tree_as_it_is_passes(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_break_fails_and_names_its_place(self):
        for what, path, line, said in BREAKS:
            with self.subTest(what):
                target = os.path.join(self.tree, path)
                folder = os.path.dirname(target)
                made_folder = not os.path.isdir(folder)
                os.makedirs(folder, exist_ok=True)
                before = open(target).read() if os.path.exists(target) else None
                with open(target, "a") as f:
                    f.write(line + "\n")
                try:
                    result = self.check()
                finally:
                    if made_folder:
                        shutil.rmtree(folder)
                    elif before is None:
                        os.remove(target)
                    else:
                        with open(target, "w") as f:
                            f.write(before)
                self.assertEqual(result.returncode, 1, what)
                self.assertIn("check-layers: " + said, result.stderr)

if __name__ == "__main__":
    unittest.main()
