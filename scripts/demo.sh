#!/usr/bin/env bash
# The demonstration: installs what it needs, builds the release configuration, writes a
# synthetic CT image with vtdic, dumps it, converts it to every encoding, checks each result
# with dcmtk's dcmdump, compresses it losslessly and lossy and has the peers decode each,
# dumps one back, writes PNG pictures, and stores the sample into a vtdic serve on loopback.
# Files land in build/demo/.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
source scripts/deps.sh
vtdic_install_deps

cmake -S . -B build/release -G Ninja >/dev/null
cmake --build build/release -j 4
vtdic=build/release/out/vtdic
out=build/demo
rm -rf "$out"
mkdir -p "$out"

step() { printf '\n== %s\n' "$*"; }

step "vtdic sample: a 128 x 128 signed 16-bit CT phantom"
"$vtdic" sample "$out/sample.dcm"
step "vtdic dump $out/sample.dcm"
"$vtdic" dump "$out/sample.dcm"

step "vtdic convert to every encoding, each checked with dcmdump -q"
for encoding in implicit explicit big-endian deflate; do
  "$vtdic" convert -t "$encoding" "$out/sample.dcm" "$out/sample-$encoding.dcm"
done
"$vtdic" convert --raw -t implicit "$out/sample.dcm" "$out/sample-raw.dcm"
for file in "$out"/sample-*.dcm; do
  dcmdump -q "$file" >/dev/null
  printf '%-34s %8d bytes  dcmdump -q: ok\n' "$file" "$(stat -c %s "$file")"
done

step "vtdic convert -t: the sample compressed losslessly and lossy, each decoded by a peer"
peer_check() { # coded file, peer decoding, PSNR floor (0: exact): the peer's frames beside ours
  /usr/bin/python3 - "$out/sample.dcm" "$1" "$2" "$3" <<'PY'
import subprocess, sys
import numpy, pydicom
original, coded, peer, floor = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
decoded = coded.replace(".dcm", "-decoded.dcm")
subprocess.run(peer.split() + [coded, decoded], check=True)
ds = pydicom.dcmread(original)
a = ds.pixel_array.astype(float)
b = pydicom.dcmread(decoded).pixel_array.astype(float)
error = ((a - b) ** 2).mean()
psnr = 10 * numpy.log10((2 ** ds.BitsStored - 1) ** 2 / error) if error else None
verdict = "exact" if psnr is None else f"PSNR {psnr:.1f} dB"
good = psnr is None if floor == 0 else psnr is None or psnr >= floor
syntax = pydicom.dcmread(coded, stop_before_pixels=True).file_meta.TransferSyntaxUID.name
print(f"{coded:42} {syntax[:28]:28} by {peer:14} {verdict} {'ok' if good else 'WRONG'}")
sys.exit(0 if good else 1)
PY
}
"$vtdic" convert -t rle "$out/sample.dcm" "$out/coded-rle.dcm"
"$vtdic" convert -t jpeg-lossless "$out/sample.dcm" "$out/coded-jpeg-lossless.dcm"
"$vtdic" convert -t j2k-lossless "$out/sample.dcm" "$out/coded-j2k-lossless.dcm"
"$vtdic" convert -t j2k --quality 20 "$out/sample.dcm" "$out/coded-j2k-20.dcm"
peer_check "$out/coded-rle.dcm" dcmdrle 0
peer_check "$out/coded-jpeg-lossless.dcm" dcmdjpeg 0
peer_check "$out/coded-j2k-lossless.dcm" "gdcmconv --raw" 0
peer_check "$out/coded-j2k-20.dcm" "gdcmconv --raw" 40
"$vtdic" convert -t explicit "$out/coded-jpeg-lossless.dcm" "$out/decoded-jpeg-lossless.dcm"
peer_check "$out/decoded-jpeg-lossless.dcm" dcmconv 0
ls -l "$out"/coded-*.dcm | grep -v decoded

step "vtdic dump $out/sample-big-endian.dcm"
"$vtdic" dump "$out/sample-big-endian.dcm"

step "vtdic image: the sample and a JPEG file as PNG pictures"
"$vtdic" image "$out/sample.dcm" "$out/sample.png"
"$vtdic" image --window 40,400 "$out/sample.dcm" "$out/sample-soft-tissue.png"
jpeg=/usr/lib/python3/dist-packages/pydicom/data/test_files/SC_rgb_jpeg_dcmtk.dcm
"$vtdic" image "$jpeg" "$out/jpeg.png"
ls -l "$out"/*.png

step "vtdic audio: a tone made by sox as Basic Voice Audio, checked by dciodvfy, and back"
sox -n -r 8000 -c 1 -b 16 -e signed-integer "$out/tone.wav" synth 0.5 sine 440
"$vtdic" audio --from "$out/tone.wav" --patient-name 'Demo^Tone' --patient-id DEMO-1 "$out/tone.dcm"
dciodvfy "$out/tone.dcm" 2>&1 | grep -E '^(Error|BasicVoice)' || true
"$vtdic" audio "$out/tone.dcm" "$out/tone-back.wav"
soxi "$out/tone-back.wav" | grep -E 'Channels|Sample Rate|Precision|Sample Encoding'

step "vtdic serve on this machine's loopback, vtdic echo and vtdic store to it, what arrived"
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$out/received"
"$vtdic" serve "$port" --out "$out/received" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do # until it listens
  "$vtdic" echo 127.0.0.1 "$port" >/dev/null 2>&1 && break
  sleep 0.1
done
"$vtdic" echo 127.0.0.1 "$port"
"$vtdic" store 127.0.0.1 "$port" "$out/sample.dcm"
kill "$server"
wait "$server" 2>/dev/null || true
trap - EXIT
"$vtdic" dump "$out"/received/*.dcm >"$out/received.txt"
head -12 "$out/received.txt"
