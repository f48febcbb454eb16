# The program installed under a prefix of its own: the installed manual
# page names the sample call log where that install put it.
build=${1:?build directory}
prefix=$(mktemp -d)/opt-tollog
trap 'rm -rf "$(dirname "$prefix")"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null || { echo "FAIL: cmake --install"; exit 1; }
page=$prefix/share/man/man1/tollog.1.gz
[ -f "$page" ] || page=$prefix/share/man/man1/tollog.1
[ -f "$page" ] || { echo "FAIL: no manual page under $prefix/share/man/man1"; exit 1; }
sample=$prefix/share/doc/tollog/examples/TOLLOG.TIM
[ -s "$sample" ] || { echo "FAIL: no $sample"; exit 1; }
# The path as roff has it: its minus signs escaped.
named=$(gzip -dcf "$page" | grep -F "$(printf '%s' "$sample" | sed 's/-/\\-/g')")
if [ -z "$named" ]; then
    echo "FAIL: the page does not name $sample; it names:"
    gzip -dcf "$page" | grep -F TOLLOG.TIM | grep /
    exit 1
fi
echo "the page names $sample"
