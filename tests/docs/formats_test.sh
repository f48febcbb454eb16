# The commands' formats as `tollog --help` and the manual page show them,
# held against what the commands print on the sample call log. Each line
# the help shows for a command stands for one line of its output (the
# listing's for each of its 34): lower-case words as written, <TAB> a tab,
# and the upper-case words for a field of that kind. The manual page's
# examples of month 03 are the program's output as it stands.
binary=${1:?path to tollog}
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
source_dir=${2:?source directory}
work=$(mktemp -d "${TMPDIR:-/tmp}/tollog-help.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$source_dir/examples/TOLLOG.TIM" "$work/"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

help=$("$binary" --help) || { echo "FAIL: --help"; exit 1; }

# The format lines of one command: the first after "  NAME MONTH", and
# those below it in the same column, up to the next command or a blank.
formats() {
    awk -v name="$1" '
        $1 == name && $2 == "MONTH" { on = 1; sub(/^ *[a-z]+ MONTH +/, ""); print $1; next }
        on && /^                 [^ ]/ { sub(/^ +/, ""); print $1; next }
        { on = 0 }' <<<"$help"
}

# A format line as an extended regular expression of one output line.
pattern() {
    sed -e 's/<TAB>/\t/g' \
        -e 's/TOLLOG<MONTH>\.LOG/TOLLOG03\\.LOG/' \
        -e 's/DATE/[0-9]+-[0-9]+/g' \
        -e 's/HOURS\|MIN\|SEC\|COUNT/[0-9]+/g' \
        -e 's/CITY/[A-Z][A-Za-z. ]+/' \
        -e 's/CODE/[A-Z]{5}/' \
        -e 's/^/^/; s/$/$/' <<<"$1"
}

for command in report extract listing; do
    mapfile -t lines < <(formats "$command")
    [ "${#lines[@]}" -gt 0 ] || { fail "--help shows no format for $command"; continue; }
    output=$(cd "$work" && "$binary" "$command" 03) || fail "$command 03: status $?"
    mapfile -t got <<<"$output"
    if [ "$command" = listing ]; then
        [ "${#got[@]}" = 34 ] || fail "listing 03: ${#got[@]} lines, not 34"
        expected=$(pattern "${lines[0]}")
        for line in "${got[@]}"; do
            grep -qE "$expected" <<<"$line" || fail "listing 03: '$line' is not ${lines[0]}"
        done
        continue
    fi
    [ "${#got[@]}" = "${#lines[@]}" ] || fail "$command 03: ${#got[@]} lines, the help shows ${#lines[@]}"
    for i in "${!lines[@]}"; do
        grep -qE "$(pattern "${lines[i]}")" <<<"${got[i]}" ||
            fail "$command 03: line $((i + 1)) '${got[i]}' is not ${lines[i]}"
    done
done

# The manual page's examples: its .nf blocks as the page source has them,
# a line ending in a backslash joined to the next, \- a minus and \et a tab.
examples=$(awk '/^\.nf$/ { on = 1; next } /^\.fi$/ { on = 0 } on' "$source_dir/docs/tollog.1.in" |
    sed -e ':a' -e '/\\$/N; s/\\\n//; ta' -e 's/\\-/-/g' -e 's/\\et/\t/g')
shows() { grep -qxF -- "$1" <<<"$examples"; }
(cd "$work" && "$binary" report 03 >report.out && "$binary" extract 03 >extract.out &&
    "$binary" report --json 03 >report.json && "$binary" extract --json 03 >extract.json &&
    "$binary" listing --json 03 >listing.json && "$binary" listing 03 >listing.out) ||
    fail "the commands on month 03"
for file in report.out extract.out report.json extract.json; do
    while IFS= read -r line; do
        shows "$line" || fail "the manual page does not show $file's line: $line"
    done <"$work/$file"
done
shows "$(grep '^Palo Alto' "$work/listing.out")" || fail "the manual page does not show the Palo Alto line"
listing_example=$(grep '^{"format":1,"month":"03","nodes":' <<<"$examples")
[ -n "$listing_example" ] || fail "the manual page shows no listing object"
# The listing's object, shown up to its second node.
[[ "$(cat "$work/listing.json")" == "${listing_example%% ... *}"* ]] ||
    fail "the manual page's listing object is not the program's: $listing_example"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "the commands print what --help and the manual page show"
