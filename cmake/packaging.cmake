# The Debian package, made in a release build directory with
#   cpack -G DEB
# (or the workflow preset "package"): what `cmake --install` puts under
# /usr, with the package's dependencies read from the program by
# dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the tollog developers")
set(CPACK_PACKAGE_CONTACT "tollog developers <tollog@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keep account of the time spent on the Wirestride network")
# The long description as a Debian control file wants it: lines of less
# than 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "tollog reads the call log TOLLOG.TIM in the current directory and, from one
main menu on an 80x25 colour text screen, shows the month's total connect
time, extracts one month's call records into a monthly log, and lists the
hours and minutes spent on each of the 34 city nodes.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Directories as a package has them, whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The files that only this tree's own Debian package has, with
# TOLLOG_DEBIAN_FILES (the package workflow): a distribution's packaging
# makes its own (dh_installchangelogs, dh_installdocs, dh_lintian), and a
# plain `cmake --install` has no use for them. Debian's changelog for a
# native package, made from CHANGELOG.md and compressed without a name or
# a time inside, and what lintian says of the package and is so on
# purpose.
if(TOLLOG_DEBIAN_FILES)
  include(${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake)
  set(debian_changelog ${PROJECT_BINARY_DIR}/debian/changelog)
  tollog_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${debian_changelog}.new
                          ${CPACK_PACKAGE_NAME} "${CPACK_PACKAGE_CONTACT}")
  # Written again only when it changed, so that its file time stays.
  configure_file(${debian_changelog}.new ${debian_changelog} COPYONLY)
  find_program(GZIP gzip REQUIRED)
  execute_process(COMMAND ${GZIP} -9nc INPUT_FILE ${debian_changelog} OUTPUT_FILE ${debian_changelog}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${debian_changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME changelog.gz)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME ${CPACK_PACKAGE_NAME})
endif()

# The same tree makes the same package: see package_time.cmake.
set(CPACK_TOLLOG_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_time.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_member_modes.cmake)

include(CPack)

# A stripped program without the sections strip leaves: .comment (the
# compilers' names and versions) and .note. To be called after the
# program's install rule, which it runs after.
function(tollog_install_strip_sections target)
  set(program "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>")
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\")
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\${program}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endfunction()

