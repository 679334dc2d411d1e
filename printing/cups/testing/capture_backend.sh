#!/bin/sh
# Test backend of the private cupsd. Without arguments it announces the
# devices listed in @ROOT@/announce (one "class uri" pair a line); with a job
# it copies the job's bytes to @ROOT@/captures/<queue>-<job>.bin (never over an earlier run's), then says
# what @ROOT@/says-<queue> holds on stderr ("STATE: +media-empty") and exits
# with the status in @ROOT@/exit-<queue> (0 without one). While @ROOT@/hold-<queue>
# exists it keeps each job unfinished, after leaving <queue>-<job>.held beside the captures.
root="@ROOT@"
if [ $# -eq 0 ]; then
  # Announced once, by the copy installed as "usb".
  [ "$(basename "$0")" = usb ] && [ -r "$root/announce" ] || exit 0
  # All devices in one write: the scheduler drops lines that are still on their way when it
  # sees a backend exit, and this one exits at once.
  lines=$(while read -r class uri; do
    [ -n "$uri" ] && echo "$class $uri \"Test printer\" \"Test printer\" \"\" \"\""
  done < "$root/announce")
  [ -n "$lines" ] && printf '%s\n' "$lines"
  exit 0
fi
out="$root/captures/${PRINTER:-queue}-$1"
# A job the scheduler runs again (it was cut off by a restart) keeps the first run's file and
# leaves one of its own beside it (<queue>-<job>.run2.bin, …).
if [ -e "$out.bin" ]; then
  run=2
  while [ -e "$out.run$run.bin" ]; do run=$((run + 1)); done
  out="$out.run$run"
fi
if [ -e "$root/hold-${PRINTER:-queue}" ]; then
  : > "$out.held"
  while [ -e "$root/hold-${PRINTER:-queue}" ]; do sleep 0.05; done
fi
if [ -n "$6" ]; then cat "$6" > "$out.part"; else cat > "$out.part"; fi || exit 1
mv "$out.part" "$out.bin"
said="$root/says-${PRINTER:-queue}"
[ -r "$said" ] && cat "$said" >&2
status="$root/exit-${PRINTER:-queue}"
[ -r "$status" ] && exit "$(cat "$status")"
exit 0
