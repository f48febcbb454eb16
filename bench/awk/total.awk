# The month's total connect time with its first and last day:
#   awk -v month=03 -f month.awk -f total.awk TOLLOG.TIM
BEGIN { first = "30"; last = "" }
in_record {
    if (!/^D/) next
    elapsed($0)
    S += s; c = 0; if (S > 59) { S -= 60; c = 1 }
    Mi += m + c; c = 0; if (Mi > 59) { Mi -= 60; c = 1 }
    H += h + c
    in_record = 0; records++
    next
}
$0 ~ date_line {
    day = substr($0, L + 2, 2)
    sub(/\r$/, "", day)
    if (day > last) last = day
    if (day < first) first = day
    in_record = 1
}
END {
    if (in_record) { print "record without its disconnect line" > "/dev/stderr"; exit 1 }
    if (records) {
        print "first " M "-" first
        print "last " M "-" last
        print "total " H " Min: " Mi " Sec: " S
    }
}
