#!/usr/bin/env bash
# Times our plug-ins beside Debian's comparable ones with `vsthost bench` and
# prints the table of bench/support/peers.txt: each of ours with its median
# ns of processor time per frame and its worst block's share of the real-time
# budget, the peer's median and the ratio ours / peer.
#
#   bench_peers.sh BUILD_DIR [ROUNDS] [SECONDS]
#
# Uses BUILD_DIR's vsthost and plug-ins, built already ($VSTHOST, $PLUGIN_LIST
# (the name-to-library list) and $PEERS_TABLE override them). Every
# configuration is timed once a round, in the file's order (ours and theirs
# alternate, so both see the same load), ROUNDS times (default 5); each time
# is `vsthost bench --runs 3 --seconds SECONDS` (default 0.4), and again for
# each block length of $PEERS_SMALL_BLOCKS (default 16 32 64) for the second
# table, of small blocks. The figure of a
# configuration is the median over the rounds, and so is its worst block (a
# plug-in's own slow block recurs in every round; the machine's does not).
#
# Then a last table, instantiation: for each row, the library of its first
# variant and its peer's, the median time to make one more instance and the
# heap each keeps, from BUILD_DIR's bench_instances ($BENCH_INSTANCES
# overrides) making $INSTANCES instances of each library (default 200), ours
# and the peers alternating. Left out, with a note, when it is not built.
set -uo pipefail
build=${1:?usage: bench_peers.sh BUILD_DIR [ROUNDS] [SECONDS]}
rounds=${2:-5}
seconds=${3:-0.4}
table=${PEERS_TABLE:-$(dirname "$0")/peers.txt}
tool=${VSTHOST:-$build/bin/vsthost}
list=${PLUGIN_LIST:-$build/vst-plugins.txt}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "bench-peers: ROUNDS must be a whole number, got \"$rounds\"" >&2; exit 2; }
[[ -f "$table" ]] || { echo "bench-peers: no table $table" >&2; exit 3; }
[[ -x "$tool" ]] || { echo "bench-peers: $tool is not built" >&2; exit 3; }
[[ -f "$list" ]] || { echo "bench-peers: $list is missing; configure the build first" >&2; exit 3; }

# The table. `read` without -r joins a line ending in a backslash to the next.
ids=() rows=()
declare -A precision library settings
# shellcheck disable=SC2162
while read -a words; do
  [[ ${#words[@]} -eq 0 || "${words[0]}" == \#* ]] && continue
  case "${words[0]}" in
    measure)
      id=${words[1]}
      ids+=("$id")
      precision[$id]=${words[2]}
      library[$id]=${words[3]}
      settings[$id]="${words[*]:4}"
      ;;
    row) rows+=("${words[*]:1}") ;;
    *) echo "bench-peers: $table: unknown line \"${words[*]}\"" >&2; exit 2 ;;
  esac
done < "$table"
for row in "${rows[@]}"; do
  IFS='|' read -r _ variants _ peerId <<< "$row"
  for id in ${variants//\// } $peerId; do
    [[ "$id" == "-" || -n "${precision[$id]:-}" ]] && continue
    echo "bench-peers: $table: a row names \"$id\", which no measure line defines" >&2
    exit 2
  done
done

# Our plug-ins by name (@Name), from the build's list.
declare -A built
while IFS=$'\t' read -r name path _; do
  [[ -n "$name" ]] && built[$name]=$path
done < "$list"
for id in "${ids[@]}"; do
  lib=${library[$id]}
  [[ "$lib" == @* ]] || continue
  name=${lib#@}
  [[ -n "${built[$name]:-}" ]] || { echo "bench-peers: the build defines no plug-in $name" >&2; exit 2; }
  library[$id]=${built[$name]}
done

# Small blocks: every configuration is also timed in blocks of each of
# $PEERS_SMALL_BLOCKS frames (default 16 32 64; empty: none), in the same
# rounds, right after its 512-frame figure. smallFigures[id:block] collects
# the ns per frame.
smallBlocks=${PEERS_SMALL_BLOCKS-16 32 64}
for b in $smallBlocks; do
  [[ "$b" =~ ^[1-9][0-9]*$ ]] || { echo "bench-peers: PEERS_SMALL_BLOCKS holds \"$b\", not a block length" >&2; exit 2; }
done
declare -A smallFigures
timeSmallBlocks() {
  local id=$1 block line pair
  shift
  for block in $smallBlocks; do
    line=$("$tool" bench "${library[$id]}" --kv --runs 3 --seconds "$seconds" --block "$block" \
        --precision "${precision[$id]}" "$@" 2>&1) || continue
    for pair in $line; do
      [[ "$pair" == ns_per_frame=* ]] && smallFigures[$id:$block]+="${pair#*=}"$'\n'
    done
  done
}

# The rounds. figures[id] collects "ns share" pairs, failure[id] the first error.
declare -A figures failure
loadBefore=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 1; round <= rounds; round++)); do
  echo "round $round of $rounds" >&2
  for id in "${ids[@]}"; do
    [[ -n "${failure[$id]:-}" ]] && continue
    sets=()
    for s in ${settings[$id]}; do sets+=(--set "$s"); done
    if ! line=$("$tool" bench "${library[$id]}" --kv --runs 3 --seconds "$seconds" \
        --precision "${precision[$id]}" "${sets[@]}" 2>&1); then
      failure[$id]="failed: ${line##*vsthost: }"
      echo "  $id: ${failure[$id]}" >&2
      continue
    fi
    ns='' share=''
    for pair in $line; do
      case "$pair" in
        ns_per_frame=*) ns=${pair#*=} ;;
        worst_block_budget_percent=*) share=${pair#*=} ;;
      esac
    done
    figures[$id]+="$ns $share"$'\n'
    timeSmallBlocks "$id" "${sets[@]}"
  done
done
loadAfter=$(cut -d' ' -f1-3 /proc/loadavg)

# "ns share" of a configuration, each the median over the rounds, or its failure.
summary() {
  local id=$1
  if [[ -n "${failure[$id]:-}" ]]; then echo "${failure[$id]}"; return; fi
  printf '%s' "${figures[$id]}" | awk '
    { ns[NR] = $1; worst[NR] = $2 }
    function median(v, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    END { printf "%.4f %.4f\n", median(ns, NR), median(worst, NR) }'
}

echo
echo "ns of processor time per frame (a frame: one sample of every channel), median of $rounds rounds of 3 × ${seconds} s each;"
echo "48000 Hz, 512-frame blocks, stereo noise at ±0.5; worst block: its share of the block's real-time budget;"
echo "load average before: $loadBefore, after: $loadAfter ($(nproc) processors)"
echo
# A time in ns to three figures or so: 0.24, 8.31, 14.6, 57.0, 112.
ns3() { awk -v v="$1" 'BEGIN { printf (v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f"), v }'; }
trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }
# Cells of the variants of a row joined as "a / b".
joined() { local out=$1; shift; for cell in "$@"; do out+=" / $cell"; done; echo "$out"; }

echo "| ours | ns per frame | worst block | peer | ns per frame | ours / peer |"
echo "|---|---|---|---|---|---|"
for row in "${rows[@]}"; do
  IFS='|' read -r ours variants peer peerId <<< "$row"
  ours=$(trim "$ours") variants=$(trim "$variants") peer=$(trim "$peer") peerId=$(trim "$peerId")
  peerNs='' peerCell='—'
  if [[ "$peerId" != "-" ]]; then
    peerCell=$(summary "$peerId")
    if [[ "$peerCell" != failed* ]]; then
      read -r peerNs _ <<< "$peerCell"
      peerCell=$(ns3 "$peerNs")
    fi
  fi
  nsCells=() worstCells=() ratioCells=()
  IFS=/ read -ra variantIds <<< "$variants"
  for id in "${variantIds[@]}"; do
    s=$(summary "$id")
    if [[ "$s" == failed* ]]; then
      nsCells+=("$s") worstCells+=("—") ratioCells+=("—")
      continue
    fi
    read -r ns worst <<< "$s"
    nsCells+=("$(ns3 "$ns")")
    worstCells+=("$(awk -v v="$worst" 'BEGIN { printf (v >= 0.1 ? "%.2f %%" : "%.2g %%"), v }')")
    ratioCells+=("$(awk -v a="$ns" -v b="$peerNs" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "—" }')")
  done
  ratio=$(joined "${ratioCells[@]}")
  [[ -z "$peerNs" ]] && ratio='—'
  echo "| $ours | $(joined "${nsCells[@]}") | $(joined "${worstCells[@]}") | $peer | $peerCell | $ratio |"
done

# The small-block table: ns per frame at each block length (median over the
# rounds), the fixed cost of a call (the line through the two shortest blocks'
# call times, where it meets 0 frames: what a call costs beyond its frames,
# the host's timing of each block included) and ours / peer at each length.
smallMedian() {
  printf '%s' "${smallFigures[$1]:-}" | awk '
    { v[NR] = $1 }
    END {
      if (NR == 0) { print ""; exit }
      for (i = 2; i <= NR; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      printf "%.4f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    }'
}
# "ns@b1 ns@b2 ..." for blocks "b1 b2 ..." (the small ones and 512), empty cells "-".
perFrame() {
  local id=$1 out=() b s
  for b in $smallBlocks; do
    s=$(smallMedian "$id:$b"); out+=("${s:--}")
  done
  s=$(summary "$id")
  if [[ "$s" == failed* ]]; then out+=("-"); else out+=("${s%% *}"); fi
  echo "${out[*]}"
}
fixedCost() {
  local blocks=($smallBlocks) ns=($1)
  [[ ${#blocks[@]} -ge 2 && "${ns[0]}" != - && "${ns[1]}" != - ]] || { echo "—"; return; }
  awk -v b1="${blocks[0]}" -v b2="${blocks[1]}" -v n1="${ns[0]}" -v n2="${ns[1]}" \
    'BEGIN { t1 = b1 * n1; t2 = b2 * n2; printf "%.0f", t1 - b1 * (t2 - t1) / (b2 - b1) }'
}
cells() { local out=() v; for v in $1; do if [[ "$v" == - ]]; then out+=("—"); else out+=("$(ns3 "$v")"); fi; done; joined "${out[@]}"; }
ratios() {
  local a=($1) b=($2) out=() i
  for i in "${!a[@]}"; do
    if [[ "${a[$i]}" == - || "${b[$i]:--}" == - ]]; then out+=("—")
    else out+=("$(awk -v x="${a[$i]}" -v y="${b[$i]}" 'BEGIN { printf "%.2f", x / y }')"); fi
  done
  joined "${out[@]}"
}
if [[ -n "$smallBlocks" ]]; then
  echo
  echo "Small blocks: ns of processor time per frame in blocks of $(echo $smallBlocks | tr ' ' '/')/512 frames, same rounds;"
  echo "fixed: ns a call costs beyond its frames (from the $(echo $smallBlocks | cut -d' ' -f1,2 | tr ' ' '/')-frame calls, the host's timing of each block included)"
  echo
  echo "| ours | ns per frame | fixed ns | peer | ns per frame | fixed ns | ours / peer |"
  echo "|---|---|---|---|---|---|---|"
  for row in "${rows[@]}"; do
    IFS='|' read -r _ variants peer peerId <<< "$row"
    variants=$(trim "$variants") peer=$(trim "$peer") peerId=$(trim "$peerId")
    peerNs='' peerCells='—' peerFixed='—'
    if [[ "$peerId" != "-" ]]; then
      peerNs=$(perFrame "$peerId") peerCells=$(cells "$peerNs") peerFixed=$(fixedCost "$peerNs")
    fi
    IFS=/ read -ra variantIds <<< "$variants"
    for id in "${variantIds[@]}"; do
      ns=$(perFrame "$id")
      ratio='—'
      [[ -n "$peerNs" ]] && ratio=$(ratios "$ns" "$peerNs")
      echo "| $id | $(cells "$ns") | $(fixedCost "$ns") | ${peerId/#-/—} | $peerCells | $peerFixed | $ratio |"
    done
  done
fi

# Instantiation: one library a line of bench_instances, in row order, each
# library once (a peer of several rows, a variant of the same plug-in).
instancesTool=${BENCH_INSTANCES:-$build/bench/load/bench_instances}
instances=${INSTANCES:-200}
[[ "$instances" =~ ^[1-9][0-9]*$ ]] || { echo "bench-peers: INSTANCES must be a whole number, got \"$instances\"" >&2; exit 2; }
if [[ ! -x "$instancesTool" ]]; then
  echo "bench-peers: $instancesTool is not built: no instantiation table" >&2
  exit 0
fi
declare -A nameOfLibrary
arguments=()
firstVariant() { local v=${1%%/*}; trim "$v"; }
for row in "${rows[@]}"; do
  IFS='|' read -r _ variants _ peerId <<< "$row"
  for id in "$(firstVariant "$variants")" "$(trim "$peerId")"; do
    [[ "$id" == "-" ]] && continue
    lib=${library[$id]}
    [[ -n "${nameOfLibrary[$lib]:-}" ]] && continue
    nameOfLibrary[$lib]=$id
    arguments+=("$id=$lib")
  done
done
echo "instantiation: $instances instances a library" >&2
declare -A createUs keptKiB
while read -r line; do
  name='' create='' kept=''
  for pair in $line; do
    case "$pair" in
      name=*) name=${pair#*=} ;;
      create_us=*) create=${pair#*=} ;;
      kept_kib=*) kept=${pair#*=} ;;
    esac
  done
  [[ -n "$name" && -n "$create" && -n "$kept" ]] || continue
  createUs[$name]=$create keptKiB[$name]=$kept
done < <("$instancesTool" --kv --no-editor --instances "$instances" "${arguments[@]}")

echo
echo "One more instance, made as a host makes it (entry point, open, rate, block size, resume) with the"
echo "library loaded and $instances of its instances alive: median µs to make it, KiB of heap each keeps"
echo
echo "| ours | µs to make | KiB kept | peer | µs to make | KiB kept | ours / peer (time / memory) |"
echo "|---|---|---|---|---|---|---|"
# A figure to three figures or so, or "failed" when bench_instances gave none.
figure() { [[ -n "$1" ]] && ns3 "$1" || echo "failed"; }
for row in "${rows[@]}"; do
  IFS='|' read -r ours variants peer peerId <<< "$row"
  ours=$(trim "$ours") peer=$(trim "$peer") peerId=$(trim "$peerId")
  id=${nameOfLibrary[${library[$(firstVariant "$variants")]}]}
  oursCreate=${createUs[$id]:-} oursKept=${keptKiB[$id]:-}
  peerCells='— | —' ratio='—'
  if [[ "$peerId" != "-" ]]; then
    pid=${nameOfLibrary[${library[$peerId]}]}
    peerCreate=${createUs[$pid]:-} peerKept=${keptKiB[$pid]:-}
    peerCells="$(figure "$peerCreate") | $(figure "$peerKept")"
    if [[ -n "$oursCreate" && -n "$peerCreate" ]]; then
      # Two places, or two figures below 0.01 (a peer far heavier than ours).
      ratio=$(awk -v a="$oursCreate" -v b="$peerCreate" -v c="$oursKept" -v d="$peerKept" '
        function r(x, y) { return y > 0 ? sprintf(x / y >= 0.01 ? "%.2f" : "%.2g", x / y) : "—" }
        BEGIN { printf "%s / %s", r(a, b), r(c, d) }')
    fi
  fi
  echo "| $ours | $(figure "$oursCreate") | $(figure "$oursKept") | $peer | $peerCells | $ratio |"
done
