#!/usr/bin/env bash
# The demonstration: installs what it needs, builds the release configuration, writes a
# synthetic CT image with vtdic, dumps it, converts it to every encoding, checks each result
# with dcmtk's dcmdump, dumps one back, writes PNG pictures, and stores the sample into a
# vtdic serve on loopback. Files land in build/demo/.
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
