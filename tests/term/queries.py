#!/usr/bin/env python3
"""What dicestudy-term asks of terminals that answer as plain terminals do:
a pseudo-terminal that gives the device attributes' answer of the terminal
named (and kitty's answer to the kitty query, for kitty), waits for the
title screen, leaves with Ctrl+\\ and reads every byte the program sent.

  queries.py TABLE PROGRAM ARGS...

TABLE has one case a line: name | TERM | device attributes' answer |
kitty (yes: answer the kitty query) | the kitty query sent (yes or no).
The kitty query is a string some terminals print (the Linux console) or take
as a title (tmux, screen): it must come only after an answer that says the
terminal reads such strings, and never otherwise. Prints a line a case;
exits 1 on a fault.
"""
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import termios
import time

KITTY_QUERY = b'\x1b_Gi=31,'
DEVICE_QUERY = b'\x1b[c'
# The terminal draws only the cells that changed: where a frame of the blank
# screen went first, the question comes word by word, the cursor moved over
# the space between.
TITLE_QUESTION = re.compile(rb'Quanti(?:\x1b\[[0-9;?]*[A-Za-z]| )+lanci\?')


def run(term, answer, kitty, command):
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
    env = {k: v for k, v in os.environ.items()
           if k not in ('TMUX', 'STY', 'COLORTERM', 'XTERM_VERSION', 'VTE_VERSION', 'KITTY_WINDOW_ID')}
    env['TERM'] = term
    child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL, env=env,
                             start_new_session=True)
    os.close(slave)
    sent = b''
    answered = 0
    deadline = time.time() + 20
    left = False
    while time.time() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if not ready:
            continue
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        sent += data
        # Each query answered once, in the order it came.
        while True:
            kitty_at = sent.find(KITTY_QUERY, answered) if kitty else -1
            device_at = sent.find(DEVICE_QUERY, answered)
            if device_at < 0:
                break
            if 0 <= kitty_at < device_at:
                os.write(master, b'\x1b_Gi=31;OK\x1b\\')
            os.write(master, answer.encode())
            answered = device_at + len(DEVICE_QUERY)
        if not left and TITLE_QUESTION.search(sent):
            os.write(master, b'\x1c')
            left = True
    try:
        status = child.wait(timeout=10)
    except subprocess.TimeoutExpired:
        child.kill()
        status = 'hung'
    os.close(master)
    return sent, status, left


def main():
    table, command = sys.argv[1], sys.argv[2:]
    faults = 0
    with open(table) as f:
        cases = [line.split('|') for line in f.read().splitlines() if line.strip()]
    for name, term, answer, kitty, want in cases:
        answer = answer.encode().decode('unicode_escape')
        sent, status, shown = run(term, answer, kitty == 'yes', command)
        at = sent.find(KITTY_QUERY)
        first_device = sent.find(DEVICE_QUERY)
        problems = []
        if not shown:
            problems.append('the title screen never came')
        if status != 0:
            problems.append(f'status {status} after Ctrl+\\')
        if want == 'no' and at >= 0:
            problems.append('the kitty query was sent')
        if want == 'yes' and at < 0:
            problems.append('the kitty query was not sent')
        if at >= 0 and (first_device < 0 or at < first_device):
            problems.append('the kitty query went before the device attributes were answered')
        said = 'the kitty query after the answer' if at >= 0 else 'no kitty query'
        if problems:
            print(f'FAIL: {name}: ' + '; '.join(problems))
            faults += 1
        else:
            print(f'PASS: {name} (TERM={term}, answering {answer!r}): {said}, status 0')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
