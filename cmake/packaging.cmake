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
include(CPack)
