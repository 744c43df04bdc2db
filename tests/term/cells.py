#!/usr/bin/env python3
"""Reads what tmux (`capture-pane -p -e -N`) and xterm (screenshots, its print
of the screen) show of dicestudy-term.

  cells.py screen CAPTURE TXT ATTR [JSON [ROWS]]
                                     the cells against a headless text snapshot
                                     (and the border beside it, from its .json;
                                     the first ROWS rows in a shorter pane)
  cells.py bars CAPTURE PNG          each bar's height in cells against the
                                     headless chart's, within one cell
  cells.py picture SHOT PNG          a screenshot holds the headless picture
                                     scaled by a whole factor, pixel for pixel
  cells.py printed PRINT ROWS        xterm's last print of its screen, as text
                                     ("#6 " before a double-width row)
  cells.py clean SHOT PRINT COLUMNS ROWS [FIRST]
                                     every blank or block cell of an xterm
                                     screenshot is one colour (of its rows
                                     from FIRST, counted from 1, on)
Prints one line saying what it found; exits 1 on a difference.
"""
import json
import re
import subprocess
import sys

# The 16 PC colours as 24-bit colour and as ANSI colour numbers.
PC = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
      (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
      (255, 85, 255), (255, 255, 85), (255, 255, 255)]
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
SGR = re.compile(r'\x1b\[([0-9;:]*)m')


def parse(path, columns=80, rows=25):
    """The pane as rows of [character, foreground, background] (PC colours)."""
    grid = []
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    fg, bg = 7, 0
    for line in lines[:rows]:
        row = []
        at = 0
        while at < len(line):
            match = SGR.match(line, at)
            if match:
                numbers = [int(n) if n else 0 for n in re.split('[;:]', match.group(1))]
                i = 0
                while i < len(numbers):
                    n = numbers[i]
                    if n == 0:
                        fg, bg = 7, 0
                    elif n in (38, 48) and i + 4 < len(numbers) + 0 and numbers[i + 1] == 2:
                        colour = PC.index(tuple(numbers[i + 2:i + 5])) if tuple(numbers[i + 2:i + 5]) in PC else -1
                        if n == 38:
                            fg = colour
                        else:
                            bg = colour
                        i += 4
                    elif 30 <= n <= 37:
                        fg = ANSI_TO_PC[n - 30]
                    elif 90 <= n <= 97:
                        fg = ANSI_TO_PC[n - 90] + 8
                    elif 40 <= n <= 47:
                        bg = ANSI_TO_PC[n - 40]
                    elif 100 <= n <= 107:
                        bg = ANSI_TO_PC[n - 100] + 8
                    elif n == 39:
                        fg = 7
                    elif n == 49:
                        bg = 0
                    i += 1
                at = match.end()
                continue
            row.append([line[at], fg, bg])
            at += 1
        while len(row) < columns:
            row.append([' ', fg, bg])
        grid.append(row)
    while len(grid) < rows:
        grid.append([[' ', 7, 0]] * columns)
    return grid


def screen(capture, txt, attr, snapshot=None, rows=25, columns=80):
    """The screen's cells one terminal column a character, centred in the
    pane; with the snapshot's .json, the columns either side are blanks in
    its border colour. A pane of fewer rows holds the screen's first ones."""
    rows = int(rows)
    grid = parse(capture, columns)
    with open(txt, encoding='utf-8') as f:
        text = f.read().split('\n')[:25]
    with open(attr) as f:
        attrs = f.read().split('\n')[:25]
    width = len(attrs[0]) // 2
    left = (columns - width) // 2
    border = None
    if snapshot:
        with open(snapshot) as f:
            border = json.load(f)['border'] & 15
    faults = []
    for y in range(min(rows, 25)):
        for x in range(width):
            want_char = text[y][x]
            want = int(attrs[y][2 * x:2 * x + 2], 16)
            char, fg, bg = grid[y][left + x]
            got = (bg << 4) | fg
            if char != want_char or got != want:
                faults.append(f'row {y + 1} column {x + 1}: {char!r} {got:02X}, headless {want_char!r} {want:02X}')
        if border is None:
            continue
        for x in list(range(left)) + list(range(left + width, columns)):
            char, fg, bg = grid[y][x]
            if char != ' ' or bg != border:
                faults.append(f'row {y + 1} pane column {x + 1}: {char!r} on {bg}, not a blank in the border colour {border}')
    if faults:
        print(f'{len(faults)} cell(s) differ; first: {faults[0]}')
        return 1
    margins = f', the {columns - width} columns beside it in the border colour' if border is not None else ''
    print(f'all {min(rows, 25)}x{width} cells equal the headless .txt and .attr\'s first rows, from pane column {left + 1}'
          f'{margins}')
    return 0


def png_pixels(path):
    data = subprocess.run(['convert', path, '-depth', '8', 'ppm:-'], check=True, capture_output=True).stdout
    header = data.split(b'\n', 3)
    width, height = map(int, header[1].split())
    body = header[3]
    return width, height, [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]


def bars(capture, png):
    grid = parse(capture)
    width, height, pixels = png_pixels(png)
    step = width // 80
    faults = []
    checked = 0
    for colour, name in ((PC[5], 'magenta'), (PC[3], 'cyan')):
        index = PC.index(colour)
        # The bars: runs of pixel columns with this colour below the legend,
        # each as tall as its tallest column.
        heights = [sum(1 for y in range(40, height) if pixels[y * width + x] == colour) for x in range(width)]
        x = 0
        while x < width:
            if heights[x] == 0:
                x += 1
                continue
            first = x
            while x < width and heights[x] > 0:
                x += 1
            tallest = max(heights[first:x])
            shown = max(sum(1 for y in range(5, 25) if grid[y][column][2] == index or
                            (grid[y][column][1] == index and grid[y][column][0] != ' '))
                        for column in range(first // step, (x - 1) // step + 1))
            checked += 1
            if abs(shown - tallest / 8) > 1:
                faults.append(f'the {name} bar at x {first}-{x - 1}: {shown} cells, the chart {tallest / 8:.2f}')
    if faults or checked == 0:
        print(f'{len(faults)} of {checked} bars differ by more than a cell; first: {faults[:1]}')
        return 1
    print(f'{checked} bars (magenta and cyan) stand within a cell of the headless chart\'s heights')
    return 0


# Sixel colours are whole percentages: 170 is sent as 67% and shown as 171.
# A pixel matches when each channel is as near as a percentage can be.
SIXEL_STEP = 2


def near(a, b):
    return abs(a[0] - b[0]) <= SIXEL_STEP and abs(a[1] - b[1]) <= SIXEL_STEP and abs(a[2] - b[2]) <= SIXEL_STEP


def picture(shot, png):
    """Finds the picture in the screenshot at some whole factor and place:
    every screen pixel of each factor-by-factor block is the headless pixel
    it scales, to sixel's precision of colour."""
    width, height, pixels = png_pixels(png)
    shot_width, shot_height, shot_pixels = png_pixels(shot)
    # Where the picture can start: a pixel of its top-left colour whose
    # block, and a few far samples, agree; then the whole picture is checked.
    for factor in (4, 3, 2, 1):
        scaled_width, scaled_height = width * factor, height * factor
        samples = [(x, y) for y in range(0, height, 37) for x in range(0, width, 23)]
        for top in range(0, shot_height - scaled_height + 1):
            row = top * shot_width
            for left in range(0, shot_width - scaled_width + 1):
                if not near(shot_pixels[row + left], pixels[0]):
                    continue
                if any(not near(shot_pixels[(top + y * factor) * shot_width + left + x * factor], pixels[y * width + x])
                       for x, y in samples):
                    continue
                faults = 0
                for y in range(scaled_height):
                    base = (top + y) * shot_width + left
                    source = (y // factor) * width
                    for x in range(scaled_width):
                        if not near(shot_pixels[base + x], pixels[source + x // factor]):
                            faults += 1
                if faults == 0:
                    print(f'the {width}x{height} picture, scaled by {factor} at ({left}, {top}) of the screenshot, '
                          f'equals the headless snapshot pixel for pixel '
                          f'(each channel within {SIXEL_STEP}, as near as sixel colours go)')
                    return 0
                print(f'at ({left}, {top}) by {factor}: {faults} pixels differ')
                return 1
    print('the picture is nowhere in the screenshot at a whole factor')
    return 1


PRINT_SGR = re.compile(r'\x1b\[[0-9;:-]*m')
# Characters that are shapes, not text: blocks, shades, sextants.
SHAPES = set(range(0x2580, 0x25A0)) | set(range(0x1FB00, 0x1FB3C))


def printed_rows(path, rows):
    """The last `rows` lines xterm's print of its screen (printAttributes 1)
    wrote: each as (double width, text)."""
    with open(path, encoding='utf-8', errors='replace') as f:
        lines = f.read().replace('\r', '').split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    result = []
    for line in lines[-rows:]:
        double = line.startswith('\x1b#6')
        line = re.sub(r'\x1b#[0-9]', '', line)
        result.append((double, PRINT_SGR.sub('', line)))
    return result


def printed(path, rows):
    for double, text in printed_rows(path, int(rows)):
        print(('#6 ' if double else '   ') + text.rstrip())
    return 0


def clean(shot, path, columns, rows, from_row='1'):
    """Every cell of the screenshot that xterm's print shows as a blank or a
    block shape is one colour: no stray line, no ragged edge, whatever the
    font draws."""
    columns, rows, from_row = int(columns), int(rows), int(from_row)
    width, height, pixels = png_pixels(shot)
    cell_w, cell_h = width // columns, height // rows
    text = printed_rows(path, rows)
    checked = 0
    faults = []
    for row in range(from_row - 1, rows):
        double, line = text[row] if row < len(text) else (False, '')
        span = 2 if double else 1
        for column in range(columns // span):
            char = line[column] if column < len(line) else ' '
            if char != ' ' and ord(char) not in SHAPES:
                continue
            checked += 1
            left, top = column * cell_w * span, row * cell_h
            first = pixels[top * width + left]
            odd = sum(1 for y in range(top, top + cell_h) for x in range(left, left + cell_w * span)
                      if pixels[y * width + x] != first)
            if odd:
                faults.append(f'row {row + 1} column {column + 1} ({char!r}): {odd} of {cell_w * span * cell_h} pixels '
                              f'not {first}')
    if faults:
        print(f'{len(faults)} of {checked} blank or block cells are not one colour; first: {faults[0]}')
        return 1
    where = f' of rows {from_row}-{rows}' if from_row > 1 else ''
    print(f'all {checked} blank and block cells{where} of the {cell_w}x{cell_h}-pixel grid are one colour each')
    return 0


if __name__ == '__main__':
    if sys.argv[1] == 'screen':
        sys.exit(screen(*sys.argv[2:7]))
    if sys.argv[1] == 'picture':
        sys.exit(picture(*sys.argv[2:4]))
    if sys.argv[1] == 'printed':
        sys.exit(printed(*sys.argv[2:4]))
    if sys.argv[1] == 'clean':
        sys.exit(clean(*sys.argv[2:7]))
    sys.exit(bars(*sys.argv[2:4]))
