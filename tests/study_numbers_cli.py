#!/usr/bin/env python3
"""The study's numbers as dicestudy-headless writes them, in the snapshots'
JSON and in the --counts CSV, checked against arithmetic of Python's own:
exact fractions for the seed and chi-square, the closed form of the
chi-square tail for 10 degrees of freedom.

usage: study_numbers_cli.py HEADLESS [--quick]
"""
import csv
import io
import json
import math
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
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


from chi_square_reference import lower_tail, relatively_near, upper_tail, ways


HEADER = ("study,seed_ticks,throws,complete,sum,count,frequency,probability,expected_count,deviation,"
          "chi_square,p_value,p_value_complement")


def run(count, ticks, arithmetic, folder):
    """The snapshots in folder; the CSV that --counts - wrote."""
    done = subprocess.run(
        [headless, "--ticks", str(ticks), "--keys", f"{count}{{Enter}}n", "--snapshots", folder, "--counts", "-"],
        env=dict(os.environ, **{"87": arithmetic}), check=True, timeout=300, capture_output=True, text=True)
    return done.stdout


def csv_rows(text):
    lines = text.split("\n")
    check("CSV header", lines[0] == HEADER and lines[-1] == "")
    return list(csv.DictReader(io.StringIO(text)))


def check_rows_against(name, rows, study, number):
    """The eleven rows of a study against its JSON numbers, and each derived
    column against Python's own arithmetic."""
    check(f"{name}: eleven rows", [r["sum"] for r in rows] == [str(s) for s in range(2, 13)])
    if len(rows) != 11:
        return
    throws = int(study["throws"])
    same = all(r["study"] == str(number) and r["seed_ticks"] == study["seedTicks"] and r["throws"] == study["throws"]
               and r["complete"] == ("true" if study["complete"] is True else "false")
               and r["chi_square"] == study["chiSquare"] and r["p_value"] == study["pValue"]
               and r["p_value_complement"] == study["pValueComplement"] for r in rows)
    check(f"{name}: CSV rows carry the JSON's study, chi-square, p-value and 1 - p-value", same)
    check(f"{name}: CSV counts are the JSON's", all(r["count"] == study["counts"][r["sum"]] for r in rows))
    check(f"{name}: CSV probabilities are the JSON's", all(r["probability"] == study["probabilities"][r["sum"]] for r in rows))
    derived = True
    for r in rows:
        s, c = int(r["sum"]), int(r["count"])
        expected = throws * ways(s) / 36
        derived &= float(r["expected_count"]) == expected and float(r["deviation"]) == c - expected
        derived &= float(r["frequency"]) == c / throws if throws else r["frequency"] == ""
        # Written in the shortest form that reads back.
        derived &= all(repr(float(r[k])) in (r[k], r[k] + ".0") for k in ("frequency", "expected_count", "deviation") if r[k])
    check(f"{name}: frequency, expected count and deviation", derived)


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
        rows = csv_rows(run(count, ticks, arithmetic, folder))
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
        check(f"{name}: 1 - p-value", relatively_near(lower_tail(float(chi)), float(study["pValueComplement"])))
        check(f"{name}: degrees of freedom", study["degreesOfFreedom"] == "10")
        check_rows_against(name, rows, study, 1)

    # Two studies in one run: numbered, each with its own rows.
    folder = os.path.join(work, "two")
    done = subprocess.run([headless, "--ticks", "4242", "--keys", "1000{Enter}s36{Enter}n", "--snapshots", folder,
                           "--counts", "-"], check=True, timeout=300, capture_output=True, text=True)
    rows = csv_rows(done.stdout)
    # A key is typed at each wait: 1, 0, 0, 0, Enter, then s at the sixth.
    check("two studies: 22 rows", len(rows) == 22)
    check_rows_against("two studies, the first", rows[:11], study_of(os.path.join(folder, "006.json")), 1)
    check_rows_against("two studies, the second", rows[11:], study_of(os.path.join(folder, "end.json")), 2)

    # A run stopped by SIGTERM after a finished study: that study's rows are
    # written as it ends and stay, and nothing is added. Every study ends at
    # once, so the run is made long by keys typed and erased after it, with a
    # snapshot set at each wait.
    long_keys = "36{Enter}s" + "1{Backspace}" * 2000 + "1000{Enter}n"
    folder = os.path.join(work, "stopped")
    path = os.path.join(work, "stopped.csv")
    def lines():
        with open(path) as f:
            return f.read().count("\n")
    process = subprocess.Popen([headless, "--ticks", "0", "--keys", long_keys, "--snapshots", folder,
                                "--counts", path], stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    # The tenth wait is among the keys typed after the new study's title.
    while time.monotonic() < deadline and not os.path.exists(os.path.join(folder, "010.json")):
        time.sleep(0.01)
    check("stopped: the finished study's rows are written at once", os.path.exists(path) and lines() == 12)
    process.send_signal(signal.SIGTERM)
    code = process.wait(timeout=60)
    check("stopped: exit status 143", code == 143)
    with open(path) as f:
        rows = csv_rows(f.read())
    check("stopped: the first study's 11 rows alone", len(rows) == 11)
    check("stopped: the end snapshot holds no study", study_of(os.path.join(folder, "end.json")) is None)
    if len(rows) == 11:
        alone = os.path.join(work, "stopped-alone")
        subprocess.run([headless, "--ticks", "0", "--keys", "36{Enter}", "--snapshots", alone, "--snapshot-at", "end"],
                       check=True, timeout=60)
        check_rows_against("stopped", rows, study_of(os.path.join(alone, "end.json")), 1)

    # SIGKILL leaves what was flushed: the header and each finished study.
    path = os.path.join(work, "killed.csv")
    process = subprocess.Popen([headless, "--ticks", "0", "--keys", long_keys, "--snapshots",
                                os.path.join(work, "killed"), "--counts", path], stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and (not os.path.exists(path) or lines() < 12):
        time.sleep(0.01)
    process.kill()
    process.wait(timeout=60)
    with open(path) as f:
        text = f.read()
    check("killed: the header and the finished study", text.count("\n") == 12 and len(csv_rows(text)) == 11)

print(f"{failures} failures")
sys.exit(1 if failures else 0)
