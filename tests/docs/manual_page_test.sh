# The manual page as built: it carries the version, and the linter finds
# nothing to say about it, not even a matter of style.
page=${1:?path to the built tollog.1}
version=${2:?version}
if ! command -v mandoc >/dev/null 2>&1; then
    echo "mandoc is not installed: skipped"
    exit 77
fi
status=0
head -1 "$page" | grep -qF "\"tollog $version\"" || { echo "FAIL: no version $version in: $(head -1 "$page")"; status=1; }
report=$(mandoc -Tlint "$page" 2>&1)
if [ -n "$report" ]; then
    echo "FAIL: mandoc -Tlint:"
    echo "$report"
    status=1
fi
exit $status
