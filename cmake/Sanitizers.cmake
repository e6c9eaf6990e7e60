# Applies the sanitizer chosen with CORVANE_SANITIZE to a target: "address"
# (ASan and UBSan), "thread" (TSan) or "fuzzer" (ASan, UBSan and libFuzzer's
# coverage; clang only).
#
# CORVANE_SANITIZED_CODE_FLAGS go to the instrumented targets only, after the
# build type's flags and JUCE's recommended ones: scripts/sanitizers.sh
# configures a Release build and gives the instrumented code -O2 -g1 here
# (JUCE's recommended -O3 is left out there: CMakeLists.txt), so that what it
# leaves uninstrumented compiles to exactly the Release build's commands and
# the compiler cache hands over the Release build's objects.
set(CORVANE_SANITIZED_CODE_FLAGS "" CACHE STRING "Extra compile flags for the instrumented targets only (e.g. -O2 -g1)")

set(corvane_sanitizer_flags "")
if(CORVANE_SANITIZE STREQUAL "address")
    set(corvane_sanitizer_flags -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(CORVANE_SANITIZE STREQUAL "thread")
    set(corvane_sanitizer_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(CORVANE_SANITIZE STREQUAL "fuzzer")
    # Coverage for libFuzzer (clang only) on top of ASan and UBSan; the
    # fuzz targets themselves link the fuzzer's driver.
    # Neither ninja nor the compiler cache reads the ignorelist, and the
    # cache in its preprocessor mode does not see a macro that no source
    # uses: it handed back objects built with an older list. So the
    # compilers read a copy whose name carries the list's digest, named
    # relative to the build folder: an edited list changes every command,
    # while a fresh clone's commands still match the cache's.
    set(ignorelist_source "${PROJECT_SOURCE_DIR}/fuzz/coverage-ignorelist.txt")
    file(MD5 "${ignorelist_source}" ignorelist_digest)
    set(ignorelist "coverage-ignorelist-${ignorelist_digest}.txt")
    configure_file("${ignorelist_source}" "${CMAKE_BINARY_DIR}/${ignorelist}" COPYONLY)
    # The same for the few checks left out where JUCE relies on what they
    # forbid (fuzz/sanitizer-ignorelist.txt).
    set(check_ignorelist_source "${PROJECT_SOURCE_DIR}/fuzz/sanitizer-ignorelist.txt")
    file(MD5 "${check_ignorelist_source}" check_ignorelist_digest)
    set(check_ignorelist "sanitizer-ignorelist-${check_ignorelist_digest}.txt")
    configure_file("${check_ignorelist_source}" "${CMAKE_BINARY_DIR}/${check_ignorelist}" COPYONLY)
    set(corvane_sanitizer_flags -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
              -fsanitize-coverage-ignorelist=${ignorelist} -fsanitize-ignorelist=${check_ignorelist})
elseif(NOT CORVANE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "Unknown CORVANE_SANITIZE value '${CORVANE_SANITIZE}'")
endif()

# The flags travel as a library of their own, linked by every instrumented
# target, so that each command names them once.
if(corvane_sanitizer_flags)
    add_library(corvane_sanitizer_flags INTERFACE)
    separate_arguments(corvane_sanitized_code_flags UNIX_COMMAND "${CORVANE_SANITIZED_CODE_FLAGS}")
    target_compile_options(corvane_sanitizer_flags INTERFACE ${corvane_sanitizer_flags} ${corvane_sanitized_code_flags})
    target_link_options(corvane_sanitizer_flags INTERFACE ${corvane_sanitizer_flags})
endif()

function(corvane_apply_sanitizers target)
    if(TARGET corvane_sanitizer_flags)
        target_link_libraries(${target} PUBLIC corvane_sanitizer_flags)
    endif()
endfunction()
