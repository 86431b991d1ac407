#!/usr/bin/env bash
# Writes the seeds: WAVE files from sox (every format the reader takes, odd lengths, one
# extensible file it refuses) into corpus/wave/, and small data sets with groups of every
# interpretation (vtdic_waveform of the interop tests, built in BIN_DIR) into corpus/waveform/.
# Usage: fuzz/waveform/make_corpus.sh BIN_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bin=$1
wave=$here/corpus/wave
waveform=$here/corpus/waveform
mkdir -p "$wave" "$waveform"
for options in "-c 1 -b 8 -e unsigned-integer" "-c 2 -b 8 -e unsigned-integer" \
               "-c 1 -b 16 -e signed-integer" "-c 2 -b 16 -e signed-integer" \
               "-c 1 -e a-law" "-c 2 -e mu-law" "-c 3 -b 16 -e signed-integer"; do
  name=$(echo "$options" | tr -d ' -')
  # shellcheck disable=SC2086
  sox -n -r 8000 $options "$wave/$name.wav" synth 9s sine 440
done
for interpretation in SS US SB UB MB AB; do
  for encoding in implicit explicit; do
    "$bin/vtdic_waveform" build "$waveform/$interpretation-$encoding.dcm" "$interpretation" 2 5 \
      "$encoding"
  done
done
