# CHANGELOG.md in the form of a Debian changelog, the package's
# /usr/share/doc/tollog/changelog.gz: one entry for each released version
# ("## [X.Y.Z] - YYYY-MM-DD"), newest first as in CHANGELOG.md, its groups
# ("### Added") as top-level items and the list items under them. The
# [Unreleased] section has no version and is left out. Each entry is signed
# by the package's contact at midnight UTC of the release's date.

# The day of the week of a date, for the entry's signature line.
function(tollog_weekday year month day out)
  # Zeller's congruence; January and February count as months 13 and 14
  # of the year before.
  if(month LESS 3)
    math(EXPR month "${month} + 12")
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR k "${year} % 100")
  math(EXPR j "${year} / 100")
  math(EXPR h "(${day} + (13 * (${month} + 1)) / 5 + ${k} + ${k} / 4 + ${j} / 4 + 5 * ${j}) % 7")
  # h = 0 is a Saturday.
  set(names Sat Sun Mon Tue Wed Thu Fri)
  list(GET names ${h} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(tollog_debian_changelog source output package contact)
  file(STRINGS ${source} lines)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(text "")
  set(entry "")  # the version of the entry being written, if any
  set(signature "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## \\[([0-9][^]]*)\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
      if(entry)
        string(APPEND text "\n${signature}\n\n")
      endif()
      set(entry ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_2})
      math(EXPR month "${CMAKE_MATCH_3}")
      math(EXPR day "${CMAKE_MATCH_4}")
      tollog_weekday(${year} ${month} ${day} weekday)
      math(EXPR month_index "${month} - 1")
      list(GET months ${month_index} month_name)
      string(APPEND text "${package} (${entry}) unstable; urgency=medium\n")
      set(signature " -- ${contact}  ${weekday}, ${CMAKE_MATCH_4} ${month_name} ${year} 00:00:00 +0000")
    elseif(line MATCHES "^## ")
      # [Unreleased], or whatever else is not a release: not in the package.
      if(entry)
        string(APPEND text "\n${signature}\n\n")
      endif()
      set(entry "")
    elseif(NOT entry)
    elseif(line MATCHES "^### (.*)$")
      string(APPEND text "\n  * ${CMAKE_MATCH_1}:\n")
    elseif(line MATCHES "^- (.*)$")
      string(APPEND text "    - ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  (.*)$")
      string(APPEND text "      ${CMAKE_MATCH_1}\n")
    elseif(NOT line STREQUAL "")
      string(APPEND text "  ${line}\n")
    endif()
  endforeach()
  if(entry)
    string(APPEND text "\n${signature}\n")
  endif()
  if(text STREQUAL "")
    message(FATAL_ERROR "${source}: no released version to put into the package's changelog")
  endif()
  file(WRITE ${output} "${text}")
endfunction()
