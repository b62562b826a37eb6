#!/usr/bin/env bash
# Records the voice guide's six listening samples with the program's own speech layer (velmora-say)
# and stores them small (16 kHz mono Ogg Vorbis) in resources/voices/. The plain Mandarin voice is
# not offered by the speech layer, so its sample comes from espeak-ng directly.
# Run once after changing a text; the files are committed so that building needs no speech engine.
# Usage: scripts/make-voice-samples.sh [path/to/velmora-say]
set -euo pipefail
cd "$(dirname "$0")/.."
say="${1:-build/velmora-say}"
out=resources/voices
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mandarin="您好，欢迎使用Velmora文本朗读。这是普通话语音。"
cantonese="你好，歡迎使用Velmora文本朗讀。呢個係粵語語音。"

record() { # name, voice description, text
  "$say" --voice "$2" --out "$work/$1.wav" -- "$3"
}
record pinyin "Chinese (Mandarin, latin as Pinyin)" "$mandarin"
espeak-ng -v cmn -w "$work/cmn.wav" -- "$mandarin"
record yue "Chinese (Cantonese)" "$cantonese"
record jyutping "Chinese (Cantonese, latin as Jyutping)" "你好，呢個係粵拼語音。nei5 hou2"
record hak "Hakka Chinese" "你好，這係客家話語音。"
record english "English (America)" "Hello, this is the English voice that reads the English words in a Chinese text."

for name in pinyin cmn yue jyutping hak english; do
  sox "$work/$name.wav" -C 0 "$out/$name.ogg" gain -2 rate 16000
done
ls -l "$out"/*.ogg
