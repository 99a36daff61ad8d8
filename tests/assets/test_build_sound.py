#!/usr/bin/env python3
"""Tests of the sound builder: a recipe sox warns about fails like one it cannot render, and a
recipe full of noise gives the same bytes on every build.

  test_build_sound.py
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

BUILDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "assets",
                       "build_sound.py")


class BuildSoundTest(unittest.TestCase):
    def test_warnings_and_errors_fail_without_leaving_a_sound(self):
        cases = [
            # name, recipe, error text or None for a clean build
            ("clean", {"layers": [["synth", "0.2", "sine", "440", "fade", "0", "0.2", "0.05"]]},
             None),
            ("fade past the end", {"layers": [["synth", "0.2", "sine", "440"]],
                                   "post": ["fade", "0", "0.5", "0.1"]}, "WARN fade"),
            ("unknown effect", {"layers": [["synth", "0.2", "sine", "440", "wobble"]]},
             "wobble"),
        ]
        for name, recipe, error in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                path = os.path.join(tmp, "beep.wav.json")
                with open(path, "w", encoding="utf-8") as f:
                    json.dump(recipe, f)
                out = os.path.join(tmp, "beep.wav")
                run = subprocess.run([sys.executable, BUILDER, path, out], capture_output=True,
                                     text=True)
                if error is None:
                    self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "", ""))
                    self.assertTrue(os.path.getsize(out) > 44)
                else:
                    self.assertEqual(run.returncode, 1)
                    self.assertIn(error, run.stderr)
                    self.assertIn("beep.wav.json", run.stderr)
                    self.assertFalse(os.path.exists(out))

    def test_noise_builds_the_same_bytes_every_time(self):
        recipe = {"music": {"step": 0.1, "tracks": [{"voice": [], "notes": "snare hat " * 20}]},
                  "layers": [["synth", "4", "pinknoise", "gain", "-3", "bandpass", "2500", "800"]]}
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "noise.mp3.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(recipe, f)
            sounds = []
            for i in range(2):
                out = os.path.join(tmp, "noise%d.mp3" % i)
                run = subprocess.run([sys.executable, BUILDER, path, out], capture_output=True,
                                     text=True)
                self.assertEqual((run.returncode, run.stderr), (0, ""))
                with open(out, "rb") as f:
                    sounds.append(f.read())
            self.assertEqual(sounds[0], sounds[1])


if __name__ == "__main__":
    unittest.main()
