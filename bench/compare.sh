#!/usr/bin/env bash
# Two builds of the program side by side: items 1, 2 and 3 (report,
# extraction, listing) on call logs and monthly logs of 4 MiB, 256 MiB and
# 1 GiB, each run one process started from the shell with its keys read
# from a file, as bench/run.sh runs it. Rounds interleave the old binary,
# the new one and `wc -l` on the same log, in turn order changing from
# round to round; the figures are medians of the ratios within each round,
# so that a busy machine slows all three alike. Every item runs held to one
# processor (`taskset -c CPU`, the same for all three) and unpinned. Before
# any timing, both binaries must give the same answers (the report and the
# listing through the commands for scripts, and the same monthly log).
#
#   bench/compare.sh [options] OLD_TOLLOG NEW_TOLLOG
#
#   --data DIR      where the logs are, made there first where missing
#                   (DIR/SIZE/call/TOLLOG.TIM, DIR/SIZE/monthly/TOLLOG03.LOG;
#                   item 2 writes DIR/SIZE/call/TOLLOG03.LOG); default: a
#                   temporary folder, removed at the end
#   --gen PATH      gen_calllog to make them with (default: built in
#                   build-bench/ from this tree)
#   --sizes LIST    log sizes, as gen_calllog takes them (default "4M 256M 1G")
#   --items LIST    items (default "1 2 3")
#   --modes LIST    "pinned" and/or "unpinned" (default both)
#   --cpu N         the processor of the pinned runs (default: the last one
#                   this process may use)
#   --rounds N      rounds per figure (default 11)
#   --small-rounds N  rounds for logs below 64 MiB (default 41)
#
# Prints one row per size, item and mode: the medians of new/old, old/wc and
# new/wc, the median times in milliseconds, and each side's peak resident
# memory (KiB, from GNU time, one run unpinned).
set -u -o pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
data=""
gen=""
sizes="4M 256M 1G"
items="1 2 3"
modes="pinned unpinned"
cpu=""
rounds=11
small_rounds=41

usage() {
  sed -n '/^#   bench/,/^# new\/wc/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case $1 in
    --data) data=$2; shift ;;
    --gen) gen=$2; shift ;;
    --sizes) sizes=$2; shift ;;
    --items) items=$2; shift ;;
    --modes) modes=$2; shift ;;
    --cpu) cpu=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    --small-rounds) small_rounds=$2; shift ;;
    -h | --help) usage ;;
    -*) echo "compare.sh: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
  shift
done
[ $# = 2 ] || usage
old=$(realpath "$1")
new=$(realpath "$2")

note() { printf '%s\n' "$*" >&2; }
die() { note "compare.sh: $*"; exit 1; }

for tool in taskset awk cmp wc; do
  command -v $tool > /dev/null || die "$tool is needed"
done
[ -x /usr/bin/time ] || die "GNU time (/usr/bin/time, package time) is needed for the peak memory"
[ -x "$old" ] || die "not a program: $old"
[ -x "$new" ] || die "not a program: $new"
if [ -z "$cpu" ]; then
  cpu=$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | sed 's/.*-//' | sort -n | tail -1)
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tollog-compare.XXXXXX")
cleanup() { rm -rf "$tmp"; }
trap cleanup EXIT
trap 'exit 130' INT TERM
if [ -z "$data" ]; then data=$tmp/data; fi
mkdir -p "$data"

# ---------------------------------------------------------------- the logs

bytes_of() { # gen_calllog's size text in bytes
  local n=${1%[KMG]}
  case $1 in
    *K) echo $((n * 1024)) ;;
    *M) echo $((n * 1024 * 1024)) ;;
    *G) echo $((n * 1024 * 1024 * 1024)) ;;
    *) echo "$n" ;;
  esac
}
need_gen() {
  [ -n "$gen" ] && return
  local build=$root/build-bench
  note "building gen_calllog in $build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLLOG_BENCH=ON -DBUILD_TESTING=OFF \
    > "$tmp/gen-build.log" 2>&1 && ninja -C "$build" gen_calllog >> "$tmp/gen-build.log" 2>&1 ||
    { tail -20 "$tmp/gen-build.log" >&2; die "gen_calllog did not build"; }
  gen=$build/bench/gen_calllog
}
seed=1
for size in $sizes; do
  mkdir -p "$data/$size/call" "$data/$size/monthly"
  seed=$((seed + 2))
  if [ ! -s "$data/$size/call/TOLLOG.TIM" ]; then
    need_gen
    note "making a $size call log"
    "$gen" --seed "$seed" "$size" "$data/$size/call/TOLLOG.TIM" || die "gen_calllog failed"
  fi
  if [ ! -s "$data/$size/monthly/TOLLOG03.LOG" ]; then
    need_gen
    note "making a $size monthly log"
    "$gen" --monthly --month 3 --seed $((seed + 1)) "$size" "$data/$size/monthly/TOLLOG03.LOG" ||
      die "gen_calllog failed"
  fi
done

# ---------------------------------------------------------------- runs

# The keys of each item, read by the program from a file: the item's
# function key (";" "<" "=" are F1 F2 F3 to the menu), the month and Enter,
# a key for the key-wait prompt, and ">" (F4) to end the program.
printf ';03\rx>' > "$tmp/keys1"
printf '<03\rx>' > "$tmp/keys2"
printf '=03\rx>' > "$tmp/keys3"

dir_of() { if [ "$2" = 3 ]; then echo "$data/$1/monthly"; else echo "$data/$1/call"; fi; }
log_of() { if [ "$2" = 3 ]; then echo "$data/$1/monthly/TOLLOG03.LOG"; else echo "$data/$1/call/TOLLOG.TIM"; fi; }

# run WHO SIZE ITEM PIN: one run; RC its status, T its microseconds.
run() {
  local who=$1 dir log pin=()
  dir=$(dir_of "$2" "$3")
  log=$(log_of "$2" "$3")
  [ -n "$4" ] && pin=(taskset -c "$4")
  local start=${EPOCHREALTIME/./}
  case $who in
    old) (cd "$dir" && exec "${pin[@]}" "$old" < "$tmp/keys$3" > /dev/null) ;;
    new) (cd "$dir" && exec "${pin[@]}" "$new" < "$tmp/keys$3" > /dev/null) ;;
    wc) (cd "$dir" && exec "${pin[@]}" wc -l "$log" > /dev/null) ;;
  esac
  RC=$?
  T=$((${EPOCHREALTIME/./} - start))
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }
ms() { awk -v t="$1" 'BEGIN { printf "%.2f", t / 1000 }'; }

# The six orders of the three, taken in turn.
orders=("old new wc" "new wc old" "wc old new" "new old wc" "old wc new" "wc new old")

# measure SIZE ITEM PIN ROUNDS: prints the row's figures.
measure() {
  local size=$1 item=$2 pin=$3 n=$4 i who failed=0
  local -a r_new_old=() r_old_wc=() r_new_wc=() t_old=() t_new=() t_wc=()
  for who in old new wc; do run $who "$size" "$item" "$pin"; done  # warm-up
  for ((i = 0; i < n; i++)); do
    local -A t=()
    for who in ${orders[i % 6]}; do
      run $who "$size" "$item" "$pin"
      t[$who]=$T
      [ "$RC" = 0 ] || failed=$((failed + 1))
    done
    r_new_old+=("$(ratio "${t[new]}" "${t[old]}")")
    r_old_wc+=("$(ratio "${t[old]}" "${t[wc]}")")
    r_new_wc+=("$(ratio "${t[new]}" "${t[wc]}")")
    t_old+=("${t[old]}") t_new+=("${t[new]}") t_wc+=("${t[wc]}")
  done
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s' "$(median "${r_new_old[@]}")" "$(median "${r_old_wc[@]}")" \
    "$(median "${r_new_wc[@]}")" "$(ms "$(median "${t_old[@]}")")" "$(ms "$(median "${t_new[@]}")")" \
    "$(ms "$(median "${t_wc[@]}")")" "$n" "$failed"
}

# Peak resident memory in KiB of one unpinned run.
peak_rss() {
  local who=$1 size=$2 item=$3 dir bin
  dir=$(dir_of "$size" "$item")
  if [ "$who" = old ]; then bin=$old; else bin=$new; fi
  (cd "$dir" && /usr/bin/time -f %M -o "$tmp/rss" "$bin" < "$tmp/keys$item" > /dev/null) && cat "$tmp/rss"
}

# ---------------------------------------------------------------- answers

for size in $sizes; do
  call=$data/$size/call
  monthly=$data/$size/monthly
  (cd "$call" && "$old" report 03) > "$tmp/report.old" 2>&1
  (cd "$call" && "$new" report 03) > "$tmp/report.new" 2>&1
  cmp -s "$tmp/report.old" "$tmp/report.new" || die "$size: the reports differ (see both with 'report 03')"
  (cd "$monthly" && "$old" listing 03) > "$tmp/listing.old" 2>&1
  (cd "$monthly" && "$new" listing 03) > "$tmp/listing.new" 2>&1
  cmp -s "$tmp/listing.old" "$tmp/listing.new" || die "$size: the listings differ"
  (cd "$call" && "$old" extract 03 > /dev/null && mv TOLLOG03.LOG "$tmp/extract.old") || die "$size: old extract failed"
  (cd "$call" && "$new" extract 03 > /dev/null) || die "$size: new extract failed"
  cmp -s "$tmp/extract.old" "$call/TOLLOG03.LOG" || die "$size: the monthly logs differ"
  rm -f "$tmp/extract.old"
  note "$size: both give the same report, monthly log and listing"
done

# ---------------------------------------------------------------- figures

note "old: $old"
note "new: $new"
note "pinned runs on processor $cpu; rounds: $rounds ($small_rounds below 64 MiB)"
printf 'size\titem\tmode\tnew/old\told/wc\tnew/wc\told_ms\tnew_ms\twc_ms\trounds\tfailed\told_kib\tnew_kib\n'
for size in $sizes; do
  n=$rounds
  [ "$(bytes_of "$size")" -lt $((64 * 1024 * 1024)) ] && n=$small_rounds
  for f in "$(log_of "$size" 1)" "$(log_of "$size" 3)"; do cat "$f" > /dev/null; done
  for item in $items; do
    rss_old=$(peak_rss old "$size" "$item")
    rss_new=$(peak_rss new "$size" "$item")
    for mode in $modes; do
      pin=""
      [ "$mode" = pinned ] && pin=$cpu
      printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$item" "$mode" "$(measure "$size" "$item" "$pin" "$n")" \
        "$rss_old" "$rss_new"
    done
  done
done
