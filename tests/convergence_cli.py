#!/usr/bin/env python3
"""A study's way to its end as dicestudy-headless writes it (--convergence
and the snapshot's study.convergence), checked against Python's own
arithmetic: the throws one by one for the counts up to a million (the
tests' counting oracle, throw_count_reference), exact
fractions for chi-square and the largest deviation, the closed form of the
chi-square tail for 10 degrees of freedom; and the file rules of the option.

usage: convergence_cli.py HEADLESS THROW_COUNT_REFERENCE [--quick]
"""
import csv
import io
import json
import math
import os
import subprocess
import sys
import tempfile
from decimal import Decimal, getcontext
from fractions import Fraction

headless, reference = sys.argv[1:3]
quick = "--quick" in sys.argv[3:]
failures = 0
getcontext().prec = 80


def check(name, condition):
    global failures
    print(("PASS " if condition else "FAIL ") + name)
    if not condition:
        failures += 1


from chi_square_reference import lower_tail, upper_tail, ways
from chi_square_reference import relatively_near as near


HEADER = ("study,seed_ticks,throws,chi_square,p_value,p_value_complement,largest_deviation,largest_deviation_sum,"
          + ",".join(f"count_{s}" for s in range(2, 13)))


def points_of(throws):
    points, decade = [], 10
    while True:
        for step in (1, 2, 5):
            if decade * step >= throws:
                return points + ([throws] if throws else [])
            points.append(decade * step)
        decade *= 10


def walk(seed, points):
    """The counts at each point, throw by throw."""
    counts, state, made, out = [0] * 11, seed, 0, {}
    for point in points:
        done = subprocess.run([reference, f"{state:08X}", str(point - made)], check=True, timeout=300,
                              capture_output=True, text=True)
        stretch = json.loads(done.stdout)
        counts = [a + b for a, b in zip(counts, stretch["counts"])]
        state, made = int(stretch["endSeed"], 16), point
        out[point] = counts
    return out


def largest(c, n):
    """The largest deviation in standard errors, rounded once, and its sum."""
    squares = {s: Fraction((36 * c[s] - n * ways(s)) ** 2, n * ways(s) * (36 - ways(s))) for s in range(2, 13)}
    best = max(range(2, 13), key=lambda s: (squares[s], -s))
    q = squares[best]
    return float((Decimal(q.numerator) / Decimal(q.denominator)).sqrt()), best


def run(count, ticks, folder, extra=()):
    done = subprocess.run([headless, "--ticks", str(ticks), "--keys", f"{count}{{Enter}}n", "--snapshots", folder,
                           "--snapshot-at", "end", "--convergence", "-", "--counts", os.path.join(folder, "c.csv"),
                           *extra], check=True, timeout=300, capture_output=True, text=True)
    return done.stdout


studies = [("36", 4242), ("1000000", 4242), ("1E12", 4242), ("3.4E38", 0)]
if not quick:
    studies += [("16777216", 1573039), ("5E9", 1)]

with tempfile.TemporaryDirectory() as work:
    for count, ticks in studies:
        name = f"{count} at ticks {ticks}"
        folder = os.path.join(work, f"{count}-{ticks}")
        os.makedirs(folder)
        text = run(count, ticks, folder)
        check(f"{name}: header", text.split("\n")[0] == HEADER and text.endswith("\n"))
        rows = list(csv.DictReader(io.StringIO(text)))
        with open(os.path.join(folder, "end.json")) as f:
            study = json.load(f, parse_float=str, parse_int=str)["study"]
        throws = int(study["throws"])
        check(f"{name}: the points", [int(r["throws"]) for r in rows] == points_of(throws))
        check(f"{name}: study and ticks", all(r["study"] == "1" and r["seed_ticks"] == str(ticks) for r in rows))
        with open(os.path.join(folder, "c.csv")) as f:
            final = {r["sum"]: r["count"] for r in csv.DictReader(f)}
        check(f"{name}: the last point's counts are the study's",
              [rows[-1][f"count_{s}"] for s in range(2, 13)] == [final[str(s)] for s in range(2, 13)])
        small = [int(r["throws"]) for r in rows if int(r["throws"]) <= 10**6]
        walked = walk(int(study["seed"], 16), small)
        check(f"{name}: counts up to 10^6 are the throws one by one",
              all([int(r[f"count_{s}"]) for s in range(2, 13)] == walked[int(r["throws"])]
                  for r in rows if int(r["throws"]) in walked))
        exact = True
        for r in rows:
            n = int(r["throws"])
            c = [0, 0] + [int(r[f"count_{s}"]) for s in range(2, 13)]
            exact &= sum(c) == n
            chi = sum(Fraction((36 * c[s] - n * ways(s)) ** 2, 36 * n * ways(s)) for s in range(2, 13))
            exact &= near(float(chi), float(r["chi_square"]))
            p, q = float(r["p_value"]), float(r["p_value_complement"])
            exact &= near(upper_tail(float(chi)), p) and near(lower_tail(float(chi)), q)
            z, s = largest(c, n)
            exact &= float(r["largest_deviation"]) == z and r["largest_deviation_sum"] == str(s)
            if not exact:
                print(f"  first wrong row: {r}")
                break
        check(f"{name}: chi-square, p-value and the largest deviation of every point", exact)
        points = study["convergence"]
        check(f"{name}: the snapshot's convergence is the CSV's rows", len(points) == len(rows) and all(
            [p["throws"], p["chiSquare"], p["pValue"], p["pValueComplement"], p["largestDeviation"],
             p["largestDeviationSum"]] == [r["throws"], r["chi_square"], r["p_value"], r["p_value_complement"],
                                            r["largest_deviation"], r["largest_deviation_sum"]]
            for p, r in zip(points, rows)))

    # Past 2^31 throws the generator has repeated: the counts are too even.
    big = list(csv.DictReader(io.StringIO(run("1E12", 4242, os.path.join(work, "1E12-4242")))))
    late = [r for r in big if int(r["throws"]) >= 2 * 10**9]
    check("1E12: p-value above 0.99 from 2·10^9 throws", late and all(float(r["p_value"]) > 0.99 for r in late))

    # Two studies in a run: numbered, each with its own points.
    done = subprocess.run([headless, "--ticks", "7", "--keys", "100{Enter}s1000{Enter}n", "--convergence", "-"],
                          check=True, timeout=60, capture_output=True, text=True)
    rows = list(csv.DictReader(io.StringIO(done.stdout)))
    check("two studies: 4 then 7 points", [r["study"] for r in rows] == ["1"] * 4 + ["2"] * 7)

    # Refused up front, in one line, with nothing written.
    target = os.path.join(work, "way.csv")
    os.symlink(target, os.path.join(work, "link.csv"))
    refusals = [
        (["--convergence", "-", "--counts", "-"], "standard output for both"),
        (["--convergence", target, "--counts", target], "one file for both"),
        (["--convergence", target, "--counts", os.path.join(work, ".", "way.csv")], "one file by two paths"),
        (["--convergence", os.path.join(work, "link.csv"), "--counts", target], "one file through a link"),
        (["--convergence", work], "a folder"),
        (["--convergence", os.path.join(work, "none", "x.csv")], "a missing folder"),
        (["--convergence", ""], "an empty name"),
        (["--convergence"], "no value"),
    ]
    for args, why in refusals:
        done = subprocess.run([headless, "--keys", "36{Enter}n", *args], timeout=60, capture_output=True, text=True)
        lines = done.stderr.splitlines()
        print(f"  {why}: {done.returncode} {done.stderr.strip()}")
        check(f"refused, {why}: status 2, one line naming the option, nothing written",
              done.returncode == 2 and len(lines) == 1 and "--convergence" in lines[0] and done.stdout == ""
              and not os.path.exists(target))

sys.exit(1 if failures else 0)
