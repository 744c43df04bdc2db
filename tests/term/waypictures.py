#!/usr/bin/env python3
"""The table of a study's way over a chart drawn as a picture: a pseudo-
terminal of COLUMNS by ROWS cells of 8 by 16 pixels that answers as a sixel
or a kitty terminal (tests/term/faketerm.py) and keeps both its text and its
pictures, each picture on its own (text written over a picture leaves it,
as a kitty terminal does; only ESC [ 2 J, or for kitty a deletion, takes
it away).

  waypictures.py sixel|kitty below|cover COLUMNS ROWS REFERENCE.png OUT PROGRAM ARGS...

A study of 1E12 throws; at its again prompt the screen must hold REFERENCE
(the headless snapshot of the chart) scaled by a whole factor. Then v: the
table's title comes, with the picture still above the table (below) or no
picture at all (cover); OUT.1 and OUT.2 get the text of the screen (for
cover the first page, then the last after End). While the table shows no
picture is drawn on its rows, nor a pixel of one left there. Then v again:
the pictures exactly as before the table (the prompt among them); n ends the
program with status 0. Every wait is bounded. Prints what it found; exits 1
on a fault.
"""
import base64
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faketerm  # noqa: E402

CELL_W, CELL_H = faketerm.CELL_W, faketerm.CELL_H
TITLE = re.compile(r"^The study's way: ")


class Fault(Exception):
    pass


class Screen(faketerm.Screen):
    """faketerm's screen of sixel pixels, with kitty images kept apart by id
    (so that only their deletion removes them) and the text of each cell."""

    def __init__(self, columns, rows):
        self.columns, self.rows = columns, rows
        super().__init__()
        self.width, self.height = columns * CELL_W, rows * CELL_H
        self.clear()
        self.images = {}  # kitty id: (left, top, width, height, rgb bytes)
        # Every picture drawn: its first cell row, the row after its last,
        # and the row of the table's title then on the screen (or None).
        self.placed = []

    def clear(self):
        super().clear()
        self.text = [[' '] * self.columns for _ in range(self.rows)]

    def kitty(self, body, size):
        keys, _, payload = body.partition(';')
        fields = dict(item.split('=', 1) for item in keys.split(',') if '=' in item)
        if fields.get('a') == 'q':
            return
        if fields.get('a') == 'd':
            if fields.get('d', 'a') in ('I', 'i'):
                self.images.pop(int(fields['i']), None)
            elif fields.get('d', 'a') in ('A', 'a'):
                self.images.clear()
            return
        if self.kitty_data is None:
            self.kitty_data, self.kitty_keys = '', fields
        self.kitty_data += payload
        if fields.get('m') == '1':
            return
        keys = self.kitty_keys
        raw = base64.b64decode(self.kitty_data)
        self.kitty_data = None
        if keys.get('o') == 'z':
            raw = zlib.decompress(raw)
        width, height = int(keys['s']), int(keys['v'])
        top = self.row * CELL_H
        self.images[int(keys.get('i', '0'))] = (self.column * CELL_W, top, width, height, raw)
        self.place(self.row, (top + height + CELL_H - 1) // CELL_H)

    def sixel(self, body, size):
        before = len(self.pictures)
        super().sixel(body, size)
        for _, _, top, height, _ in self.pictures[before:]:
            self.place(top // CELL_H, (top + height + CELL_H - 1) // CELL_H)

    def place(self, first, end):
        title = next((i for i, line in enumerate(self.lines()) if TITLE.search(line)), None)
        self.placed.append((first, end, title))

    def composite(self):
        """Every pixel a picture has put on the screen, or None."""
        pixels = list(self.pixels)
        for left, top, width, height, raw in self.images.values():
            for y in range(height):
                for x in range(width):
                    if 0 <= left + x < self.width and 0 <= top + y < self.height:
                        i = (y * width + x) * 3
                        pixels[(top + y) * self.width + left + x] = tuple(raw[i:i + 3])
        return pixels

    def lines(self):
        return [''.join(row) for row in self.text]

    def feed(self, text):
        at = 0
        while at < len(text):
            c = text[at]
            if text.startswith('\x1bP', at) or text.startswith('\x1b_', at):
                end = text.find('\x1b\\', at)
                if end < 0:
                    return text[at:]
                body = text[at + 2:end]
                if text[at + 1] == 'P':
                    self.sixel(body, end + 2 - at)
                else:
                    self.kitty(body[1:], end + 2 - at)
                at = end + 2
            elif c == '\x1b':
                if at + 1 >= len(text):
                    return text[at:]
                if text[at + 1] == '[':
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
                elif text[at + 1] == '#':
                    at += 3
                elif text[at + 1] == ']':
                    end = min((i for i in (text.find('\x07', at), text.find('\x1b\\', at)) if i >= 0), default=-1)
                    if end < 0:
                        return text[at:]
                    at = end + (1 if text[end] == '\x07' else 2)
                else:
                    at += 2
            elif c == '\r':
                self.column = 0
                at += 1
            elif c == '\n':
                self.row = min(self.rows - 1, self.row + 1)
                at += 1
            elif c >= ' ':
                if 0 <= self.row < self.rows and 0 <= self.column < self.columns:
                    self.text[self.row][self.column] = c
                # No autowrap: the program turns it off.
                self.column = min(self.columns - 1, self.column + 1)
                at += 1
            else:
                at += 1
        return ''


class Terminal:
    def __init__(self, kind, columns, rows, command):
        self.kind = kind
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', rows, columns, columns * CELL_W, rows * CELL_H))
        env = dict(os.environ, TERM='xterm-256color')
        env.pop('COLORTERM', None)
        self.child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL, env=env,
                                      start_new_session=True)
        os.close(slave)
        self.master = master
        self.screen = Screen(columns, rows)
        self.pending = ''

    def pump(self, seconds):
        ready, _, _ = select.select([self.master], [], [], seconds)
        if not ready:
            return
        try:
            data = os.read(self.master, 1 << 20)
        except OSError:
            return
        text = data.decode('utf-8', 'replace')
        for query in re.findall(r'\x1b_Gi=31,[^\x1b]*\x1b\\|\x1b\[c', text):
            if query == '\x1b[c':
                os.write(self.master, b'\x1b[?63;1;4;22c' if self.kind == 'sixel' else b'\x1b[?62;22c')
            elif self.kind == 'kitty':
                os.write(self.master, b'\x1b_Gi=31;OK\x1b\\')
        self.pending = self.screen.feed(self.pending + text)

    def wait(self, what, condition, seconds):
        """Until condition() holds, reading what the program sends; the
        condition is looked at again whenever the program has been quiet
        for a moment, so that it sees whole frames."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            ready, _, _ = select.select([self.master], [], [], 0.1)
            if ready:
                self.pump(0)
                continue
            result = condition()
            if result:
                return result
        raise Fault(f'{what}, not in {seconds} s; the screen:\n' +
                    '\n'.join(line.rstrip() for line in self.screen.lines() if line.strip()))

    def send(self, keys):
        os.write(self.master, keys.encode())

    def text_has(self, *patterns):
        lines = self.screen.lines()
        return all(any(p.search(line) for line in lines) for p in patterns)

    def title_row(self):
        return next((i for i, line in enumerate(self.screen.lines()) if TITLE.search(line)), None)


def main():
    kind, layout, columns, rows, reference, out = sys.argv[1:7]
    command = sys.argv[7:]
    columns, rows = int(columns), int(rows)
    ref_width, ref_height, ref_pixels = faketerm.png_pixels(reference)
    term = Terminal(kind, columns, rows, command)
    screen = term.screen

    def chart():
        """Where the reference picture is, as (left, top, factor), or None."""
        view = faketerm.Screen.__new__(faketerm.Screen)
        view.width, view.height, view.pixels = screen.width, screen.height, screen.composite()
        return faketerm.find(view, ref_width, ref_height, ref_pixels, kind)

    said = []
    try:
        term.wait('no title screen', lambda: term.text_has(re.compile(r'Quanti lanci\?')), 20)
        term.send('1E12\r')
        # The prompt and the counter are in the picture.
        place = term.wait('the chart at the again prompt is not the reference picture', chart, 60)
        before = screen.composite()
        said.append(f'the chart at the prompt is the reference by {place[2]} at {place[:2]}')

        term.send('v')
        if layout == 'below':
            def table_below():
                title = term.title_row()
                if title is None or not term.text_has(re.compile(r'^v, Esc or q: hide the table *$')):
                    return None
                at = chart()
                if at is None or at[1] + ref_height * at[2] > title * CELL_H:
                    return None
                return title, at
            title, above = term.wait('no table under the whole reference picture', table_below, 20)
            said.append(f'v: the table from row {title + 1}, the picture by {above[2]} above it at {above[:2]}')
            pages = [screen.lines()]
        else:
            def table_cover():
                title = term.title_row()
                if title is None or not term.text_has(re.compile(r'^Rows 1-')):
                    return None
                return (title,) if all(p is None for p in screen.composite()) else None
            (title,) = term.wait('no table in place of the chart, or a picture with it', table_cover, 20)
            first_page = screen.lines()
            term.send('\x1b[F')  # End
            term.wait('End did not scroll the table to its end',
                      lambda: term.text_has(re.compile(r'^Rows [0-9]+-([0-9]+) of \1 ')), 20)
            pages = [first_page, screen.lines()]
            said.append('v: the table in place of the chart, no picture; End scrolls it')
        for number, page in enumerate(pages, 1):
            with open(f'{out}.{number}', 'w', encoding='utf-8') as f:
                f.write('\n'.join(line.rstrip() for line in page) + '\n')
        # No picture on the table's rows, drawn or left.
        pixels = screen.composite()
        left_on = [row for row in range(title, rows)
                   if any(pixels[y * screen.width + x] is not None
                          for y in range(row * CELL_H, (row + 1) * CELL_H) for x in range(screen.width))]
        if left_on:
            raise Fault(f'picture pixels on the table\'s rows {left_on[0] + 1}-{left_on[-1] + 1}')

        term.send('v')
        def back():
            return term.title_row() is None and screen.composite() == before
        term.wait('v again: the table stayed, or the pictures are not as before it', back, 20)
        over = [p for p in screen.placed if p[2] is not None and p[1] > p[2]]
        if over:
            raise Fault(f'a picture drawn on the table\'s rows (from {over[0][2] + 1}): '
                        f'cell rows {over[0][0] + 1}-{over[0][1]}')
        said.append('v again: every picture pixel as before the table')
        term.send('n')
        status = term.child.wait(timeout=20)
        if status != 0:
            raise Fault(f'status {status} after n')
    except (Fault, subprocess.TimeoutExpired) as fault:
        term.child.kill()
        print(f'{kind} {columns} by {rows}: ' + '; '.join(said + [str(fault)]))
        return 1
    print(f'{kind} {columns} by {rows}: ' + '; '.join(said) + '; n: status 0')
    return 0


if __name__ == '__main__':
    sys.exit(main())
