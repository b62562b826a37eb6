#!/usr/bin/env bash
# Runs a command against a private PulseAudio server whose default sink is a null sink.
# Everything the server writes (socket, cookie, state) stays in a private temporary folder,
# which is removed afterwards. The command sees PULSE_SERVER and VELMORA_TEST_SINK.
set -euo pipefail
dir=$(mktemp -d "${TMPDIR:-/tmp}/velmora-pulse.XXXXXX")
chmod 700 "$dir"
cleanup() {
  [ -n "${pa_pid:-}" ] && kill "$pa_pid" 2>/dev/null && wait "$pa_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
cat > "$dir/default.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/native
load-module module-null-sink sink_name=velmora_null rate=44100 channels=2
set-default-sink velmora_null
set-default-source velmora_null.monitor
PA
mkdir -p "$dir/home" "$dir/runtime"
chmod 700 "$dir/runtime"
HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/home/.config" \
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  --system=no --disable-shm=yes -F "$dir/default.pa" >"$dir/pulse.log" 2>&1 &
pa_pid=$!
export PULSE_SERVER="unix:$dir/native"
for _ in $(seq 1 100); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  echo "PulseAudio test server did not start:" >&2
  cat "$dir/pulse.log" >&2
  exit 1
fi
export VELMORA_TEST_SINK=velmora_null
"$@"
