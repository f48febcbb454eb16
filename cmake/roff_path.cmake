# A path as roff text for a manual page: a backslash and a minus sign
# escaped, so that the page shows the path as it is.
function(tollog_roff_path path out)
  string(REPLACE "\\" "\\e" path "${path}")
  string(REPLACE "-" "\\-" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
