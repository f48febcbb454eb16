# Shared by the three scripts. The month comes as typed (-v month=03) and is
# reduced to its last character when it begins with "0". A date line starts
# with the month and no digit follows it, so that month 1 does not take
# months 10 to 12. Lines are read up to LF and keep their CR, which the
# monthly log wants back anyway.
BEGIN {
    M = substr(month, 1, 1) == "0" ? substr(month, length(month)) : month
    L = length(M)
    date_line = L ? "^" M "([^0-9\r]|\r?$)" : ""
}
# The eight characters after the first " 00:" (else characters 4 to 11),
# read as hh:mm:ss into the globals h, m and s.
function elapsed(line,    i, f) {
    sub(/\r$/, "", line)
    i = index(line, " 00:")
    f = i ? substr(line, i + 4, 8) : substr(line, 4, 8)
    h = substr(f, 1, 2) + 0
    m = substr(f, 4, 2) + 0
    s = substr(f, length(f) - 1, 2) + 0
}
