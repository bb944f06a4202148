#!/usr/bin/env bash
# The real program on the X display: a 1280 x 720 window titled "Orvanta" appears, and closing
# it the way a window manager does ends the process with exit code 0.
set -u
exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SystemDrive="$work/drive" HOME="$work/home" XDG_DATA_HOME="$work/xdg" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$SystemDrive" "$HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
"$exe" >"$work/out.log" 2>&1 &
pid=$!
wid=""
for _ in $(seq 1 100); do
  # The mapped one: Qt's unmapped client-leader window carries the same name.
  wid=$(xdotool search --onlyvisible --pid "$pid" --name '^Orvanta$' 2>/dev/null | head -n 1)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "no window named Orvanta"; cat "$work/out.log"; kill $pid; exit 1; }
geometry=$(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = "1280x720" ] || { echo "window is $geometry"; kill $pid; exit 1; }
sleep 1
python3 "$here/send_wm_delete.py" "$((wid))"
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "still running after close"; kill $pid; exit 1; fi
wait $pid
rc=$?
[ $rc -eq 0 ] || { echo "exit code $rc"; cat "$work/out.log"; exit 1; }
echo "window 1280x720 shown and closed with exit code 0"
