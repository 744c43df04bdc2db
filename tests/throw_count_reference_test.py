#!/usr/bin/env python3
"""The counting oracle's program, which the web page's test trusts for the
counts of a study it breaks, against the headless program's finished
studies, and its refusals of what is no seed or count.
Usage: throw_count_reference_test.py REFERENCE HEADLESS"""
import json
import subprocess
import sys
import tempfile

reference, headless = sys.argv[1:3]
failures = 0


def check(ok, what):
    global failures
    print(("ok: " if ok else "FAIL: ") + what)
    failures += 0 if ok else 1


for ticks, throws in [(0, 1), (7, 17), (7, 100000), (1234567, 64 * 15 + 3)]:
    with tempfile.TemporaryDirectory() as snapshots:
        subprocess.run([headless, "--ticks", str(ticks), "--keys", f"{throws}{{Enter}}n", "--snapshots", snapshots],
                       check=True, stdout=subprocess.DEVNULL, timeout=120)
        with open(f"{snapshots}/end.json", encoding="utf-8") as end:
            study = json.load(end)["study"]
    run = subprocess.run([reference, study["seed"], str(throws)], capture_output=True, text=True, timeout=60)
    counted = json.loads(run.stdout)["counts"] if run.returncode == 0 else None
    check(counted == list(study["counts"].values()),
          f"tick {ticks}, {throws} throws from seed {study['seed']}: {counted} against the study's")

for args in [[], ["3EC4DA5C"], ["3EC4DA5CX", "10"], ["100000000", "10"], ["3EC4DA5C", "-1"], ["3EC4DA5C", "1e3"]]:
    run = subprocess.run([reference, *args], capture_output=True, text=True, timeout=60)
    check(run.returncode == 2 and run.stdout == "" and "usage:" in run.stderr, f"refuses {args}")

sys.exit(1 if failures else 0)
