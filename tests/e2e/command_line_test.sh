# The real program with arguments, on pipes and files: -h/--help and
# -V/--version answer on standard output without a single byte of terminal
# control, any other argument gets one line on standard error and status
# 2, and a help text that cannot be written is no success.
binary=${1:?path to tollog}
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
source_dir=${2:?source directory}
version=$(sed -n 's/^project(tollog VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
work=$(mktemp -d "${TMPDIR:-/tmp}/tollog-arguments.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the program in an empty folder with no keyboard input (the program
# itself would paint its menu and end with status 1); sets status, and
# leaves out/err in $work.
run() {
    (cd "$work" && "$binary" "$@" </dev/null >"$work/out" 2>"$work/err")
    status=$?
}

[ -n "$version" ] || fail "no version in CMakeLists.txt"
for option in -V --version; do
    run "$option"
    [ "$status" = 0 ] || fail "$option: status $status"
    [ "$(od -An -c "$work/out")" = "$(printf 'tollog %s\n' "$version" | od -An -c)" ] ||
        fail "$option printed: $(od -c "$work/out" | head -3)"
    [ -s "$work/err" ] && fail "$option wrote to standard error: $(cat "$work/err")"
done

for option in -h --help; do
    run "$option"
    [ "$status" = 0 ] || fail "$option: status $status"
    head -1 "$work/out" | grep -q '^Usage: tollog ' || fail "$option: no usage line"
    grep -q 'man tollog' "$work/out" || fail "$option: the manual is not named"
    LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$work/out" && fail "$option: control bytes in the text"
    [ -s "$work/err" ] && fail "$option wrote to standard error: $(cat "$work/err")"
done

run foo --version
[ "$status" = 2 ] || fail "foo: status $status, expected 2"
[ -s "$work/out" ] && fail "foo wrote to standard output: $(od -c "$work/out" | head -3)"
[ "$(wc -l <"$work/err")" = 1 ] || fail "foo: $(wc -l <"$work/err") lines on standard error"
grep -q "'foo'" "$work/err" && grep -q -- '--help' "$work/err" || fail "foo: $(cat "$work/err")"
# Nothing was created or changed in the folder.
[ -z "$(ls -A "$work" | grep -v -x -e out -e err)" ] || fail "files appeared: $(ls -A "$work")"

# Standard output closed: the version cannot be written, and says so.
(cd "$work" && "$binary" --version >&- 2>"$work/err")
status=$?
[ "$status" = 1 ] || fail "--version with standard output closed: status $status, expected 1"
[ -s "$work/err" ] || fail "--version with standard output closed: nothing said on standard error"

if [ -w /dev/full ]; then
    (cd "$work" && "$binary" --help >/dev/full 2>"$work/err")
    status=$?
    [ "$status" = 1 ] || fail "--help to a full disk: status $status, expected 1"
    [ -s "$work/err" ] || fail "--help to a full disk: nothing said on standard error"
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "ok"
