# The program installed under a prefix of its own: the installed manual
# page names the sample call log where that install put it, and a plain
# install ships the program, the page and the user's documents, but none
# of the files that only the project's own Debian package has (those come
# with -DTOLLOG_DEBIAN_FILES=ON, as in the package workflow).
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
# (the page uncompressed where gzip is missing)
shipped=$(cd "$prefix" && find . -type f | sed 's|/tollog.1$|/tollog.1.gz|' | sort)
expected="./bin/tollog
./share/doc/tollog/CHANGELOG.md
./share/doc/tollog/LICENSE
./share/doc/tollog/README.md
./share/doc/tollog/examples/TOLLOG.TIM
./share/man/man1/tollog.1.gz"
if grep -q '^TOLLOG_DEBIAN_FILES:BOOL=ON$' "$build/CMakeCache.txt"; then
    expected="./bin/tollog
./share/doc/tollog/CHANGELOG.md
./share/doc/tollog/README.md
./share/doc/tollog/changelog.gz
./share/doc/tollog/copyright
./share/doc/tollog/examples/TOLLOG.TIM
./share/lintian/overrides/tollog
./share/man/man1/tollog.1.gz"
fi
if [ "$shipped" != "$expected" ]; then
    echo "FAIL: the install shipped:"
    echo "$shipped"
    echo "instead of:"
    echo "$expected"
    exit 1
fi
echo "the page names $sample; the install shipped what it should"
