#!/bin/sh
# wide_objects.sh <archive>...
# The wide kernels' object files (members named *_avx2.cpp.o or
# *_avx512.cpp.o) may define no weak symbol: the linker keeps one copy of a
# weak definition for the whole program, and a copy built with AVX
# instructions must never stand in for code the baseline runs (dsp/lanes.h).
set -eu
found=0
status=0
for archive in "$@"; do
  for member in $(ar t "$archive" | grep -E '_avx(2|512)\.cpp\.o$' || true); do
    found=$((found + 1))
    weak=$(nm --defined-only "$archive" 2>/dev/null | awk -v m="$member:" '
      $0 == m { on = 1; next } /:$/ { on = 0 } on && ($2 == "W" || $2 == "V" || $2 == "u") { print $3 }')
    if [ -n "$weak" ]; then
      echo "$archive($member) defines weak symbols:"
      echo "$weak" | c++filt | sed 's/^/  /'
      status=1
    fi
  done
done
if [ "$found" -eq 0 ]; then
  echo "no wide kernel objects found in: $*"
  exit 1
fi
echo "$found wide kernel objects checked"
exit $status
