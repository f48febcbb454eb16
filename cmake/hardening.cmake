# The compiler's and the linker's protections, on in every build but the
# sanitizer and fuzz builds (whose instrumentation does its own checking):
#   -fstack-protector-strong      a canary before the return address of each
#                                 function that keeps an array or takes the
#                                 address of a local
#   -D_FORTIFY_SOURCE=3 (else 2)  bounds-checked variants of the C library's
#                                 copies and formats where sizes are known;
#                                 only in optimised builds, where it works
#   -fstack-clash-protection      stack frames probed page by page, so that
#                                 a large one cannot jump the guard page
#   -fcf-protection (x86)         landing pads and return checks for
#                                 processors with control-flow enforcement
#   -Wl,-z,relro,-z,now           relocations resolved at start and then
#                                 made read-only
#   position-independent program  so that its place in memory is random
# A flag the compiler or the linker does not know is left out. A packager's
# own _FORTIFY_SOURCE (in CPPFLAGS or CXXFLAGS) wins over ours.
#
# TOLLOG_CPPFLAGS carries the preprocessor flags of the environment's
# CPPFLAGS at the first configure into the build, as CMake itself does for
# CXXFLAGS and LDFLAGS; the packaging tools hand their _FORTIFY_SOURCE and
# other -D options over that way.

set(TOLLOG_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING "Preprocessor flags for every compile (from CPPFLAGS at the first configure)")
if(TOLLOG_CPPFLAGS)
  separate_arguments(cppflags UNIX_COMMAND "${TOLLOG_CPPFLAGS}")
  add_compile_options(${cppflags})
endif()

option(TOLLOG_HARDEN "Build with the compiler's and the linker's protections" ON)
if(NOT TOLLOG_HARDEN OR TOLLOG_SANITIZE OR TOLLOG_SANITIZE_THREAD OR TOLLOG_FUZZ)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX)

foreach(flag -fstack-protector-strong -fstack-clash-protection)
  string(MAKE_C_IDENTIFIER "TOLLOG_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    add_compile_options(${flag})
  endif()
endforeach()

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
  check_cxx_compiler_flag(-fcf-protection TOLLOG_HAS_fcf_protection)
  if(TOLLOG_HAS_fcf_protection)
    add_compile_options(-fcf-protection)
  endif()
endif()

# Level 3 also checks sizes the compiler only knows at run time; it needs
# the compiler's __builtin_dynamic_object_size and a C library that has
# the level (glibc 2.34). The C library says which level it took.
if(NOT "${TOLLOG_CPPFLAGS} ${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
  set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3")
  check_cxx_source_compiles([[
#include <cstring>
#if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < 3
#error no level 3
#endif
int main() { return 0; }
]] TOLLOG_HAS_FORTIFY_3)
  unset(CMAKE_REQUIRED_FLAGS)
  if(TOLLOG_HAS_FORTIFY_3)
    set(fortify_level 3)
  else()
    set(fortify_level 2)
  endif()
  # -U first: some compilers define a level of their own.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${fortify_level}>")
endif()

check_linker_flag(CXX "-Wl,-z,relro,-z,now" TOLLOG_HAS_RELRO_NOW)
if(TOLLOG_HAS_RELRO_NOW)
  add_link_options("-Wl,-z,relro,-z,now")
endif()
