#!/usr/bin/env python3
"""The headless runner blocked on a file that keeps it waiting, ended by
its first SIGINT, SIGTERM or SIGHUP: it must exit (not die) with the
signal's status within the bound, say nothing, and leave whole snapshot
sets with the end snapshot where it can be written.

  headless_blocked.py HEADLESS

The cases, each with each signal:
  - a --counts FIFO that nobody opens (the counts file's open waits);
  - --counts - into a pipe that nobody reads, once it is full (the write
    waits), as when standard output is piped into `sleep 30`;
  - a --keys-file FIFO whose writer stays open once the script is read;
  - --keys-file - from a pipe whose writer stays open.
Prints PASS or FAIL per case; exits 1 on any failure.
"""
import fcntl
import os
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time

HEADLESS = sys.argv[1]
SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]
# Each study's rows go out at its end, and every study ends at once: many
# studies fill a pipe, then the keys typed and erased keep the run going.
STUDIES = '36{Enter}s' * 300
LONG = '36{Enter}s' + '1{Backspace}' * 2000 + '36{Enter}n'
BOUND = 60


def wait_until(condition, seconds):
    """Polls for an event; true once it has come, false at the bound."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.01)
    return False


def handlers_in_place(pid, numbers):
    """The signals the process catches, from /proc: its handlers are set."""
    try:
        with open(f'/proc/{pid}/status') as status:
            for line in status:
                if line.startswith('SigCgt:'):
                    caught = int(line.split()[1], 16)
                    return all(caught & (1 << (n - 1)) for n in numbers)
    except OSError:
        pass
    return False


def queued(fd):
    """The bytes waiting in a pipe."""
    return int.from_bytes(fcntl.ioctl(fd, termios.FIONREAD, b'\0\0\0\0'), sys.byteorder)


# x86-64 system call numbers: write, poll, ppoll.
WRITE_OR_POLL = {1, 7, 271}


def waiting_in(pid, calls):
    """Whether the main thread sleeps in one of these system calls."""
    try:
        with open(f'/proc/{pid}/task/{pid}/syscall') as current:
            fields = current.read().split()
        with open(f'/proc/{pid}/task/{pid}/stat') as stat:
            state = stat.read().rsplit(')', 1)[1].split()[0]
    except OSError:
        return False
    return state == 'S' and bool(fields) and fields[0].isdigit() and int(fields[0]) in calls


def writable(fd):
    poller = select.poll()
    poller.register(fd, select.POLLOUT)
    return bool(poller.poll(0))


def defaults():
    for number in range(1, signal.NSIG):
        try:
            signal.signal(number, signal.SIG_DFL)
        except (OSError, ValueError):
            pass


def run_case(work, kind, number):
    faults = []
    shots = os.path.join(work, 'shots')
    args = [HEADLESS, '--ticks', '0', '--snapshots', shots]
    stdin = subprocess.DEVNULL
    stdout = subprocess.DEVNULL
    held = []  # descriptors the test keeps open, closed after the run
    ready = None  # the event after which the signal is sent
    if kind == 'counts-fifo':
        fifo = os.path.join(work, 'counts.fifo')
        os.mkfifo(fifo)
        args += ['--keys', LONG, '--counts', fifo]
    elif kind == 'stdout-full':
        reader, writer = os.pipe()
        # A second write end, never written to, tells when the pipe is
        # full: no room for another page, so the next study's rows wait.
        probe = os.dup(writer)
        held += [reader, probe]
        stdout = writer
        # The end snapshot only: the pipe fills in a moment.
        args += ['--keys', STUDIES + LONG, '--counts', '-', '--snapshot-at', 'end']
        # Once full, the next study's rows keep the program's thread
        # waiting in a write or a poll: a signal before that would end the
        # run between two studies, with nothing left to write.
        ready = lambda: not writable(probe) and waiting_in(child.pid, WRITE_OR_POLL)
    elif kind == 'keys-fifo':
        fifo = os.path.join(work, 'keys.fifo')
        os.mkfifo(fifo)
        # Read and write: the writer stays open, and no open waits here.
        end = os.open(fifo, os.O_RDWR)
        held.append(end)
        os.write(end, LONG.encode())
        args += ['--keys-file', fifo]
        ready = lambda: queued(end) == 0
    else:  # keys-stdin
        reader, writer = os.pipe()
        held.append(writer)
        stdin = reader
        os.write(writer, LONG.encode())
        args += ['--keys-file', '-']
        ready = lambda: queued(writer) == 0
    err = open(os.path.join(work, 'err'), 'w+')
    child = subprocess.Popen(args, stdin=stdin, stdout=stdout, stderr=err, preexec_fn=defaults)
    for fd in (stdin, stdout):
        if isinstance(fd, int) and fd >= 0:
            os.close(fd)
    if ready is None:
        # The snapshot folder is made just before the counts file is
        # opened: from then on the run cannot get past the FIFO's open.
        ready = lambda: handlers_in_place(child.pid, SIGNALS) and os.path.isdir(shots)
    if not wait_until(ready, BOUND):
        faults.append('the run never came to the wait')
    child.send_signal(number)
    try:
        status = child.wait(timeout=BOUND)
    except subprocess.TimeoutExpired:
        faults.append(f'still running {BOUND} s after the signal')
        child.kill()
        status = child.wait()
    want = 128 + number
    if status < 0:
        faults.append(f'killed by {signal.Signals(-status).name} instead of exiting with status {want}')
    elif status != want:
        faults.append(f'exit status {status}, not {want}')
    err.seek(0)
    said = err.read()
    if said:
        faults.append(f'standard error: {said[:200]!r}')
    if kind in ('counts-fifo', 'stdout-full'):
        if not os.path.isfile(os.path.join(shots, 'end.json')):
            faults.append('no end snapshot')
        left = [name for name in os.listdir(shots) if name.startswith('.')] if os.path.isdir(shots) else []
        if left:
            faults.append(f'temporary files left: {left[:3]}')
    elif os.path.exists(shots):
        faults.append('a snapshot folder made while the keys were still coming')
    if kind == 'stdout-full':
        # What went out is whole studies: the header and eleven whole rows each.
        fcntl.fcntl(held[0], fcntl.F_SETFL, os.O_NONBLOCK)
        text = b''
        while True:
            try:
                piece = os.read(held[0], 1 << 16)
            except BlockingIOError:
                break
            if not piece:
                break
            text += piece
        lines = text.split(b'\n')
        if lines[-1] != b'' or (len(lines) - 2) % 11 != 0 or len(lines) < 13:
            faults.append(f'the counts are not whole studies: {len(lines) - 1} lines, the last {lines[-1][:40]!r}')
    for fd in held:
        try:
            os.close(fd)
        except OSError:
            pass
    return faults


def main():
    failures = 0
    names = {
        'counts-fifo': 'a --counts FIFO nobody opens',
        'stdout-full': '--counts - into a full pipe nobody reads',
        'keys-fifo': 'a --keys-file FIFO whose writer stays open',
        'keys-stdin': '--keys-file - from a pipe whose writer stays open',
    }
    for kind, name in names.items():
        for number in SIGNALS:
            with tempfile.TemporaryDirectory() as work:
                faults = run_case(work, kind, number)
            label = f'{name}: the first {signal.Signals(number).name} ends the run with status {128 + number}'
            if faults:
                failures += 1
                print(f'FAIL {label}: ' + '; '.join(faults))
            else:
                print(f'PASS {label}')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
