#!/usr/bin/env python3
"""A shell with job control, as small as the terminal test needs: runs a
program in the foreground of the terminal it was started in, as a job of
its own process group, and answers its stops as bash does.

  jobshell.py NAME PROGRAM ARGS...

In $WORK it keeps NAME.before and NAME.after (`stty -g` before the program
and after it), NAME.status (its exit status, last). When the job stops it
writes NAME.stopped-N (N counting from 1) holding `stty -g` as the program
left the terminal, then puts back its own modes as bash does, takes the
terminal and says so on it. SIGUSR1 is `fg`: the terminal goes back to the
job, which gets SIGCONT. After the program's end it sleeps, so the pane stays open.
"""
import os
import signal
import subprocess
import sys
import termios
import time

name, command = sys.argv[1], sys.argv[2:]
work = os.environ['WORK']
tty = sys.stdin.fileno()


def keep(suffix, text):
    # Whole or not at all, so the test never reads half a file.
    path = os.path.join(work, name + suffix)
    with open(path + '.part', 'w') as part:
        part.write(text)
    os.rename(path + '.part', path)


def stty():
    return subprocess.run(['stty', '-g'], stdin=tty, capture_output=True, text=True).stdout


# A shell gives the terminal to a job and takes it back, from the background
# too; `fg` comes as a signal, waited for below.
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
keep('.before', stty())
modes = termios.tcgetattr(tty)


def job():
    os.setpgid(0, 0)
    os.tcsetpgrp(tty, os.getpgrp())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGUSR1})


child = subprocess.Popen(command, preexec_fn=job)
try:
    os.setpgid(child.pid, child.pid)
except OSError:
    pass  # the child did it first, or has gone
stops = 0
while True:
    _, status = os.waitpid(child.pid, os.WUNTRACED)
    if not os.WIFSTOPPED(status):
        break
    stops += 1
    left = stty()
    os.tcsetpgrp(tty, os.getpgrp())
    termios.tcsetattr(tty, termios.TCSADRAIN, modes)
    keep(f'.stopped-{stops}', left)
    # As bash says it, on whatever screen the program left showing.
    os.write(tty, b'\r\n[1]+  Stopped\r\n$ ')
    signal.sigwait({signal.SIGUSR1})
    os.write(tty, b'fg\r\n')
    os.tcsetpgrp(tty, child.pid)
    os.killpg(child.pid, signal.SIGCONT)
os.tcsetpgrp(tty, os.getpgrp())
code = os.waitstatus_to_exitcode(status)
keep('.after', stty())
keep('.status', str(code if code >= 0 else 128 - code) + '\n')
time.sleep(600)
