#!/usr/bin/env bash
# The performance benchmark: builds a release binary in build-bench/, makes
# the logs in a temporary folder, measures every goal side by side in one
# run and prints one table (figure, goal, measured median, verdict).
#
#   bench/run.sh [--quick] [--pairs N] [--idle SECONDS] [--micro]
#
#   --quick    logs of 4, 16 and 64 MiB instead of 64 MiB, 256 MiB and 1 GiB,
#              and long lines of a sixteenth of their size (checks the script
#              itself; the figures mean little, and the FAIL rows it shows are
#              expected)
#   --pairs N  interleaved pairs per ratio (default 9, at least 5 for a verdict)
#   --idle S   seconds of each idle measurement (default 10)
#   --micro    also run the micro benchmarks afterwards
#
# Every time is wall-clock time from start to exit, taken as ratios of runs
# made right after one another, so that a busy machine slows both sides.
set -u -o pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bench=$root/bench
build=$root/build-bench

quick=0
pairs=9
idle=10
micro=0
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 ;;
    --pairs) pairs=$2; shift ;;
    --idle) idle=$2; shift ;;
    --micro) micro=1 ;;
    *) echo "usage: bench/run.sh [--quick] [--pairs N] [--idle SECONDS] [--micro]" >&2; exit 2 ;;
  esac
  shift
done

mib=$((1024 * 1024))
if [ $quick = 1 ]; then
  small=4M; mid=16M; big=64M; monthly=16M; monthly_small=4M
  small_name="4 MiB"; mid_name="16 MiB"; big_name="64 MiB"; monthly_name="16 MiB"; monthly_small_name="4 MiB"
  # The long lines: unused before records, alone, LF-only line ends, before
  # an elapsed-time field.
  unused_line=$((64 * mib)); huge_line=$((256 * mib)); lf_only=16M; field_after=$((16 * mib))
  unused_name="64 MiB"; huge_name="256 MiB"; lf_name="16 MiB"; field_name="16 MiB"
else
  small=64M; mid=256M; big=1G; monthly=256M; monthly_small=64M
  small_name="64 MiB"; mid_name="256 MiB"; big_name="1 GiB"; monthly_name="256 MiB"; monthly_small_name="64 MiB"
  unused_line=$((1024 * mib)); huge_line=$((4096 * mib)); lf_only=256M; field_after=$((256 * mib))
  unused_name="1 GiB"; huge_name="4 GiB"; lf_name="256 MiB"; field_name="256 MiB"
fi

note() { printf '%s\n' "$*" >&2; }
die() { note "run.sh: $*"; exit 1; }

# ---------------------------------------------------------------- tools

for tool in cmake ninja awk tmux; do
  command -v $tool > /dev/null || die "$tool is needed"
done
if [ ! -x /usr/bin/time ]; then
  note "installing GNU time for the peak memory figures"
  if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time > /dev/null 2>&1 ||
      { apt-get update -qq > /dev/null 2>&1 && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time > /dev/null 2>&1; }
  else
    sudo apt-get install -y -qq time > /dev/null 2>&1
  fi
fi

# ---------------------------------------------------------------- build

note "building the release binary in $build"
mkdir -p "$build"
build_log=$build/bench-build.log
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLLOG_BENCH=ON -DBUILD_TESTING=OFF \
  > "$build_log" 2>&1 || { cat "$build_log" >&2; die "configure failed"; }
ninja -C "$build" tollog gen_calllog >> "$build_log" 2>&1 || { tail -30 "$build_log" >&2; die "build failed"; }
tollog=$build/tollog
gen=$build/bench/gen_calllog

# ---------------------------------------------------------------- files

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tollog-bench.XXXXXX")
sock=tollog-bench-$$
tmux_() { tmux -L "$sock" -f "$tmp/tmux.conf" "$@"; }
cleanup() {
  tmux -L "$sock" kill-server 2> /dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

note "making the logs in $tmp"
mkdir -p "$tmp"/{small,mid,big,mid_awk,monthly,monthly_small,check,check_awk,empty}
"$gen" --seed 64 "$small" "$tmp/small/TOLLOG.TIM" || die "gen_calllog failed"
"$gen" --seed 256 "$mid" "$tmp/mid/TOLLOG.TIM" || die "gen_calllog failed"
"$gen" --seed 1024 "$big" "$tmp/big/TOLLOG.TIM" || die "gen_calllog failed"
"$gen" --monthly --month 3 --seed 3 "$monthly" "$tmp/monthly/TOLLOG03.LOG" || die "gen_calllog failed"
"$gen" --monthly --month 3 --seed 4 "$monthly_small" "$tmp/monthly_small/TOLLOG03.LOG" || die "gen_calllog failed"
: > "$tmp/empty/TOLLOG.TIM"
ln -s ../mid/TOLLOG.TIM "$tmp/mid_awk/TOLLOG.TIM"
ln -s ../small/TOLLOG.TIM "$tmp/check/TOLLOG.TIM"
ln -s ../small/TOLLOG.TIM "$tmp/check_awk/TOLLOG.TIM"

# Long lines, from plain tools: a line of `count` Z (never a date line, never
# a disconnect line), then what follows.
z_line() { head -c "$1" /dev/zero | tr '\0' Z; }
records() { # count: records of month 3
  local i
  for ((i = 1; i <= $1; i++)); do printf '3/%02d/87 10:00 Dial CAPAL\r\nCONNECT 2400\r\nD CAPAL 00:00:01:02 Disconnect\r\n' $((i % 28 + 1)); done
}
note "making the long lines ($huge_name the longest; $(df -h --output=avail "$tmp" | tail -1 | tr -d ' ') free there)"
mkdir -p "$tmp"/{unused,huge,lf_only,field_after}
{ z_line "$unused_line"; printf '\r\n'; records 100; } > "$tmp/unused/TOLLOG.TIM"
{ z_line "$huge_line"; printf '\r\n'; records 1; } > "$tmp/huge/TOLLOG.TIM"
"$gen" --seed 7 "$lf_only" "$tmp/lf_only/full" && tr -d '\r' < "$tmp/lf_only/full" > "$tmp/lf_only/TOLLOG.TIM" && rm "$tmp/lf_only/full"
{ printf '3/01/87 10:00 Dial CAPAL\r\nD CAPAL '; z_line "$field_after"; printf ' 00:01:02:03 Disconnect\r\n'; } > "$tmp/field_after/TOLLOG03.LOG"

logs=("$tmp"/{small,mid,big,unused}/TOLLOG.TIM "$tmp"/{monthly,monthly_small}/TOLLOG03.LOG)
for f in "${logs[@]}"; do cat "$f" > /dev/null; done
if command -v fincore > /dev/null; then
  for f in "${logs[@]}"; do
    read -r cached size < <(fincore -b -n -o RES,SIZE "$f")
    [ "$cached" -ge "$size" ] || note "warning: only $cached of $size bytes of $f are in the file cache"
  done
fi
bytes() { stat -c %s "$1"; }

# ---------------------------------------------------------------- helpers

# The keys the program reads, each set in a file: the function key of the
# item (";" "<" "=" are F1 F2 F3 to the menu), the month and Enter, any key
# for the key-wait prompt, and ">" (F4) to end the program. The program
# reads them from the file, so that its run, like wc's, is one process
# started from the shell, with no pipe and no second process to feed it.
keys1=$tmp/keys1 keys2=$tmp/keys2 keys3=$tmp/keys3
printf ';03\rx>' > "$keys1"
printf '<03\rx>' > "$keys2"
printf '=03\rx>' > "$keys3"

# T: microseconds of the command; RC: its exit status.
timed() {
  local start=${EPOCHREALTIME/./}
  "$@"
  RC=$?
  T=$((${EPOCHREALTIME/./} - start))
}
run_wc() { wc -l "$1" > /dev/null; }
# A third argument holds the run to that processor (where nothing is read ahead).
run_tollog() { (cd "$1" && exec ${3:+taskset -c "$3"} "$tollog" < "$2" > /dev/null); }
run_awk() { (cd "$1" && awk -v month=03 -f "$bench/awk/month.awk" -f "$bench/awk/$2.awk" "$3" > /dev/null); }

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
at_most() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }

# Interleaved pairs of "first ..." and "second ...", alternating which runs
# first; RATIO is the median of second/first, FAILED the count of runs of
# the second command that did not exit with status 0. Each command runs once
# untimed first: the kernel may have let part of a log go from the file
# cache since it was read (proactive reclaim drops pages not used for a
# while), and a run that reads from the disk measures the disk.
pairs_of() {
  local -a first=() second=() ratios=()
  local i a b
  local split
  for ((split = 1; split <= $#; split++)); do [ "${!split}" = "--" ] && break; done
  first=("${@:1:split-1}")
  second=("${@:split+1}")
  FAILED=0
  "${first[@]}"
  "${second[@]}"
  for ((i = 0; i < pairs; i++)); do
    if ((i % 2 == 0)); then
      timed "${first[@]}"; a=$T
      timed "${second[@]}"; b=$T; [ $RC = 0 ] || FAILED=$((FAILED + 1))
    else
      timed "${second[@]}"; b=$T; [ $RC = 0 ] || FAILED=$((FAILED + 1))
      timed "${first[@]}"; a=$T
    fi
    ratios+=("$(calc %.4f "$b / $a")")
    FIRST_T[i]=$a
    SECOND_T[i]=$b
  done
  RATIO=$(median "${ratios[@]}")
}

FIRST_T=() SECOND_T=()
rows=()
row() { rows+=("$1|$2|$3|$4"); }
verdict() { if [ -n "$2" ]; then echo "FAIL ($2)"; elif [ "$1" = 0 ]; then echo FAIL; else echo PASS; fi; }
pass_if() { if "$@"; then echo 1; else echo 0; fi; }

# ---------------------------------------------------------------- tmux

cat > "$tmp/tmux.conf" << 'EOF'
set -g status off
set -g remain-on-exit on
set -g history-limit 0
EOF
screen_of() { tmux_ capture-pane -p -t "$1"; }
# Waits until the pane shows the text (or the timeout passes).
wait_for() {
  local pane=$1 text=$2 limit=$3 start=$SECONDS
  while ((SECONDS - start < limit)); do
    screen_of "$pane" | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  return 1
}
wait_without() {
  local pane=$1 text=$2 limit=$3 start=$SECONDS
  while ((SECONDS - start < limit)); do
    screen_of "$pane" | grep -qF -- "$text" || return 0
    sleep 0.05
  done
  return 1
}
# Percent of one core that the process used over the idle period.
idle_cpu() {
  local pid=$1 ticks=$(getconf CLK_TCK) before after
  sleep 0.5
  [ -r "/proc/$pid/stat" ] || { echo "gone"; return; }
  before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  sleep "$idle"
  [ -r "/proc/$pid/stat" ] || { echo "gone"; return; }
  after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  calc %.2f "100 * ($after - $before) / $ticks / $idle"
}

# ---------------------------------------------------------------- checks

# What the awk scripts say, to compare the program's screens and files with.
(cd "$tmp/check_awk" &&
  awk -v month=03 -f "$bench/awk/month.awk" -f "$bench/awk/total.awk" TOLLOG.TIM > total.txt &&
  awk -v month=03 -f "$bench/awk/month.awk" -f "$bench/awk/extract.awk" TOLLOG.TIM &&
  awk -v month=03 -f "$bench/awk/month.awk" -f "$bench/awk/listing.awk" TOLLOG03.LOG > listing.txt) ||
  die "the awk scripts failed"

# The report's screen holds each label followed by its figure (a date
# covers the last dot of its label).
report_matches() {
  local screen=$1 first last total
  first=$(sed -n 's/^first //p' "$tmp/check_awk/total.txt")
  last=$(sed -n 's/^last //p' "$tmp/check_awk/total.txt")
  total=$(sed -n 's/^total //p' "$tmp/check_awk/total.txt")
  [ -n "$total" ] &&
    grep -qF -- "The first date was.....$first " "$screen" &&
    grep -qF -- "The last date was......$last " "$screen" &&
    grep -qF -- "Total time...Hours: $total " "$screen"
}
# The listing's screen holds each city name, padded to 15 columns, followed
# by its hours and minutes and no further digit.
listing_matches() {
  local screen=$1 city time pattern
  while IFS='|' read -r city time; do
    pattern=$(printf '%-15s%s' "$city" "$time" | sed 's/[.[\*^$]/\\&/g')
    grep -qE -- "$pattern([^0-9]|\$)" "$screen" || return 1
  done < "$tmp/check_awk/listing.txt"
}

note "checking the three items and the idle figures in an 80x25 tmux pane (about $((3 * idle + 5)) s)"
check1=0 check2=0 check3=0 idle_menu="not reached" idle_entry="not reached" idle_prompt="not reached"
tmux_ new-session -d -s check -x 80 -y 25 -c "$tmp/check" "exec '$tollog'"
pid=$(tmux_ display -p -t check '#{pane_pid}')
size=$(tmux_ display -p -t check '#{pane_width}x#{pane_height}')
[ "$size" = 80x25 ] || note "warning: the tmux pane is $size"
# From the key-wait prompt back to the menu, then the item's key, the month
# and Enter, and the wait for the item's key-wait prompt.
run_item_in_pane() { # item-key month-question
  tmux_ send-keys -t check -l x
  wait_without check "Press Any Key to Continue" 10 || return
  wait_for check "Select with Highlighted bar" 10 || return
  tmux_ send-keys -t check -l "$1"
  wait_for check "$2" 10 || return
  tmux_ send-keys -t check -l 03; tmux_ send-keys -t check Enter
  wait_for check "Press Any Key to Continue" 120
}
session() {
  wait_for check "Select with Highlighted bar" 10 || return
  idle_menu=$(idle_cpu "$pid")
  tmux_ send-keys -t check -l '\;'  # a lone ";" would end the tmux command
  wait_for check "What month (01..12)" 10 || return
  idle_entry=$(idle_cpu "$pid")
  tmux_ send-keys -t check -l 03; tmux_ send-keys -t check Enter
  wait_for check "Press Any Key to Continue" 120 || return
  screen_of check > "$tmp/screen1.txt"
  check1=$(pass_if report_matches "$tmp/screen1.txt")
  idle_prompt=$(idle_cpu "$pid")
  run_item_in_pane '<' "What month (01..12)" || return
  check2=$(pass_if cmp -s "$tmp/check/TOLLOG03.LOG" "$tmp/check_awk/TOLLOG03.LOG")
  run_item_in_pane '=' "What month do you want" || return
  screen_of check > "$tmp/screen3.txt"
  check3=$(pass_if listing_matches "$tmp/screen3.txt")
  tmux_ send-keys -t check -l x
  wait_without check "Press Any Key to Continue" 10 || return
  wait_for check "Select with Highlighted bar" 10 || return
  tmux_ send-keys -t check -l '>'
}
session
tmux_ kill-session -t check 2> /dev/null

# ---------------------------------------------------------------- goal 1

note "goal 1: each item against wc -l ($pairs interleaved pairs each)"
big_log=$tmp/big/TOLLOG.TIM
mid_log=$tmp/mid/TOLLOG.TIM
pairs_of run_wc "$big_log" -- run_tollog "$tmp/big" "$keys1"
ratio1=$RATIO; fail1=$FAILED
wc_speed=$(calc %.1f "$(bytes "$big_log") / $(median "${FIRST_T[@]}") / 1000")
pairs_of run_wc "$mid_log" -- run_tollog "$tmp/mid" "$keys1"
ratio1m=$RATIO; fail1=$((fail1 + FAILED))
pairs_of run_wc "$big_log" -- run_tollog "$tmp/big" "$keys2"
ratio2=$RATIO; fail2=$FAILED
pairs_of run_wc "$mid_log" -- run_tollog "$tmp/mid" "$keys2"
ratio2m=$RATIO; fail2=$((fail2 + FAILED))
monthly_log=$tmp/monthly/TOLLOG03.LOG
pairs_of run_wc "$monthly_log" -- run_tollog "$tmp/monthly" "$keys3"
ratio3=$RATIO; fail3=$FAILED
[ -s "$tmp/big/TOLLOG03.LOG" ] || check2=0
pairs_of run_wc "$tmp/unused/TOLLOG.TIM" -- run_tollog "$tmp/unused" "$keys2"
ratio_unused=$RATIO; fail_unused=$FAILED
unused_written=$(grep -c '^D CAPAL' "$tmp/unused/TOLLOG03.LOG" 2> /dev/null)
# Item 1 against itself held to one processor, where nothing is read ahead:
# what the second thread gained in this run. Near 1.0 it gained nothing,
# and the ratios to wc -l above are likely the slow ones (the README says
# when that happens).
ratio_ahead=n/a
if command -v taskset > /dev/null; then
  cpus=$(taskset -pc $$ | sed 's/.*: //')
  pairs_of run_tollog "$tmp/big" "$keys1" "${cpus%%[-,]*}" -- run_tollog "$tmp/big" "$keys1"
  ratio_ahead=${RATIO}x
fi

problem() { # exit failures, then wrong output
  if [ "$1" != 0 ]; then echo "$1 runs failed"; elif [ "$2" != 1 ]; then echo "wrong output"; fi
}
p1=$(problem "$fail1" "$check1"); p2=$(problem "$fail2" "$check2"); p3=$(problem "$fail3" "$check3")
p_unused=$(problem "$fail_unused" "$([ "$unused_written" = 100 ] && echo 1 || echo 0)")
few=""; [ "$pairs" -ge 5 ] || few=" (too few pairs)"
row "item 1 report / wc -l, $mid_name call log" "<= 1.3x" "${ratio1m}x" "$(verdict "$(pass_if at_most "$ratio1m" 1.3)" "$p1")$few"
row "item 1 report / wc -l, $big_name call log" "<= 1.3x" "${ratio1}x" "$(verdict "$(pass_if at_most "$ratio1" 1.3)" "$p1")$few"
row "item 2 extraction / wc -l, $mid_name call log" "<= 1.3x" "${ratio2m}x" "$(verdict "$(pass_if at_most "$ratio2m" 1.3)" "$p2")$few"
row "item 2 extraction / wc -l, $big_name call log" "<= 1.3x" "${ratio2}x" "$(verdict "$(pass_if at_most "$ratio2" 1.3)" "$p2")$few"
row "item 3 listing / wc -l, $monthly_name monthly log" "<= 2.0x" "${ratio3}x" "$(verdict "$(pass_if at_most "$ratio3" 2.0)" "$p3")$few"
row "item 2 / wc -l, $unused_name unused line + 100 records" "<= 2.0x" "${ratio_unused}x" "$(verdict "$(pass_if at_most "$ratio_unused" 2.0)" "$p_unused")$few"
row "item 1 read ahead / on one processor, $big_name" "(told)" "$ratio_ahead" "-"

# The report's command for scripts against item 1 on the same log: one
# scan that paints nothing, so it may cost no more than the screen's.
run_report_command() { (cd "$1" && exec "$tollog" report 03 > /dev/null); }
pairs_of run_tollog "$tmp/mid" "$keys1" -- run_report_command "$tmp/mid"
ratio_cmd=$RATIO; fail_cmd=$FAILED
# Its figures are those of total.awk.
command_matches() {
  (cd "$tmp/check" && "$tollog" report 03) |
    awk -F '\t' '$1 == "total" { print "total " $2 " Min: " $3 " Sec: " $4; next } { print $1 " " $2 }' |
    cmp -s - "$tmp/check_awk/total.txt"
}
p_cmd=$(problem "$fail_cmd" "$(pass_if command_matches)")
row "tollog report 03 / item 1, $mid_name call log" "<= 1.0x" "${ratio_cmd}x" "$(verdict "$(pass_if at_most "$ratio_cmd" 1.0)" "$p_cmd")$few"

# ---------------------------------------------------------------- goal 2

note "goal 2: each item against its awk script"
pairs_of run_tollog "$tmp/mid" "$keys1" -- run_awk "$tmp/mid_awk" total TOLLOG.TIM
awk1=$RATIO
pairs_of run_tollog "$tmp/mid" "$keys2" -- run_awk "$tmp/mid_awk" extract TOLLOG.TIM
awk2=$RATIO
cmp -s "$tmp/mid/TOLLOG03.LOG" "$tmp/mid_awk/TOLLOG03.LOG" || check2=0
p2=$(problem "$fail2" "$check2")
pairs_of run_tollog "$tmp/monthly" "$keys3" -- run_awk "$tmp/monthly" listing TOLLOG03.LOG
awk3=$RATIO
row "awk total.awk / item 1, $mid_name call log" ">= 5x" "${awk1}x" "$(verdict "$(pass_if at_most 5 "$awk1")" "$p1")"
row "awk extract.awk / item 2, $mid_name call log" ">= 5x" "${awk2}x" "$(verdict "$(pass_if at_most 5 "$awk2")" "$p2")"
row "awk listing.awk / item 3, $monthly_name monthly log" ">= 5x" "${awk3}x" "$(verdict "$(pass_if at_most 5 "$awk3")" "$p3")"

# ---------------------------------------------------------------- goal 3

note "goal 3: peak resident memory"
peak_kib() { # dir keys
  (cd "$1" && exec /usr/bin/time -f %M -o "$tmp/rss" "$tollog" < "$2" > /dev/null) 2> /dev/null
  tail -1 "$tmp/rss"
}
memory_row() { # label keys small-dir big-dir small-name big-name problem
  local a b
  a=$(peak_kib "$3" "$2"); b=$(peak_kib "$4" "$2")
  local ok
  ok=$(pass_if awk -v a="$a" -v b="$b" 'BEGIN { d = a - b; exit !(a <= 16384 && b <= 16384 && d <= 1024 && -d <= 1024) }')
  row "peak RSS $1, $5 / $6" "<= 16 MiB, same" "$(calc %.1f "$a / 1024") / $(calc %.1f "$b / 1024") MiB" "$(verdict "$ok" "$7")"
}
memory_row "item 1" "$keys1" "$tmp/small" "$tmp/big" "$small_name" "$big_name" "$p1"
memory_row "item 2" "$keys2" "$tmp/small" "$tmp/big" "$small_name" "$big_name" "$p2"
memory_row "item 3" "$keys3" "$tmp/monthly_small" "$tmp/monthly" "$monthly_small_name" "$monthly_name" "$p3"
# Long lines: the peak stays where it is for an ordinary log.
long_row() { # label dir keys
  local kib
  kib=$(peak_kib "$2" "$3")
  row "peak RSS $1" "<= 16 MiB" "$(calc %.1f "$kib / 1024") MiB" "$(verdict "$(pass_if test "$kib" -le 16384)" "")"
}
long_row "item 2, $unused_name unused line + 100 records" "$tmp/unused" "$keys2"
long_row "item 1, a $huge_name line" "$tmp/huge" "$keys1"
long_row "item 2, $lf_name call log with LF-only line ends" "$tmp/lf_only" "$keys2"
long_row "item 3, $field_name before an elapsed-time field" "$tmp/field_after" "$keys3"
rm -f "$tmp/huge/TOLLOG.TIM"  # the disk it holds is wanted back at once

# ---------------------------------------------------------------- goal 4

note "goal 4: time per byte across sizes"
# A run's time holds a part that no byte of the log costs: the shell's fork,
# the program's start and its screens, the same for an empty call log. The
# time per byte is told both ways: of the whole run, and with the median run
# on an empty call log taken off (the cost of each further byte, which the
# verdict is on). wc -l is measured the same way, as the yardstick.
per_byte() { # microseconds bytes -> ns/byte (microseconds may be a sum)
  calc %.3f "($1) * 1000 / $2"
}
spread_of() { printf '%s\n' "$@" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.0f", 100 * (hi / lo - 1) }'; }
scaling_row() { # label run keys problem judged
  local -a ts=() tm=() tb=() te=()
  local i
  for i in empty small mid big; do "$2" "$tmp/$i" "$3"; done  # untimed, as in pairs_of
  # Short runs are hit harder by a busy machine (a run that lands on a
  # shared core takes half as long again), so they are repeated more.
  for ((i = 0; i < 3 * pairs; i++)); do
    timed "$2" "$tmp/empty" "$3"; te+=("$T")
    timed "$2" "$tmp/small" "$3"; ts+=("$T")
    ((i % 3 == 2)) || { timed "$2" "$tmp/mid" "$3"; tm+=("$T"); }
    ((i % 3 != 0)) || { timed "$2" "$tmp/big" "$3"; tb+=("$T"); }
  done
  local e s m b
  e=$(median "${te[@]}"); s=$(median "${ts[@]}"); m=$(median "${tm[@]}"); b=$(median "${tb[@]}")
  local sb mb bb
  sb=$(bytes "$tmp/small/TOLLOG.TIM"); mb=$(bytes "$tmp/mid/TOLLOG.TIM"); bb=$(bytes "$tmp/big/TOLLOG.TIM")
  local ns ns_m nb net_s net_m net_b
  ns=$(per_byte "$s" "$sb"); ns_m=$(per_byte "$m" "$mb"); nb=$(per_byte "$b" "$bb")
  net_s=$(per_byte "$s - $e" "$sb"); net_m=$(per_byte "$m - $e" "$mb"); net_b=$(per_byte "$b - $e" "$bb")
  local spread net_spread
  spread=$(spread_of "$ns" "$ns_m" "$nb")
  net_spread=$(spread_of "$net_s" "$net_m" "$net_b")
  row "ns/byte $1, $small_name / $mid_name / $big_name, whole run" "(told)" \
    "$ns / $ns_m / $nb ($spread %)" "-"
  local goal="(told)" judgement="-"
  if [ "$5" = judged ]; then
    goal="spread <= 20 %"
    judgement=$(verdict "$(pass_if at_most "$net_spread" 20)" "$4")
  fi
  row "ns/byte $1, less an empty call log's run ($(calc %.1f "$e / 1000") ms)" "$goal" \
    "$net_s / $net_m / $net_b ($net_spread %)" "$judgement"
}
run_wc_in() { wc -l "$1/TOLLOG.TIM" > /dev/null; }
scaling_row "item 1" run_tollog "$keys1" "$p1" judged
scaling_row "item 2" run_tollog "$keys2" "$p2" judged
scaling_row "wc -l" run_wc_in "" "" told

# ---------------------------------------------------------------- goal 5

note "goal 5: the report in an 80x25 tmux pane against /dev/null"
cat > "$tmp/pane_run.sh" << EOF
# Run in the pane (screen: the pane) or outside it (screen: /dev/null).
cd "\$1" || exit 1
start=\${EPOCHREALTIME/./}
'$tollog' < '$keys1'
rc=\$?
echo "\$((\${EPOCHREALTIME/./} - start)) \$rc" > "\$2.part"
mv "\$2.part" "\$2"
EOF
tmux_ new-session -d -s pane -x 80 -y 25 "sleep 100000"
pane_time() { # dir -> PANE_T, PANE_RC
  rm -f "$tmp/pane.out"
  tmux_ respawn-pane -k -t pane "bash '$tmp/pane_run.sh' '$1' '$tmp/pane.out'"
  local start=$SECONDS
  while [ ! -s "$tmp/pane.out" ] && ((SECONDS - start < 600)); do sleep 0.01; done
  read -r PANE_T PANE_RC < "$tmp/pane.out" || { PANE_T=1; PANE_RC=timeout; }
}
null_time() {
  bash "$tmp/pane_run.sh" "$1" "$tmp/null.out" > /dev/null
  read -r NULL_T _ < "$tmp/null.out"
}
ratios=()
pane_failed=0
for ((i = 0; i < pairs; i++)); do
  if ((i % 2 == 0)); then pane_time "$tmp/mid"; null_time "$tmp/mid"; else null_time "$tmp/mid"; pane_time "$tmp/mid"; fi
  [ "$PANE_RC" = 0 ] || pane_failed=$((pane_failed + 1))
  ratios+=("$(calc %.4f "$PANE_T / $NULL_T")")
done
pane_ratio=$(median "${ratios[@]}")
p5=$(problem "$pane_failed" "$check1")
row "item 1 in tmux pane / to /dev/null, $mid_name" "<= 1.2x" "${pane_ratio}x" "$(verdict "$(pass_if at_most "$pane_ratio" 1.2)" "$p5")"

# The figures grow while the report runs: distinct totals seen on the pane
# before the key-wait prompt.
rm -f "$tmp/pane.out"
tmux_ respawn-pane -k -t pane "bash '$tmp/pane_run.sh' '$tmp/big' '$tmp/pane.out'"
: > "$tmp/totals_seen"
while [ ! -s "$tmp/pane.out" ]; do
  screen_of pane > "$tmp/sample"
  grep -qF "Press Any Key" "$tmp/sample" && break
  grep -oE 'Hours: [0-9]+ Min: [0-9]+ Sec: [0-9]+' "$tmp/sample" >> "$tmp/totals_seen"
  sleep 0.02
done
while [ ! -s "$tmp/pane.out" ]; do sleep 0.05; done
seen=$(sort -u "$tmp/totals_seen" | wc -l)
row "totals seen growing in the pane, $big_name" ">= 2 before the end" "$seen" "$(verdict "$(pass_if test "$seen" -ge 2)" "$p1")"
tmux_ kill-session -t pane 2> /dev/null

# ---------------------------------------------------------------- goal 6

idle_row() {
  local ok=0
  [[ $2 =~ ^[0-9.]+$ ]] && ok=$(pass_if at_most "$2" 0.999)
  local shown=$2
  [[ $2 =~ ^[0-9.]+$ ]] && shown="$2 %"
  row "idle CPU over ${idle} s, $1" "< 1 % of a core" "$shown" "$(verdict "$ok" "")"
}
idle_row "main menu" "$idle_menu"
idle_row "month entry" "$idle_entry"
idle_row "key-wait prompt" "$idle_prompt"

# ---------------------------------------------------------------- checks

row "item 1 screen = total.awk, $small_name" "same figures" "$([ "$check1" = 1 ] && echo same || echo differs)" "$(verdict "$check1" "")"
row "item 2 file = extract.awk, $small_name, $mid_name" "same bytes" "$([ "$check2" = 1 ] && echo same || echo differs)" "$(verdict "$check2" "")"
row "item 3 screen = listing.awk, $small_name" "same figures" "$([ "$check3" = 1 ] && echo same || echo differs)" "$(verdict "$check3" "")"

# ---------------------------------------------------------------- table

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
echo
echo "tollog benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, ${cpu:-unknown CPU}; wc -l reads the cached $big_name at $wc_speed GB/s"
echo "medians of $pairs interleaved pairs$([ $quick = 1 ] && echo ', QUICK MODE (small files)')"
echo
{
  echo "Figure|Goal|Measured|Verdict"
  echo "---|---|---|---"
  printf '%s\n' "${rows[@]}"
} | awk -F'|' '
  { for (i = 1; i <= NF; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
  END {
    for (r = 1; r <= NR; r++) {
      line = "|"
      for (i = 1; i <= 4; i++) {
        text = cell[r, i]
        if (text == "---") { text = ""; while (length(text) < w[i]) text = text "-" }
        line = line " " sprintf("%-" w[i] "s", text) " |"
      }
      print line
    }
  }'
if [ $quick = 1 ]; then
  echo
  echo "Quick mode: the goals are set for logs of 64 MiB to 1 GiB. On these small logs fixed"
  echo "costs such as the program's start weigh more, and a run can end before the pane shows"
  echo "its totals growing, so FAIL rows here are expected."
  echo "They say nothing about the program: run bench/run.sh without --quick for a verdict."
fi

# ---------------------------------------------------------------- micro

if [ $micro = 1 ]; then
  echo
  for source in "$bench"/micro_*.cpp "$bench"/*_bench.cpp; do
    name=$(basename "$source" .cpp)
    if ninja -C "$build" "bench/$name" >> "$build_log" 2>&1; then
      "$build/bench/$name" --benchmark_min_time=0.2
    else
      echo "$name: does not build (see $build_log)"
    fi
  done
fi
