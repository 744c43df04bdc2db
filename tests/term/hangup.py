#!/usr/bin/env python3
"""A terminal that goes away under the program: a pseudo-terminal of 80 by
25 that is the program's controlling terminal, its input and its output,
closed once the program shows the title (or, with `study`, once a slowed
study is drawing), as when a terminal window is closed.

  hangup.py ignore|default prompt|study STDERR-FILE PROGRAM ARGS...

With `ignore` the program starts with SIGHUP ignored (as under nohup),
so the hang-up sends it nothing. Prints the program's exit status (or
"hung" if it did not end within the bound, or "no title").
"""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import time

hup, moment, errors, command = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
master, slave = pty.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))


def session():
    # A session of its own whose controlling terminal this is: its closing
    # hangs the terminal up and sends SIGHUP to the program.
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGQUIT, signal.SIGTSTP):
        signal.signal(number, signal.SIG_DFL)
    signal.signal(signal.SIGHUP, signal.SIG_IGN if hup == 'ignore' else signal.SIG_DFL)


child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=open(errors, 'w'), preexec_fn=session)
os.close(slave)
seen = b''


def wait_for(text, seconds):
    """Reads what the program draws until `text` shows (spaces and cursor
    moves left out: 40-column text has a space after each character, and a
    screen drawn by its changed cells goes word by word)."""
    global seen
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if not ready:
            continue
        try:
            seen += os.read(master, 1 << 16)
        except OSError:
            return False
        if text in re.sub(rb'\x1b\[[0-9;]*H| ', b'', seen):
            return True
    return False


if not wait_for(b'Quantilanci?', 30):
    print('no title')
    child.kill()
    sys.exit(1)
if moment == 'study':
    # Slowed five steps, so that the study is still drawing when the
    # terminal goes.
    os.write(master, b'\x1b[23;5~' * 5 + b'500\r')
    seen = b''
    if not wait_for(b'Distribuzione', 30):
        print('no chart')
        child.kill()
        sys.exit(1)
os.close(master)
try:
    code = child.wait(timeout=30)
    print(code if code >= 0 else 128 - code)
except subprocess.TimeoutExpired:
    child.kill()
    print('hung')
