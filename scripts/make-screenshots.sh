#!/usr/bin/env bash
# Screenshots of the program's windows under a private X server: the main window (the find strip
# closed and open), each page of the settings dialog, the voice guide, the recorder and a message
# box, as PNG files. The tool reports any caption that its window shows cut off (exit status 3).
# The windows are the real ones; only sound and speech are doubles, so no sound device is needed.
# Usage: scripts/make-screenshots.sh [OUTPUT-FOLDER [BUILD-FOLDER]]   (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${2:-build}"
out="${1:-$build/screenshots}"
tool="$build/tests/bin/velmora_screenshots"
[ -x "$tool" ] || cmake --build "$build" --target velmora_screenshots
mkdir -p "$out"

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"

# A display number of its own, told by the server itself.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp -auth /dev/null >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
display=":$(head -n1 "$work/display")"
[ "$display" != ":" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

status=0
env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
  HOME="$work" LANG="${LANG:-C.UTF-8}" VELMORA_BUILD_DIR="$(cd "$build" && pwd)" \
  "$tool" "$out" || status=$?
exit "$status"
