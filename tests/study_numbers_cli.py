#!/usr/bin/env python3
"""The study's numbers as dicestudy-headless writes them, checked against
arithmetic of Python's own: exact fractions for the seed and chi-square, the
closed form of the chi-square tail for 10 degrees of freedom.

usage: study_numbers_cli.py HEADLESS [--quick]
"""
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
from fractions import Fraction

headless = sys.argv[1]
quick = "--quick" in sys.argv[2:]
failures = 0


def check(name, condition):
    global failures
    print(("PASS " if condition else "FAIL ") + name)
    if not condition:
        failures += 1


def round_to_bits(value, bits):
    """A positive Fraction rounded to `bits` significant bits, ties to even."""
    if value == 0:
        return value
    exponent = value.numerator.bit_length() - value.denominator.bit_length()
    while Fraction(2) ** exponent > value:
        exponent -= 1
    while Fraction(2) ** (exponent + 1) <= value:
        exponent += 1
    scale = Fraction(2) ** (bits - 1 - exponent)
    scaled = value * scale
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return whole / scale


def seed_for(ticks):
    # ticks times the binary64 nearest 65536/1193180, rounded to the 64-bit
    # working format and then to binary32, whose bit pattern is the seed.
    seconds = Fraction(ticks) * Fraction(float.fromhex("0x1.C1F31BA31008Bp-5"))
    single = float(round_to_bits(round_to_bits(seconds, 64), 24))
    return struct.unpack("<I", struct.pack("<f", single))[0]


def ways(s):
    return s - 1 if s <= 7 else 13 - s


def upper_tail(x):
    y = x / 2
    return math.exp(-y) * sum(y**i / math.factorial(i) for i in range(5))


def relatively_near(expected, actual):
    return abs(actual - expected) <= 1e-12 * abs(expected)


def run(count, ticks, arithmetic, folder):
    subprocess.run(
        [headless, "--ticks", str(ticks), "--keys", f"{count}{{Enter}}n", "--snapshots", folder],
        env=dict(os.environ, **{"87": arithmetic}), check=True, timeout=300, capture_output=True)


def study_of(path):
    # Numbers kept as their text, to see how they are written.
    with open(path) as f:
        return json.load(f, parse_float=str, parse_int=str).get("study")


counts = ["1", "36", "1000"] if quick else ["1", "36", "1000", "16777215"]
table = [(c, t, a) for a in ("T", "F") for t in (0, 4242, 1573039) for c in counts]
if not quick:
    table += [("100000000", 4242, "T"), ("100000000", 4242, "F")]

with tempfile.TemporaryDirectory() as work:
    for count, ticks, arithmetic in table:
        name = f"count {count}, ticks {ticks}, 87={arithmetic}"
        folder = os.path.join(work, "shots")
        run(count, ticks, arithmetic, folder)
        waits = sorted(f for f in os.listdir(folder) if f.endswith(".json") and f != "end.json")
        # The again prompt is the last wait; before the throws, no numbers.
        check(f"{name}: no numbers before the throws", all(study_of(os.path.join(folder, w)) is None for w in waits[:-1]))
        study = study_of(os.path.join(folder, waits[-1]))
        check(f"{name}: the end has the again prompt's numbers", study == study_of(os.path.join(folder, "end.json")))
        if study is None:
            check(f"{name}: numbers at the again prompt", False)
            continue
        throws = int(study["throws"])
        c = {int(k): int(v) for k, v in study["counts"].items()}
        check(f"{name}: throws", throws == int(count) and study["complete"] is True)
        check(f"{name}: counts 2 to 12 sum to throws", sorted(c) == list(range(2, 13)) and sum(c.values()) == throws)
        check(f"{name}: seed ticks and seed", study["seedTicks"] == str(ticks) and study["seed"] == f"{seed_for(ticks):08X}")
        check(f"{name}: probabilities k/36", all(
            float(study["probabilities"][str(s)]) == ways(s) / 36 for s in range(2, 13)))
        chi = sum(Fraction(36 * c[s] - throws * ways(s)) ** 2 / (36 * throws * ways(s)) for s in range(2, 13))
        check(f"{name}: chi-square", relatively_near(float(chi), float(study["chiSquare"])))
        check(f"{name}: p-value", relatively_near(upper_tail(float(chi)), float(study["pValue"])))
        check(f"{name}: degrees of freedom", study["degreesOfFreedom"] == "10")

print(f"{failures} failures")
sys.exit(1 if failures else 0)
