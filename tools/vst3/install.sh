#!/usr/bin/env bash
# Installs the VST 3 bundles the build made and shows what a host reads of each.
#
#   install.sh BUILD_DIR
#
# Every BUILD_DIR/vst3/<Name>.vst3 goes into $PREFIX/lib/vst3 when PREFIX is
# set, else the first folder of $VST3_PATH, else ~/.vst3 (where VST 3 hosts
# on Linux look, besides /usr/local/lib/vst3 and /usr/lib/vst3).
set -uo pipefail
build=${1:?usage: install.sh BUILD_DIR}
if [[ -n "${PREFIX:-}" ]]; then
  dest=$PREFIX/lib/vst3
elif [[ -n "${VST3_PATH:-}" ]]; then
  dest=${VST3_PATH%%:*}
else
  dest=$HOME/.vst3
fi
shopt -s nullglob
bundles=("$build"/vst3/*.vst3)
if (( ${#bundles[@]} == 0 )); then
  echo "vst3: no bundle in $build/vst3; build the suite first" >&2
  exit 1
fi
mkdir -p "$dest" || exit 1

echo
echo "=== VST 3 bundles ==="
failed=()
for bundle in "${bundles[@]}"; do
  name=$(basename "$bundle")
  # Copy beside the old bundle and swap, so a host never reads half a bundle.
  if cp -r "$bundle" "$dest/.$name.part" && rm -rf "$dest/$name" && mv "$dest/.$name.part" "$dest/$name"; then
    # What a host reads of it, through the command-line host.
    if info=$("$build/bin/vsthost" info "$dest/$name" 2> /dev/null); then
      field() { sed -nE "s/^$1 +//p" <<< "$info"; }
      echo "installed $dest/$name: $(field Name) ($(field Category))"
    else
      failed+=("$name (does not load)")
    fi
  else
    rm -rf "$dest/.$name.part"
    failed+=("$name")
  fi
done
if (( ${#failed[@]} )); then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi
echo "Installed ${#bundles[@]} VST 3 bundle(s) into $dest."
