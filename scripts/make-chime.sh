#!/usr/bin/env bash
# Rebuilds the chime of the hourly announcement, resources/sounds/clock_wav.wav, from nothing but
# sox's tone generator: two bell strikes (E5, then C5 0.65 s later), each a fundamental with three
# inharmonic partials that die away, mixed, normalised and written as the announcement expects it:
# a RIFF WAVE of µ-law samples, 2 channels, 44100 Hz, 8 bits, 114774 frames (229548 bytes, 2.6 s).
set -euo pipefail
# Every sox step runs without dither (-D), so that the file comes out the same each time.
out="${1:-$(dirname "$0")/../resources/sounds/clock_wav.wav}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

frames=114774
# strike NAME FREQUENCY DELAY LENGTH
strike() {
  local f=$2
  calc() { awk "BEGIN { printf \"%.3f\", $1 }"; }
  sox -D -n -r 44100 -c 1 -b 16 "$work/$1-tones.wav" synth "$4" \
    sine "$f" sine mix "$(calc "$f * 2.76")" sine mix "$(calc "$f * 5.40")" \
    sine mix "$(calc "$f * 8.93")"
  # A linear fade over the whole strike stands in for the ring dying away.
  sox -D "$work/$1-tones.wav" "$work/$1.wav" gain -n -6 fade t 0.004 "$4" "$(calc "$4 - 0.004")"
  if [ "$3" != 0 ]; then
    sox -D "$work/$1.wav" "$work/$1-late.wav" pad "$3"
    mv "$work/$1-late.wav" "$work/$1.wav"
  fi
}
strike high 659.26 0 2.0
strike low 523.25 0.65 1.96
sox -D -m "$work/high.wav" "$work/low.wav" "$work/mixed.wav" norm -3
sox -D "$work/mixed.wav" -r 44100 -c 2 -e u-law -b 8 "$out" trim 0s "${frames}s"
soxi "$out"
