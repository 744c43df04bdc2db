#!/usr/bin/env bash
# Rebuild cp437-8x8.bin (256 glyphs x 8 bytes, CP437 order, byte 0 = top row,
# bit 7 = leftmost pixel) from the Debian console-data package.
#
# Base font:  cp865-8x8.psf.gz (CP437 layout except 9Bh, 9Dh, AFh)
# Patch font: iso01.f08.psf.gz (ISO-8859-1 layout) supplies
#             9Bh <- A2h (cent), 9Dh <- A5h (yen), AFh <- BBh (right guillemet)
#
# Needs: console-data (apt-get install console-data), gzip, python3.
# Usage: extract-font.sh [output-file]   (default: cp437-8x8.bin next to this script)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$here/cp437-8x8.bin}"
fontdir=/usr/share/consolefonts
base="$fontdir/cp865-8x8.psf.gz"
patch="$fontdir/iso01.f08.psf.gz"

for f in "$base" "$patch"; do
    [[ -r "$f" ]] || { echo "missing $f (install console-data)" >&2; exit 1; }
done

python3 - "$base" "$patch" "$out" <<'PY'
import gzip, sys

def load_psf1(path):
    data = gzip.open(path, "rb").read() if path.endswith(".gz") else open(path, "rb").read()
    if data[:2] != b"\x36\x04":
        sys.exit(f"{path}: not a PSF1 font (magic {data[:2].hex()})")
    mode, charsize = data[2], data[3]
    if charsize != 8:
        sys.exit(f"{path}: glyphs are {charsize} bytes tall, expected 8")
    count = 512 if mode & 0x01 else 256
    glyphs = data[4:4 + count * charsize]
    if len(glyphs) < 256 * charsize:
        sys.exit(f"{path}: truncated, fewer than 256 glyphs")
    # PSF1 glyphs are always 8 pixels wide: one byte per row, MSB = leftmost.
    # Any unicode table (mode & 0x02) follows the glyphs and is ignored.
    return [glyphs[i * 8:(i + 1) * 8] for i in range(256)]

base_path, patch_path, out_path = sys.argv[1:4]
font = load_psf1(base_path)
latin1 = load_psf1(patch_path)
for cp437, iso in ((0x9B, 0xA2), (0x9D, 0xA5), (0xAF, 0xBB)):
    font[cp437] = latin1[iso]
blob = b"".join(font)
assert len(blob) == 2048
with open(out_path, "wb") as fh:
    fh.write(blob)
print(f"wrote {out_path} ({len(blob)} bytes)")
PY
