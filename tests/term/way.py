#!/usr/bin/env python3
"""Reads the table of a study's way from what tmux copies of dicestudy-term's
pane (`capture-pane -p`), against the rows of dicestudy-headless --convergence.

  way.py CSV STUDY CAPTURE...   the points of study STUDY (from 1) of the CSV
                                against the rows in the captures (each row of
                                points once, in order; captures of the pages
                                of a table scrolled overlap) and the table's
                                title
Prints one line saying what it found; exits 1 on a difference.
"""
import csv
import re
import sys

ROW = re.compile(r'^ *([0-9]+) +(\S+) +(\S+) +([0-9]+) +(\S+) *$')
TITLE = re.compile(r"^The study's way: ([0-9]+) throws from tick ([0-9]+), ([0-9]+) points? *$")


def main():
    path, study, captures = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(path, newline='', encoding='utf-8') as f:
        want = [r for r in csv.DictReader(f) if r['study'] == study]
    if not want:
        print(f'no rows of study {study} in {path}')
        return 1
    want_rows = [(r['throws'], r['chi_square'], r['p_value'], r['largest_deviation_sum'], r['largest_deviation'])
                 for r in want]
    got = []
    titles = set()
    for capture in captures:
        with open(capture, encoding='utf-8') as f:
            for line in f.read().split('\n'):
                title = TITLE.match(line)
                if title:
                    titles.add(title.groups())
                row = ROW.match(line)
                # A page scrolled down repeats the rows the one before ended with.
                if row and row.groups() not in got:
                    got.append(row.groups())
    end = want[-1]
    want_title = (end['throws'], end['seed_ticks'], str(len(want)))
    if titles != {want_title}:
        print(f'the title says {sorted(titles)}, not {want_title}')
        return 1
    if got != want_rows:
        for i in range(max(len(got), len(want_rows))):
            g = got[i] if i < len(got) else None
            w = want_rows[i] if i < len(want_rows) else None
            if g != w:
                print(f'row {i + 1} of {len(want_rows)}: the pane has {g}, the CSV {w}')
                return 1
    print(f"{len(got)} rows as --convergence gives them, {end['throws']} throws from tick {end['seed_ticks']}: "
          f'last {" ".join(got[-1])}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
