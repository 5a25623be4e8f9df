# The hardening flags that dpkg-buildflags gives a Debian package build: fortified functions,
# the strong stack protector, format checks, full RELRO and immediate binding (PIE is the
# compiler's default there). Only the hardening is taken: the build type keeps its own
# optimisation and debug levels, and the source paths stay as they are for the debugger.
# DEB_BUILD_MAINT_OPTIONS from the environment comes last, so a packager can still turn a
# feature off.
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env
            "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-all $ENV{DEB_BUILD_MAINT_OPTIONS}"
            "DEB_CXXFLAGS_MAINT_STRIP=-g -O2"
            ${DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(hardening_${kind} ${flags})
endforeach()
add_compile_options(${hardening_CPPFLAGS} ${hardening_CXXFLAGS})
add_link_options(${hardening_LDFLAGS})
# The package tests check the programs' hardening in such a build only.
set(VELLORA_HARDENED ON)
