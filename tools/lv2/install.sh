#!/usr/bin/env bash
# Installs the LV2 bundles the build made and lists what an LV2 host finds.
#
#   install.sh BUILD_DIR
#
# Every BUILD_DIR/lv2/<Name>.lv2 goes into $PREFIX/lib/lv2 when PREFIX is set,
# else the first folder of $LV2_PATH, else ~/.lv2 (where LV2 hosts look).
set -uo pipefail
build=${1:?usage: install.sh BUILD_DIR}
if [[ -n "${PREFIX:-}" ]]; then
  dest=$PREFIX/lib/lv2
elif [[ -n "${LV2_PATH:-}" ]]; then
  dest=${LV2_PATH%%:*}
else
  dest=$HOME/.lv2
fi
shopt -s nullglob
bundles=("$build"/lv2/*.lv2)
if (( ${#bundles[@]} == 0 )); then
  echo "lv2: no bundle in $build/lv2; build the suite first" >&2
  exit 1
fi
mkdir -p "$dest" || exit 1

echo
echo "=== LV2 bundles ==="
failed=()
for bundle in "${bundles[@]}"; do
  name=$(basename "$bundle")
  # Copy beside the old bundle and swap, so a host never reads half a bundle.
  if cp -r "$bundle" "$dest/.$name.part" && rm -rf "$dest/$name" && mv "$dest/.$name.part" "$dest/$name"; then
    echo "installed $dest/$name"
  else
    rm -rf "$dest/.$name.part"
    failed+=("$name")
  fi
done
# What an LV2 host sees there (the folder first on its path, as a host searches).
if command -v lv2ls > /dev/null; then
  echo "--- lv2ls:"
  LV2_PATH="$dest${LV2_PATH:+:$LV2_PATH}" lv2ls | grep '^http://joralt.audio/' || failed+=("lv2ls lists none")
fi
if (( ${#failed[@]} )); then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi
echo "Installed ${#bundles[@]} LV2 bundle(s) into $dest."
