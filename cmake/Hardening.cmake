# The hardening flags Debian builds its packages with, as dpkg-buildflags
# gives them for hardening=+all, on the project's flags target. The
# optimisation and debug-information words of its answer are left to the
# build type. Fortification needs an optimised build (at -O0 the compiler
# warns, which -Werror turns into a failure) and gets in the sanitizers' way,
# so a Debug or sanitizer build goes without it. PIE: every program is
# position independent, compiled and linked so.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

find_program(QL_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT QL_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: built without Debian's hardening flags (install dpkg-dev)")
  return()
endif()

function(ql_buildflags area out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${QL_DPKG_BUILDFLAGS} --get ${area}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O).*|^-ffile-prefix-map=|^-fdebug-prefix-map=")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

ql_buildflags(CPPFLAGS QL_HARDENING_CPPFLAGS)
ql_buildflags(CXXFLAGS QL_HARDENING_CXXFLAGS)
ql_buildflags(LDFLAGS QL_HARDENING_LDFLAGS)
set(QL_FORTIFY ${QL_HARDENING_CPPFLAGS})
list(FILTER QL_FORTIFY INCLUDE REGEX "^-D_FORTIFY_SOURCE")
list(FILTER QL_HARDENING_CPPFLAGS EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
set(QL_OPTIMISED $<AND:$<NOT:$<CONFIG:Debug>>,$<NOT:$<BOOL:${QL_SANITIZE}>>,$<NOT:$<BOOL:${QL_TSAN}>>>)
target_compile_options(quorline_flags INTERFACE ${QL_HARDENING_CPPFLAGS} ${QL_HARDENING_CXXFLAGS}
                                                "$<${QL_OPTIMISED}:${QL_FORTIFY}>")
target_link_options(quorline_flags INTERFACE ${QL_HARDENING_LDFLAGS})
message(STATUS "Hardening: ${QL_HARDENING_CPPFLAGS} ${QL_HARDENING_CXXFLAGS} ${QL_HARDENING_LDFLAGS}, "
               "${QL_FORTIFY} in optimised builds")
