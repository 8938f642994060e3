#!/bin/sh
# wide_objects.sh <archive>...
# A wide kernel's object file (a member named *_avx2.cpp.o or *_avx512.cpp.o)
# may define no weak symbol whose code uses AVX: the linker keeps one copy of
# a weak definition for the whole program, and a copy built with AVX
# instructions must never stand in for code the baseline runs (dsp/lanes.h).
# Weak symbols without AVX code (an integer-only inline function the compiler
# kept out of line) are harmless either way.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
found=0
status=0
for archive in "$@"; do
  for member in $(ar t "$archive" | grep -E '_avx(2|512)\.cpp\.o$' || true); do
    found=$((found + 1))
    (cd "$work" && ar x "$archive" "$member")
    object="$work/$member"
    for symbol in $(nm --defined-only "$object" | awk '$2 == "W" || $2 == "V" || $2 == "u" { print $3 }'); do
      # VEX or EVEX encodings: v-prefixed vector instructions, 256- and
      # 512-bit registers, mask registers.
      if objdump -d --no-show-raw-insn "--disassemble=$symbol" "$object" |
           grep -Eq '	v[a-z]|%[yz]mm|%k[0-7]'; then
        echo "$archive($member): weak symbol with AVX code: $(echo "$symbol" | c++filt)"
        status=1
      fi
    done
  done
done
if [ "$found" -eq 0 ]; then
  echo "no wide kernel objects found in: $*"
  exit 1
fi
echo "$found wide kernel objects checked"
exit $status
