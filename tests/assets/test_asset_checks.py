#!/usr/bin/env python3
"""Tests of the asset checks' code reading: a small source tree and resource folder per case.

  test_asset_checks.py

The checks are only as good as what they find in the code, so these cases pin down the ways the
game's code hands names around: comments, patterns and their ranges, tables, helpers that pass a
parameter on to a look-up, the "iphone" sub-directory and frames of sprite sheets.
"""

import os
import plistlib
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_languages  # noqa: E402
import check_resources  # noqa: E402
import cppscan  # noqa: E402

PNG = (b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x04\x00\x00\x00\x04\x08\x06\x00\x00"
       b"\x00\xa9\xf1\x9e~\x00\x00\x00\x00IEND\xaeB`\x82")

GAME_CODE = r'''
#include "SHLanguages.h"
// "commented/out.png" is not asked for, nor is this one: /* "gone.png" */
namespace {
constexpr const char* kTapSound = "tap.mp3";
constexpr const char* kDigitSheet = "font/digits.plist";
constexpr const char* kTitles[] = {"First", "Second"};
std::string picture(const std::string& path) {
    return SHLanguages::curLanguages()->valueForFile(path);
}
std::string localised(const char* key) { return SHLanguages::curLanguages()->valueForString(key); }
} // namespace

void MXUtility::alert(const char* title, const std::string& message, int tag) {
    show(localised(title), message, tag);
}

void Screen::build(int i, bool won) {
    playEffect(kTapSound);
    Sprite::create("pop/" "frame.png");
    Sprite::create(picture("pop/ok.png"));
    playEffect(buildName("hs_acc%d.mp3", i));
    label->mapTextWithImageName("s", "s_mh.png");
    MXUtility::alert("Game over", m_message, 1);
    setTitle(localised(kTitles[i]));
    setText(localised(won ? "You won" : "Try again"));
}
'''


def line_of(text):
    """Line of GAME_CODE holding `text` (the fixture's file starts with GAME_CODE)."""
    return next(n for n, line in enumerate(GAME_CODE.split("\n"), 1) if text in line)


def write(root, name, data):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode("utf-8") if isinstance(data, str) else data)


class Fixture:
    """A source tree holding `code` in Classes/ and a resource folder holding `files`."""

    def __init__(self, code, files):
        self.directory = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.directory.name, "src")
        self.resources = os.path.join(self.directory.name, "Resources")
        write(self.root, "Classes/Screen.cpp", code)
        os.makedirs(self.resources)
        for name, data in files.items():
            write(self.resources, name, data)

    def resource_faults(self):
        faults = []
        code = cppscan.CodeBase(self.root, check_resources.CODE_FOLDERS)
        check_resources.check_code(self.resources, code, set(), faults)
        return faults

    def keys(self):
        faults = []
        return check_languages.code_keys(self.root, faults), faults

    def close(self):
        self.directory.cleanup()


def sheet(frames):
    return plistlib.dumps({
        "frames": {name: {"frame": "{{0,0},{4,4}}", "offset": "{0,0}", "rotated": False,
                          "sourceSize": "{4,4}"} for name in frames},
        "metadata": {"format": 2, "textureFileName": "digits.png", "size": "{4,4}"},
    })


COMPLETE = {
    "tap.mp3": b"sound",
    "pop/frame.png": PNG,
    "pop/ok.png": PNG,
    "pop/ok-zh.png": PNG,
    "iphone/pop/ok-ja.png": PNG,  # the sub-directory counts like the root
    "hs_acc1.mp3": b"sound",
    "hs_acc2.mp3": b"sound",
    "font/digits.plist": sheet(["s_mh.png"]),
    "font/digits.png": PNG,
}


class ResourceNamesTest(unittest.TestCase):
    def setUp(self):
        # Sound contents are checked elsewhere; here only their presence matters.
        self._peak = check_resources.sound_peak_db
        check_resources.sound_peak_db = lambda path: -6.0

    def tearDown(self):
        check_resources.sound_peak_db = self._peak

    def faults_with(self, code=GAME_CODE, drop=(), extra_code=""):
        files = {n: d for n, d in COMPLETE.items() if n not in drop}
        fixture = Fixture(code + extra_code, files)
        try:
            return fixture.resource_faults()
        finally:
            fixture.close()

    def test_complete_set_passes(self):
        self.assertEqual(self.faults_with(), [])

    def test_each_missing_name_is_reported_with_where_it_is_asked_for(self):
        asked = "missing or empty (asked for by Classes/Screen.cpp:%d%s)"
        through = ", through valueForFile"
        cases = [
            ("tap.mp3", "tap.mp3: " + asked % (line_of('"tap.mp3"'), "")),
            ("pop/frame.png", "pop/frame.png: " + asked % (line_of('"pop/" "frame'), "")),
            ("hs_acc2.mp3", "hs_acc2.mp3: " + asked % (line_of("hs_acc%d"), "")),
            ("pop/ok-zh.png", "pop/ok-zh.png: " + asked % (line_of('"pop/ok.png"'), through)),
            # Found in the sub-directory when present; reported by its resource name.
            ("iphone/pop/ok-ja.png",
             "pop/ok-ja.png: " + asked % (line_of('"pop/ok.png"'), through)),
        ]
        for dropped, fault in cases:
            with self.subTest(dropped=dropped):
                self.assertEqual(self.faults_with(drop=[dropped]), [fault])

    def test_sheet_frame_counts_only_while_its_sheet_is_there(self):
        faults = self.faults_with(drop=["font/digits.plist"])
        self.assertIn("s_mh.png: missing or empty (asked for by Classes/Screen.cpp:%d)"
                      % line_of('"s_mh.png"'), faults)

    def test_pattern_without_a_range_fails(self):
        faults = self.faults_with(extra_code='void f(int i) { load(fmt("new/thing%02d.png", i)); }')
        self.assertEqual(len(faults), 1)
        self.assertIn("uses the name pattern 'new/thing%02d.png', which has no range", faults[0])

    def test_untraceable_arguments_and_glued_names_fail(self):
        cases = [
            ('void f(const std::string& n) { load(picture(m_name)); }', "passes m_name to picture"),
            ('void f(const std::string& n) { load(n + ".png"); }', "around '.png' at run time"),
        ]
        for extra, fault in cases:
            with self.subTest(extra=extra):
                faults = self.faults_with(extra_code=extra)
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(fault, faults[0])

    def test_comments_and_settings_keys_are_not_names(self):
        faults = self.faults_with(extra_code='void f() { key("level%d%02d%s"); }')
        self.assertEqual(faults, [])


class LanguageKeysTest(unittest.TestCase):
    def test_keys_come_through_literals_helpers_tables_and_choices(self):
        fixture = Fixture(GAME_CODE, {})
        try:
            keys, faults = fixture.keys()
        finally:
            fixture.close()
        self.assertEqual(faults, [])
        # "Game over" reaches valueForString through alert's title and localised; the message,
        # a run-time text, is not a key.
        self.assertEqual(sorted(keys), ["First", "Game over", "Second", "Try again", "You won"])

    def test_a_key_the_check_cannot_see_fails(self):
        fixture = Fixture(GAME_CODE + 'void g() { setText(localised(m_buffer)); }', {})
        try:
            _, faults = fixture.keys()
        finally:
            fixture.close()
        self.assertEqual(len(faults), 1)
        self.assertIn("passes m_buffer to localised", faults[0])


if __name__ == "__main__":
    unittest.main()
