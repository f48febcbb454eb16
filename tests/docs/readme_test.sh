# The README's examples, run as a reader would run them: each "$ " command
# in examples/ with the program at ../build/tollog, its output compared
# with the lines the README shows under it; the crontab line run with a
# HOME of its own; the README's test command the one CI runs; its
# pictures and links there.
binary=${1:?path to tollog}
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
source_dir=${2:?source directory}
readme=$source_dir/README.md
work=$(mktemp -d "${TMPDIR:-/tmp}/tollog-readme.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/tree/examples" "$work/tree/build" "$work/bin"
cp "$source_dir/examples/TOLLOG.TIM" "$work/tree/examples/"
ln -s "$binary" "$work/tree/build/tollog"
ln -s "$binary" "$work/bin/tollog"

# The indented blocks: a "$ " line is a command, the indented lines after
# it up to a blank line or the next command are its output.
commands=0
command=
expected=
check() {
    [ -n "$command" ] || return 0
    commands=$((commands + 1))
    got=$(cd "$work/tree/examples" && bash -c "$command" 2>&1)
    [ "$got" = "$expected" ] || fail "\$ $command printed:
$got
where the README shows:
$expected"
    command=
    expected=
}
while IFS= read -r line; do
    if [[ "$line" == '    $ '* ]]; then
        check
        command=${line#    \$ }
    elif [ -n "$command" ] && [[ "$line" == '    '* ]]; then
        expected+=${expected:+$'\n'}${line#    }
    else
        check
    fi
done <"$readme"
check
[ "$commands" -gt 0 ] || fail "no \$ example in the README"

# The crontab line: its schedule taken off and cron's \% made %, run as
# cron would, in a HOME whose calls/ holds the sample call log.
cron=$(grep -E '^    [0-9*,/-]+ [0-9*,/-]+ [0-9*,/-]+ [0-9*,/-]+ [0-9*,/-]+ tollog ' "$readme")
if [ "$(wc -l <<<"$cron")" != 1 ] || [ -z "$cron" ]; then
    fail "the README has not one crontab line with tollog"
else
    job=$(sed -E -e 's/^ +([^ ]+ ){5}//' -e 's/\\%/%/g' <<<"$cron")
    mkdir -p "$work/home/calls"
    cp "$source_dir/examples/TOLLOG.TIM" "$work/home/calls/"
    out=$(cd / && env -i HOME="$work/home" PATH="$work/bin:/usr/bin:/bin" sh -c "$job" </dev/null 2>&1)
    status=$?
    [ "$status" = 0 ] && [ -z "$out" ] || fail "the crontab line: status $status, printed: $out"
    ls "$work/home/calls"/TOLLOG[01][0-9].LOG >/dev/null 2>&1 ||
        fail "the crontab line made no monthly log: $(ls "$work/home/calls")"
fi

# The test command the README gives is the one CI runs.
test_command=$(grep -E '^    cmake --workflow --preset test' "$readme")
[ -n "$test_command" ] || fail "the README gives no test command"
grep -qF -- "${test_command#    }" "$source_dir/.ci/run" || fail ".ci/run does not run the README's: $test_command"

# Pictures and links.
while IFS= read -r target; do
    [ -e "$source_dir/$target" ] || fail "the README names $target, which is not there"
    case "$target" in
        *.png) [ "$(head -c 8 "$source_dir/$target" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
            fail "$target is no PNG" ;;
    esac
done < <(grep -oE '\]\([^)#]+\)' "$readme" | sed 's/^](//; s/)$//' | grep -v '://')

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "the README's $commands examples, its crontab line and its test command hold"
