#!/bin/bash
# Takes the picture of the preview window in doc/preview.png: the desktop program under
# Xvfb opens the preview of examples/board.prm, and the screen is read with xwd and cut to
# the window. Needs xvfb (xvfb-run, xwd) and python3. Run from the top folder after a build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/doc/preview.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: > "$work/Perlido.INI"  # an empty settings file: no start-up message about a missing one
cat > "$work/shot.sh" <<SHOT
#!/bin/bash
cd "$work"
"$top/build/perlido" --preview --apt "$top/examples/board.apt" "$top/examples/board.prm" &
pid=\$!
sleep 6
xwd -root -silent > "$work/screen.xwd"
kill \$pid
SHOT
chmod +x "$work/shot.sh"
xvfb-run -a -s "-screen 0 1280x900x24" "$work/shot.sh"
python3 - "$work/screen.xwd" "$out" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', data[:100])
width, height, bpp, bpl = h[4], h[5], h[11], h[12]
offset = len(data) - height * bpl
step = bpp // 8
W, H = min(width, 1000), min(height, 760)  # the preview window's size at the top left
rows = []
for y in range(H):
    line = data[offset + y * bpl: offset + y * bpl + W * step]
    row = bytearray(b'\0')
    for x in range(W):
        b, g, r = line[step * x], line[step * x + 1], line[step * x + 2]
        row += bytes((r, g, b))
    rows.append(bytes(row))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b'')
open(sys.argv[2], 'wb').write(png)
PY
echo "$out"
