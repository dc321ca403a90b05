#!/usr/bin/env bash
# Starts a program on a private X display and waits for a window whose title
# matches a regular expression: scripts/window-check.sh TITLE PROGRAM [ARG...]
# (environment settings for the program go in front, through env). Xvfb takes
# the first free display number; it and the program are stopped by their own
# pids. Fails when no such window shows within 60 seconds or the program ends
# first; the program's output is printed either way.
set -euo pipefail
title=$1
shift
work=$(mktemp -d)
xvfb=""
program=""
stop() {
  for pid in $program $xvfb; do
    kill "$pid" 2> /dev/null || continue
    for _ in $(seq 50); do
      kill -0 "$pid" 2> /dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  done
  rm -rf "$work"
}
trap stop EXIT

# Where X servers put their sockets; a bare container may not have it yet.
if [ ! -d /tmp/.X11-unix ]; then
  mkdir -m 1777 /tmp/.X11-unix 2> /dev/null || true
fi
# Xvfb writes the number it took, and a newline, once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" > /dev/null 2>&1 &
xvfb=$!
for _ in $(seq 300); do
  [ "$(wc -l < "$work/display")" -ge 1 ] && break
  kill -0 "$xvfb" 2> /dev/null || { echo "Xvfb did not start"; exit 1; }
  sleep 0.1
done
[ "$(wc -l < "$work/display")" -ge 1 ] || { echo "Xvfb gave no display number"; exit 1; }
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

"$@" > "$work/output" 2>&1 &
program=$!
found=""
for _ in $(seq 600); do
  if xdotool search --name "$title" > /dev/null 2>&1; then
    found=yes
    break
  fi
  kill -0 "$program" 2> /dev/null || break
  sleep 0.1
done
# A window that shows and goes at once is no window.
[ -z "$found" ] || { sleep 1; kill -0 "$program" 2> /dev/null || found=""; }
cat "$work/output"
if [ -z "$found" ]; then
  echo "no window titled /$title/ from $*"
  exit 1
fi
echo "window /$title/ shown by $*"
