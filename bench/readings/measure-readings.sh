#!/bin/sh
# The readings' accuracy on a benchmark's dev split and on the tests' everyday phrases, for each
# rule of the word table against the polyphone model.
# Usage: bench/readings/measure-readings.sh BUILD_DIR DEV.tsv   (DEV.tsv: the benchmark's dev split)
# Each rule's figures come strictly and with a word's neutral tone counted as the full tone the
# benchmark marks. MEASURE_ONLY=text measures only the rules whose name contains it;
# MEASURE_DUMP=prefix writes each rule's misses and the disagreements between table and model
# (for bench/readings/try-rules.py); MEASURE_WORDS=file measures another word table.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: measure-readings.sh BUILD_DIR DEV.tsv}
dev=${2:?usage: measure-readings.sh BUILD_DIR DEV.tsv}
exec "$build/bench/readings/measure_readings" "$dev" "$here/../../tests/reading/readings/everyday-phrases.tsv"
