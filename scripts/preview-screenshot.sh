#!/bin/bash
# Takes the pictures of the preview window in doc/: preview.png, the preview of
# examples/board.prm, and preview-stacked.png, the same job in the stacked view. The desktop
# program runs under Xvfb, the screen is read with xwd and cut to the window. The examples
# are copied to /home/user/examples in a private mount namespace (unshare), so that the page
# titles show that plain path rather than the build machine's folders; the program is
# started from there with relative paths, as a user would type them.
# Needs xvfb (xvfb-run, xwd), unshare and python3. Run from the top folder after a build.
# Usage: scripts/preview-screenshot.sh [OUTPUT_FOLDER]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(cd "${1:-$top/doc}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/shot.sh" <<SHOT
#!/bin/bash
# Runs in its own mount namespace: /home is a scratch folder here only.
set -e
mount -t tmpfs scratch /home
mkdir -p /home/user
cp -r "$top/examples" /home/user/examples
cd /home/user
: > Perlido.INI  # an empty settings file: no start-up message about a missing one
for view in preview stacked; do
    "$top/build/perlido" --\$view --apt examples/board.apt examples/board.prm &
    pid=\$!
    sleep 6
    xwd -root -silent > "$work/\$view.xwd"
    kill \$pid
    wait \$pid || true
done
SHOT
chmod +x "$work/shot.sh"
xvfb-run -a -s "-screen 0 1280x900x24" unshare -m "$work/shot.sh"
for view in preview stacked; do
    name=preview.png
    [ "$view" = stacked ] && name=preview-stacked.png
    python3 - "$work/$view.xwd" "$out/$name" <<'PY'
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
    echo "$out/$name"
done
