#!/bin/sh
# Runs PROGRAM ARGS... and passes its output on in the layout help2man reads:
# a usage line wrapped onto the next joined up, a second usage form introduced
# by "or:", and an option's description on the lines below it indented far
# enough to be read as its description. The words are the program's own.
program=$1
shift
"$program" "$@" | awk '
  function flush() { if (usage != "") print usage; usage = "" }
  NR == 1 && /^Usage: / { usage = $0; inusage = 1; next }
  inusage && /^  +\[/ { sub(/^ +/, " "); usage = usage $0; next }
  inusage && /^  +[^ ]/ { flush(); sub(/^ +/, ""); usage = "   or: " $0; next }
  inusage { flush(); inusage = 0 }
  /^  +-[^ ]+$/ { print; lone = 1; next }
  lone && /^        +[^ ]/ { sub(/^ +/, "                    "); print; next }
  { lone = 0; print }
  END { flush() }'
