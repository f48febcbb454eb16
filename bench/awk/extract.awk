# The month's records, date line and disconnect line each, into the monthly
# log TOLLOG<month>.LOG:
#   awk -v month=03 -f month.awk -f extract.awk TOLLOG.TIM
BEGIN { out = "TOLLOG" month ".LOG"; printf "" > out }
in_record {
    if (!/^D/) next
    print > out
    in_record = 0
    next
}
$0 ~ date_line { print > out; in_record = 1 }
END { if (in_record) { print "record without its disconnect line" > "/dev/stderr"; exit 1 } }
