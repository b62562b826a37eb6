#!/usr/bin/env bash
# The assembled program under a real screen reader: Orca on a private X server, session bus and
# accessibility bus, with only keys pressed. What Orca would speak (its debug log's speech output)
# must include the reading's start, its natural end and its stop by Escape, the menu bar opened by
# F10, the find field opened by Ctrl+F, the settings window and the voice guide as dialogs that
# Escape closes, and the exit's question asked by Alt+F4, which then ends the program. Skips itself (exit 77) without Orca, Xvfb, a window manager or the test sound server.
# Usage: test_screenreader.sh BUILD_DIR
set -u
build=${1:?build folder}

for tool in orca Xvfb openbox xdotool dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "skipped: at-spi2-core is not installed"; exit 77; }
[ -n "${PULSE_SERVER:-}" ] || { echo "skipped: run under scripts/with-pulse.sh"; exit 77; }

# A session bus of the test's own, on which the accessibility bus is started.
if [ -z "${VELMORA_SCREENREADER_INNER:-}" ]; then
  VELMORA_SCREENREADER_INNER=1 exec dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  [ -n "${KEEP_SCREENREADER_LOG:-}" ] && cp "$work/orca.log" "$KEEP_SCREENREADER_LOG" && cp "$work/velmora.log" "$KEEP_SCREENREADER_LOG.program"
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export VELMORA_HOME=$work/program
mkdir -p "$VELMORA_HOME"
cp "$build/draft.dat" "$VELMORA_HOME/" || { echo "no draft.dat in $build"; exit 1; }
printf '[System]\nTts_information=1\n' >"$VELMORA_HOME/setinfo.ini"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -auth /dev/null >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
[ "$DISPLAY" != ":" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
openbox >/dev/null 2>&1 &
pids+=($!)
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
# The accessibility bus answers before the screen reader starts on it.
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
  sleep 0.1
done
orca --debug-file="$work/orca.log" >"$work/orca.out" 2>&1 &
pids+=($!)

log=$work/orca.log
# Orca writes its log in blocks: the keys are pressed at set times, and what it said is read once
# it has ended and written everything.
spoken() { grep "SPEECH OUTPUT" "$log" 2>/dev/null | sed "s/.*SPEECH OUTPUT: '//; s/'[^']*$//"; }
key() { xdotool key --clearmodifiers "$1"; sleep "${2:-1}"; }
failures=0

sleep 3
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$build/velmora" >"$work/velmora.log" 2>&1 &
program=$!
sleep 4
# To the editor from wherever the start put the focus: the find strip and back.
key ctrl+f; key Escape
xdotool type --delay 20 "abc."; sleep 0.5
key F7; sleep 2
# A text of some seconds, stopped while it is read. Few keys: each typed key waits for the screen
# reader's answer before the program sees it.
xdotool type --delay 20 " 1234567890123456789"
sleep 3
key F7 1.5; key Escape
key F10; key Escape; key Escape
# 设置 > 系统设置 and 帮助 > 语音信息, each a dialog that Escape closes.
key F10 0.5; key Right 0.3; key Right 0.3; key Right 0.5; key Up 0.5; key Return 2; key Escape 1.5
key F10 0.5; key Left 0.5; key Up 0.5; key Return 2; key Escape 1.5
# Alt+F4 is the exit with its question; 否 (N) leaves without saving and the program ends.
key alt+F4 2; key n
for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
  echo "FAILED: the program did not end after the exit's question"
  failures=$((failures + 1))
  kill "$program"
else
  echo "ok: the exit ended the program"
fi
kill -TERM "${pids[3]}"
for _ in $(seq 50); do kill -0 "${pids[3]}" 2>/dev/null || break; sleep 0.1; done

# Each in this order, each after the one before.
expected=(
  "Velmora(专业版)|the window on start"
  "查找内容|Ctrl+F opens the find field"
  "正文|Escape closes the strip, the editor has the focus"
  "开始朗读|F7 starts the reading"
  "朗读完毕|the reading's natural end"
  "开始朗读|F7 reads again"
  "朗读已停止|Escape in the editor stops the reading"
  "文件(F)|F10 opens the menu bar"
  "系统设置 dialog|the settings window is a dialog"
  "Velmora(专业版)|Escape closes it, back in the main window"
  "使用须知 dialog|the voice guide is a dialog"
  "Velmora(专业版)|Escape closes it, back in the main window"
  "文章已被修改，要保存吗？|Alt+F4 asks about the changed text"
)
spoken >"$work/spoken"
if [ ! -s "$work/spoken" ]; then
  echo "FAILED: Orca said nothing at all; its output:"
  sed 's/^/    /' "$work/orca.out"
  exit 1
fi
line=0
for entry in "${expected[@]}"; do
  text=${entry%%|*} what=${entry#*|}
  found=$(tail -n +"$((line + 1))" "$work/spoken" | grep -nF -- "$text" | head -1 | cut -d: -f1)
  if [ -z "$found" ]; then
    echo "FAILED: $what: Orca did not say \"$text\" after line $line of:"
    sed 's/^/    /' "$work/spoken"
    failures=$((failures + 1))
    continue
  fi
  line=$((line + found))
  echo "ok: $what: $text"
done
stopped=$(grep -nF "朗读已停止" "$work/spoken" | head -1 | cut -d: -f1)
if [ -n "$stopped" ] && sed -n "$((stopped - 3)),$((stopped))p" "$work/spoken" | grep -qF "朗读完毕"; then
  echo "FAILED: the stopped reading was also told as finished"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
