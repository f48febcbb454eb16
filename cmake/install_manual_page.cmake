# Run when the program is installed: the manual page of the build tree,
# which names the paths of the configured prefix, made for the prefix of
# this install (`cmake --install --prefix`, or the package's /usr) and
# installed compressed. Set by the install rule: TOLLOG_PAGE (the page in
# the build tree), TOLLOG_PAGE_OUT (where the installed page is made),
# TOLLOG_CONFIGURED_DOCDIR (the full doc directory the page names),
# TOLLOG_DOCDIR and TOLLOG_MANDIR (as configured, relative to the prefix
# unless absolute), TOLLOG_GZIP (gzip, or empty).
include(${CMAKE_CURRENT_LIST_DIR}/roff_path.cmake)

foreach(dir DOCDIR MANDIR)
  if(IS_ABSOLUTE "${TOLLOG_${dir}}")
    set(${dir} "${TOLLOG_${dir}}")
  else()
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${TOLLOG_${dir}}")
  endif()
endforeach()

tollog_roff_path("${TOLLOG_CONFIGURED_DOCDIR}/examples/TOLLOG.TIM" configured)
tollog_roff_path("${DOCDIR}/examples/TOLLOG.TIM" installed)
file(READ "${TOLLOG_PAGE}" page)
string(REPLACE "${configured}" "${installed}" page "${page}")
file(WRITE "${TOLLOG_PAGE_OUT}" "${page}")

set(page_file "${TOLLOG_PAGE_OUT}")
if(TOLLOG_GZIP)
  # -n: no name or time inside, so the same page gives the same bytes.
  execute_process(COMMAND "${TOLLOG_GZIP}" -9nc INPUT_FILE "${TOLLOG_PAGE_OUT}" OUTPUT_FILE "${TOLLOG_PAGE_OUT}.gz"
                  COMMAND_ERROR_IS_FATAL ANY)
  set(page_file "${TOLLOG_PAGE_OUT}.gz")
endif()
file(INSTALL DESTINATION "${MANDIR}/man1" TYPE FILE FILES "${page_file}")
