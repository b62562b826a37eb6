#!/bin/sh
# Fetches the pinyin library the readings' measure compares the program with (pinyin-pro, MIT
# licence; bench/readings/pinyin-peer-ATTRIBUTION.txt) into a folder outside the sources:
# build/pinyin-peer, or the folder given. A tool of the measure only: nothing of it is built into
# the program or needed by the tests. The version is pinned so that the figures stay comparable.
# Usage: scripts/fetch-pinyin-peer.sh [FOLDER]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-$root/build/pinyin-peer}
version=3.29.5
mkdir -p -- "$folder"
# Absolute, so that node takes it for a path and not for a module's name.
folder=$(cd -- "$folder" && pwd)
npm install --no-save --no-audit --no-fund --ignore-scripts --prefix "$folder" "pinyin-pro@$version"
# What landed, as the measure will name it.
node -e 'const v = require(process.argv[1]).version; if (v !== process.argv[2]) { console.error(`pinyin-pro ${v}, not ${process.argv[2]}`); process.exit(1); } console.log(`pinyin-pro ${v} in ${process.argv[3]}`);' \
    "$folder/node_modules/pinyin-pro/package.json" "$version" "$folder"
