#!/usr/bin/env python3
"""A terminal of graphics for dicestudy-term: a pseudo-terminal of 120 by 40
cells of 8 by 16 pixels that answers the program's queries as a sixel or a
kitty terminal would, types a script of keys, and draws the pictures the
program sends into a screen of pixels.

  faketerm.py sixel|kitty REFERENCE.png PROGRAM ARGS...

FAKETERM_DELAY=SECONDS makes the terminal answer that late.

The script: the study of 36 throws, five Ctrl+F11 (slower), another study
of 500 throws, then Ctrl+\\. At the end the screen must hold the
reference picture (the headless snapshot of the second study's chart)
scaled by a whole factor, every frame must be at most one picture no
larger than the whole one, and the pictures come at most about 30 a
second. Prints what it found; exits 1 on a fault.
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
import zlib

COLUMNS, ROWS, CELL_W, CELL_H = 120, 40, 8, 16


def png_pixels(path):
    data = subprocess.run(['convert', path, '-depth', '8', 'ppm:-'], check=True, capture_output=True).stdout
    header = data.split(b'\n', 3)
    width, height = map(int, header[1].split())
    body = header[3]
    return width, height, [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]


class Screen:
    def __init__(self):
        self.width, self.height = COLUMNS * CELL_W, ROWS * CELL_H
        self.clear()
        self.row = self.column = 0
        self.now = 0.0
        self.pictures = []  # (kind, bytes, top pixel row, height, time)
        self.kitty_data = None
        self.kitty_keys = None

    def clear(self):
        self.pixels = [None] * (self.width * self.height)

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = colour

    def sixel(self, body, size):
        match = re.match(r'[0-9;]*q', body)
        data = body[match.end():]
        left, top = self.column * CELL_W, self.row * CELL_H
        colours = {}
        colour = (0, 0, 0)
        x = y = 0
        height = 0
        at = 0
        while at < len(data):
            c = data[at]
            if c == '"':
                raster = re.match(r'"([0-9;]*)', data[at:])
                numbers = [int(n) for n in raster.group(1).split(';') if n]
                if len(numbers) == 4:
                    height = numbers[3]
                at += raster.end()
                continue
            if c == '#':
                sequence = re.match(r'#([0-9;]*)', data[at:])
                numbers = [int(n) for n in sequence.group(1).split(';') if n]
                if len(numbers) == 5:
                    colours[numbers[0]] = tuple(round(p * 255 / 100) for p in numbers[2:5])
                colour = colours.get(numbers[0], colour)
                at += sequence.end()
                continue
            count = 1
            if c == '!':
                repeat = re.match(r'!([0-9]+)', data[at:])
                count = int(repeat.group(1))
                at += repeat.end()
                c = data[at]
            if c == '$':
                x = 0
            elif c == '-':
                x = 0
                y += 6
            elif '?' <= c <= '~':
                bits = ord(c) - 63
                for _ in range(count):
                    for dy in range(6):
                        if bits & (1 << dy) and (height == 0 or y + dy < height):
                            self.put(left + x, top + y + dy, colour)
                    x += 1
            at += 1
        self.pictures.append(('sixel', size, top, height, self.now))

    def kitty(self, body, size):
        keys, _, payload = body.partition(';')
        fields = dict(item.split('=', 1) for item in keys.split(',') if '=' in item)
        if fields.get('a') in ('d', 'q'):
            return  # a deletion, or the program's own query
        if self.kitty_data is None:
            self.kitty_data, self.kitty_keys, self.kitty_size = '', fields, 0
        self.kitty_data += payload
        self.kitty_size += size
        if fields.get('m') == '1':
            return
        keys, self.kitty_data = self.kitty_keys, self.kitty_data
        raw = __import__('base64').b64decode(self.kitty_data)
        if keys.get('o') == 'z':
            raw = zlib.decompress(raw)
        width, height = int(keys['s']), int(keys['v'])
        left, top = self.column * CELL_W, self.row * CELL_H
        for y in range(height):
            for x in range(width):
                i = (y * width + x) * 3
                self.put(left + x, top + y, tuple(raw[i:i + 3]))
        self.pictures.append(('kitty', self.kitty_size, top, height, self.now))
        self.kitty_data = None

    def feed(self, text):
        at = 0
        while at < len(text):
            if text.startswith('\x1bP', at) or text.startswith('\x1b_', at):
                end = text.find('\x1b\\', at)
                if end < 0:
                    return text[at:]
                body = text[at + 2:end]
                size = end + 2 - at
                if text[at + 1] == 'P':
                    self.sixel(body, size)
                else:
                    self.kitty(body[1:], size)
                at = end + 2
                continue
            if text.startswith('\x1b[', at):
                match = re.match(r'\x1b\[([0-9;?]*)([ -/]*)([@-~])', text[at:])
                if not match:
                    return text[at:]
                params, final = match.group(1), match.group(3)
                if final == 'H':
                    numbers = [int(n) if n else 1 for n in (params.split(';') + ['1', '1'])[:2]]
                    self.row, self.column = numbers[0] - 1, numbers[1] - 1
                elif final == 'J' and params == '2':
                    self.clear()
                at += match.end()
                continue
            if text[at] == '\x1b' and at + 1 >= len(text):
                return text[at:]
            at += 1
        return ''


def main():
    kind, reference, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    # FAKETERM_DELAY: the answers come that many seconds late, after the
    # program has stopped waiting for them.
    delay = float(os.environ.get('FAKETERM_DELAY', '0'))
    answers = []
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', ROWS, COLUMNS, COLUMNS * CELL_W, ROWS * CELL_H))
    env = dict(os.environ, TERM='xterm-256color')
    env.pop('COLORTERM', None)
    child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL, env=env,
                             start_new_session=True)
    os.close(slave)
    screen = Screen()
    pending = ''
    # The keys, each when the time since the start has come.
    slower = '\x1b[23;5~'
    script = [(1.0, '36\r'), (2.0, slower * 5), (2.2, 's500\r')]
    start = time.time()
    deadline = start + 40
    finished = False
    study_end = None
    next_look = 0.0
    ref_width, ref_height, ref_pixels = png_pixels(reference)
    while time.time() < deadline and not finished:
        now = time.time() - start
        while script and script[0][0] <= now:
            os.write(master, script.pop(0)[1].encode())
        while answers and answers[0][0] <= now:
            os.write(master, answers.pop(0)[1])
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                data = os.read(master, 1 << 20)
            except OSError:
                break
            text = data.decode('utf-8', 'replace')
            # The kitty query is answered only when it is asked, before the
            # device attributes sent after it, as a terminal answers in order.
            for query in re.findall(r'\x1b_Gi=31,[^\x1b]*\x1b\\|\x1b\[c', text):
                if query == '\x1b[c':
                    answer = b'\x1b[?63;1;4;22c' if kind == 'sixel' else b'\x1b[?62;22c'
                else:
                    answer = b'\x1b_Gi=31;OK\x1b\\' if kind == 'kitty' else b''
                answers.append((now + delay, answer))
            screen.now = now
            pending = screen.feed(pending + text)
        # The second study's chart has come when the screen holds the
        # reference; then leave. Looked for twice a second at most.
        if script or now < next_look:
            continue
        next_look = now + 0.5
        if find(screen, ref_width, ref_height, ref_pixels, kind) is not None:
            study_end = now
            os.write(master, b'\x1c')
            finished = True
    try:
        status = child.wait(timeout=10)
    except subprocess.TimeoutExpired:
        child.kill()
        status = 'hung'
    os.close(master)
    faults = []
    if os.environ.get('FAKETERM_DUMP'):
        with open(os.environ['FAKETERM_DUMP'], 'wb') as f:
            f.write(b'P6 %d %d 255\n' % (screen.width, screen.height))
            f.write(bytes(v for p in screen.pixels for v in (p or (255, 0, 0))))
    if study_end is None:
        faults.append('the screen never held the reference picture')
    if status != 0:
        faults.append(f'exit status {status} after Ctrl+\\')
    pictures = screen.pictures
    if len(pictures) < 3:
        faults.append(f'only {len(pictures)} pictures sent')
    else:
        # A frame's bytes are bounded: no picture, whole or band, above twice
        # the largest whole one.
        whole = max(p[1] for p in pictures if p[3] == pictures[0][3])
        largest = max(p[1] for p in pictures)
        if largest > 2 * whole:
            faults.append(f'a picture of {largest} bytes, more than twice the largest whole one of {whole}')
        bands = [p for p in pictures if p[3] < pictures[0][3]]
        if kind == 'sixel' and not bands:
            faults.append('every sixel picture was the whole one, none a band')
        # At most one picture a frame of 30 Hz: in no second more than 31.
        times = [p[4] for p in pictures]
        rate = max(sum(1 for t in times if first <= t < first + 1) for first in times)
        if rate > 31:
            faults.append(f'{rate} pictures in one second')
    if faults:
        print(f'{kind}: ' + '; '.join(faults))
        return 1
    average = sum(p[1] for p in pictures) / len(pictures)
    precision = 'to the precision of sixel colours' if kind == 'sixel' else 'exact'
    late = f', the answers {delay:g} s late' if delay else ''
    print(f'{kind}{late}: the reference picture on the screen, {precision}; {len(pictures)} pictures '
          f'({len(bands)} of them bands), {whole} bytes whole at most, {largest} the largest, {average:.0f} on average, '
          f'{rate} in a second at most; Ctrl+\\ status 0')
    return 0


def find(screen, width, height, pixels, kind):
    step = 2 if kind == 'sixel' else 0
    for factor in (3, 2, 1):
        sw, sh = width * factor, height * factor
        for top in range(0, screen.height - sh + 1, CELL_H):
            for left in range(0, screen.width - sw + 1, CELL_W):
                ok = True
                for y in range(0, sh):
                    base = (top + y) * screen.width + left
                    source = (y // factor) * width
                    for x in range(0, sw):
                        got = screen.pixels[base + x]
                        want = pixels[source + x // factor]
                        if got is None or max(abs(got[i] - want[i]) for i in range(3)) > step:
                            ok = False
                            break
                    if not ok:
                        break
                if ok:
                    return (left, top, factor)
    return None


if __name__ == '__main__':
    sys.exit(main())
