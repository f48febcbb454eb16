# Hours and minutes per city node from the monthly log TOLLOG<month>.LOG:
#   awk -v month=03 -f month.awk -f listing.awk TOLLOG03.LOG
BEGIN {
    n = split("Atlanta,GAATL,Boston,MABOS,Chicago,ILCHI,Cleveland,OHCLE,Colton,CACOL," \
              "Dallas,TXDAL,Denver,CODEN,Detroit,MIDET,Glendale,CAGLE,Hartford,CTHAR," \
              "Houston,TXHOU,Kansas City,MOKCI,Los Angeles,CALAN,Miami,FLMIA," \
              "Milwaukee,WIMIL,Minneapolis,MNMIN,Newark,NJNEW,New York,NYNYO," \
              "Oakland,CAOAK,Palo Alto,CAPAL,Philadelphia,PAPHI,Phoenix,AZPHO," \
              "Portland,ORPOR,R.T.C.,NCRTP,Sacramento,CASAC,Salt Lake City,UTSLC," \
              "San Diego,CASDI,San Francisco,CASFA,San Jose,CASJO,Santa Ana,CASAN," \
              "Seattle,WASEA,St. Louis,MOSLO,Tampa,FLTAM,Wash DC,DCWAS", t, ",")
    for (k = 1; k <= n / 2; k++) { city[k] = t[2 * k - 1]; node[t[2 * k]] = k }
    nodes = n / 2
}
/^D/ {
    k = node[substr($0, 3, 5)]
    if (!k) next
    elapsed($0)
    S[k] += s; c = 0; if (S[k] > 59) { S[k] -= 60; c = 1 }
    Mn[k] += m + c; c = 0; if (Mn[k] > 59) { Mn[k] -= 60; c = 1 }
    H[k] += h + c
}
END {
    for (k = 1; k <= nodes; k++) print city[k] "| " H[k] + 0 ": " Mn[k] + 0
}
