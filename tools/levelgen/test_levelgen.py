#!/usr/bin/python3
"""Tests of levelgen: the same plan gives the same file, a hand edit survives regeneration
until --force, every level's plan fits its time target and the world."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import designs  # noqa: E402
import levelgen  # noqa: E402
from track import WORLD_HEIGHT, WORLD_WIDTH  # noqa: E402

TOOL = [sys.executable, os.path.join(HERE, "levelgen.py")]


def run(*args):
    return subprocess.run(TOOL + list(args), capture_output=True, text=True)


class GenerateTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_same_plan_same_bytes(self):
        self.assertEqual(run("generate", "0:12", "3:7", "--dir", self.dir).returncode, 0)
        first = self.read("level012.plist"), self.read("level307.plist")
        self.assertEqual(run("generate", "0:12", "3:7", "--dir", self.dir).returncode, 0)
        self.assertEqual((self.read("level012.plist"), self.read("level307.plist")), first)

    def test_hand_edit_survives_until_forced(self):
        run("generate", "level105", "--dir", self.dir)
        generated = self.read("level105.plist")
        edited = generated.replace(b"<key>tag</key>", b"<key>tag</key><!-- mine -->", 1)
        with open(os.path.join(self.dir, "level105.plist"), "wb") as f:
            f.write(edited)
        status = run("status", "--dir", self.dir)
        self.assertIn("level105.plist: edited by hand", status.stdout)
        again = run("generate", "1:5", "--dir", self.dir)
        self.assertEqual(again.returncode, 1)
        self.assertIn("edited by hand", again.stdout)
        self.assertEqual(self.read("level105.plist"), edited)
        forced = run("generate", "1:5", "--force", "--dir", self.dir)
        self.assertEqual(forced.returncode, 0)
        self.assertEqual(self.read("level105.plist"), generated)

    def test_a_file_levelgen_never_wrote_is_not_overwritten(self):
        path = os.path.join(self.dir, "level200.plist")
        with open(path, "w") as f:
            f.write("made by a level maker")
        self.assertEqual(run("generate", "2:0", "--dir", self.dir).returncode, 1)
        with open(path) as f:
            self.assertEqual(f.read(), "made by a level maker")

    def test_bad_level_names_are_refused(self):
        for name in ("4:0", "0:40", "1:30", "level", "x:1"):
            with self.subTest(name=name):
                self.assertNotEqual(run("generate", name, "--dir", self.dir).returncode, 0)
                self.assertEqual(os.listdir(self.dir), [])


class PlanTest(unittest.TestCase):
    def test_every_level_fits_its_target_and_the_world(self):
        limits = designs.star_limits()
        tuning = designs.load_tuning()
        for scene, level in levelgen.all_levels():
            with self.subTest(level=designs.file_name(scene, level)):
                p = designs.plan(scene, level, limits, tuning)
                track, estimate, target, laid = designs.build(p)
                self.assertAlmostEqual(estimate, target, delta=0.05)
                self.assertLessEqual(target, limits[(scene, level)][0])
                left, bottom, right, top = track.bounds()
                self.assertGreater(left, 0)
                self.assertLess(right, WORLD_WIDTH)
                self.assertGreaterEqual(bottom, 0)
                self.assertLess(top, WORLD_HEIGHT)
                codes = [e["id"] for e in track.elements]
                self.assertEqual(codes.count("01000"), 1)
                self.assertEqual(sum(c.startswith("020") for c in codes), 1)
                if not designs.is_special(scene, level) and scene == 0 and level < 10:
                    self.assertLessEqual(len(laid), 4)

    def test_special_levels_follow_the_level_titles(self):
        self.assertFalse(designs.is_special(0, 9))
        self.assertTrue(designs.is_special(0, 11))
        self.assertFalse(designs.is_special(0, 12))
        self.assertTrue(designs.is_special(1, 1))
        self.assertEqual(designs.level_title(0, 11), "1-S1")
        self.assertEqual(designs.level_title(2, 5), "3-S3")
        self.assertEqual(designs.level_title(0, 10), "1-11")


if __name__ == "__main__":
    unittest.main()
