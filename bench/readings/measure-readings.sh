#!/bin/sh
# The readings' accuracy on a benchmark's dev split, on the tests' everyday phrases and on the
# everyday sentences of bench/readings/everyday (the parts the rules were tuned on, tuning*, each
# measured before it was, and the parts held out), for each rule of the word table against the
# polyphone model.
# Usage: bench/readings/measure-readings.sh BUILD_DIR DEV.tsv   (DEV.tsv: the benchmark's dev split)
# Each rule's figures come strictly and with a word's neutral tone counted as the full tone the
# benchmark marks. MEASURE_ONLY=text measures only the rules whose name contains it;
# MEASURE_DUMP=prefix writes each rule's misses and the disagreements between table and model
# (for bench/readings/try-rules.py); MEASURE_WORDS=file measures another word table;
# MEASURE_WRONG=1 lists the everyday sentences read wrong. The figures of a pinyin library follow
# when it was fetched (PINYIN_PEER=folder, default BUILD_DIR/pinyin-peer: scripts/fetch-pinyin-peer.sh).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: measure-readings.sh BUILD_DIR DEV.tsv}
dev=${2:?usage: measure-readings.sh BUILD_DIR DEV.tsv}
phrases=$here/../../tests/reading/readings/everyday-phrases.tsv
# The everyday parts, one a line: the program and the pinyin library beside it are measured on
# exactly these.
set -- \
    "$here/everyday/tuning.tsv" \
    "$here/everyday/tuning-2.tsv" \
    "$here/everyday/tuning-3.tsv" \
    "$here/everyday/tuning-4.tsv" \
    "$here/everyday/tuning-5.tsv" \
    "$here/everyday/tuning-6.tsv" \
    "$here/everyday/tuning-7.tsv" \
    "$here/everyday/tuning-8.tsv" \
    "$here/everyday/tuning-9.tsv" \
    "$here/everyday/tuning-10.tsv" \
    "$here/everyday/tuning-11.tsv" \
    "$here/everyday/tuning-12.tsv" \
    "$here/everyday/tuning-13.tsv" \
    "$here/everyday/heldout.tsv" \
    "$here/everyday/heldout-2.tsv" \
    "$here/everyday/heldout-3.tsv" \
    "$here/everyday/heldout-4.tsv" \
    "$here/everyday/heldout-5.tsv" \
    "$here/everyday/heldout-6.tsv" \
    "$here/everyday/heldout-7.tsv" \
    "$here/everyday/heldout-8.tsv" \
    "$here/everyday/heldout-9.tsv" \
    "$here/everyday/heldout-10.tsv" \
    "$here/everyday/heldout-11.tsv" \
    "$here/everyday/heldout-12.tsv" \
    "$here/everyday/heldout-13.tsv" \
    "$here/everyday/heldout-14.tsv"
"$build/bench/readings/measure_readings" "$dev" "$phrases" "$@"
# Beside them, a widely used pinyin library on the same sentences, scored the same way (the most
# used one is a Python library that cannot be fetched here, so the comparison uses pinyin-pro;
# bench/readings/pinyin-peer-ATTRIBUTION.txt). PINYIN_PEER=folder where
# scripts/fetch-pinyin-peer.sh put it.
peer=${PINYIN_PEER:-$build/pinyin-peer}
if [ -d "$peer/node_modules/pinyin-pro" ] && command -v node >/dev/null 2>&1; then
    node "$here/peer-readings.mjs" "$peer" "$here/../../resources/polyphones/polyphone-readings.txt" \
        "$dev" "$phrases" "$@"
else
    echo "the Python pinyin library is not reachable here; the comparison uses pinyin-pro: scripts/fetch-pinyin-peer.sh $peer (needs node and npm)"
fi
