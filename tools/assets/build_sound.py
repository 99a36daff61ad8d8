#!/usr/bin/env python3
"""Synthesises one sound of the game with sox from its recipe.

  build_sound.py RECIPE.json OUT_FILE

A recipe is JSON with:
  "layers": lists of sox arguments; each renders `sox -n -r 44100 -c 1 layer.wav ARGS...`
            (":" separates effect chains, whose outputs follow one another);
  "music":  instead of layers, a tune: {"step": seconds, "tracks": [{"voice": [...], "notes":
            "C4 E4 - G4/2 ...", "gain": dB}]} where a token is a note (or "-" for a rest, or a drum
            name "kick", "snare", "hat"), "/n" makes it last n steps, and "voice" is the sox synth
            waveform and effects for the notes ("{note}" and "{dur}" are filled in);
  "post":   sox effects applied to the mix;
  "loop":   {"warmup": s, "length": s} renders warmup + length and keeps only the last length
            seconds, so filters have settled and the seam of a periodic sound is clean;
  "peak":   peak level in dBFS after normalising (default -3).
The output format follows OUT_FILE's extension (.wav or .mp3, 128 kbit/s). Anything sox
prints (a warning too) fails the sound: nothing is written and the exit status is 1.
sox runs repeatable (its noise and dither seeded alike every time), so a recipe always gives the
same bytes; noise is turned down before a filter so that the filter's overshoot cannot clip it.
"""

import json
import os
import subprocess
import sys
import tempfile

RATE = "44100"

DRUMS = {
    "kick": ["synth", "{dur}", "sine", "150-40", "fade", "0", "{dur}", "{dur}", "gain", "-2"],
    # Noise reaches full scale and a 900 Hz high-pass can overshoot it 2.3 times: 8 dB of the
    # snare's 10 go before the filter, so the hit never clips.
    "snare": ["synth", "{dur}", "pinknoise", "gain", "-8", "highpass", "900", "fade", "0", "{dur}",
              "{dur}", "gain", "-2"],
    "hat": ["synth", "{dur}", "whitenoise", "gain", "-8", "highpass", "7000", "fade", "0", "0.05", "0.045",
            "gain", "-16"],
}


class SoxError(Exception):
    pass


def sox(args):
    # A warning means the recipe does not say what it means (a fade past the end, a clipped
    # mix): it fails the sound like an error, so it is mended rather than scrolled past.
    # -R: repeatable noise and dither, the same sound from the same recipe on every build.
    run = subprocess.run(["sox", "-R"] + args, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0 or run.stderr.strip():
        raise SoxError("sox %s: %s" % (" ".join(args), run.stderr.strip() or
                                      "exit status %d" % run.returncode))


def fill(args, **values):
    out = []
    for a in args:
        for k, v in values.items():
            a = a.replace("{%s}" % k, v)
        out.append(a)
    return out


def render_track(track, step, target):
    chains = []
    for token in track["notes"].split():
        note, _, length = token.partition("/")
        dur = "%g" % (step * (int(length) if length else 1))
        if note == "-":
            chain = ["synth", dur, "sine", "0", "vol", "0"]
        elif note in DRUMS:
            # A drum hit is short; pad it with silence to the length of its step.
            hit = "%g" % min(float(dur), 0.18 if note == "kick" else 0.12)
            chain = fill(DRUMS[note], dur=hit) + ["pad", "0", "%g" % (float(dur) - float(hit))]
        else:
            chain = fill(track["voice"], note=note, dur=dur)
        chains.append(chain)
    args = ["-n", "-r", RATE, "-c", "1", target]
    for i, chain in enumerate(chains):
        if i:
            args.append(":")
        args += chain
    sox(args)
    if track.get("gain"):
        tmp = target + ".g.wav"
        sox([target, tmp, "gain", str(track["gain"])])
        os.replace(tmp, target)


def main():
    if len(sys.argv) != 3 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(sys.argv) == 2 else 2
    with open(sys.argv[1], encoding="utf-8") as f:
        recipe = json.load(f)
    out = sys.argv[2]
    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        parts = []
        if "music" in recipe:
            for i, track in enumerate(recipe["music"]["tracks"]):
                part = os.path.join(tmp, "track%d.wav" % i)
                render_track(track, recipe["music"]["step"], part)
                parts.append(part)
        for i, layer in enumerate(recipe.get("layers", [])):
            part = os.path.join(tmp, "layer%d.wav" % i)
            sox(["-n", "-r", RATE, "-c", "1", part] + layer)
            parts.append(part)
        mix = os.path.join(tmp, "mix.wav")
        if len(parts) == 1:
            sox([parts[0], mix] + recipe.get("post", []))
        else:
            sox(["-m"] + parts + [mix] + recipe.get("post", []))
        if "loop" in recipe:
            cut = os.path.join(tmp, "cut.wav")
            sox([mix, cut, "trim", "%g" % recipe["loop"]["warmup"],
                 "%g" % recipe["loop"]["length"]])
            mix = cut
        final = os.path.join(tmp, "final.wav")
        sox([mix, final, "gain", "-n", "%g" % recipe.get("peak", -3.0)])
        if out.endswith(".mp3"):
            sox([final, "-C", "128", out])
        else:
            sox([final, "-b", "16", out])
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except SoxError as error:
        sys.exit("build_sound.py: %s: %s" % (sys.argv[1], error))
