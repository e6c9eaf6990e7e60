# Applies the sanitizer chosen with CORVANE_SANITIZE to a target: "address"
# (ASan and UBSan), "thread" (TSan) or "fuzzer" (ASan, UBSan and libFuzzer's
# coverage; clang only).
function(corvane_apply_sanitizers target)
    if(CORVANE_SANITIZE STREQUAL "address")
        set(flags -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    elseif(CORVANE_SANITIZE STREQUAL "thread")
        set(flags -fsanitize=thread -fno-omit-frame-pointer)
    elseif(CORVANE_SANITIZE STREQUAL "fuzzer")
        # Coverage for libFuzzer (clang only) on top of ASan and UBSan; the
        # fuzz targets themselves link the fuzzer's driver.
        # The ignorelist is named relative to the build folder: an absolute
        # path would make every checkout's commands differ, and the compiler
        # cache would hand a fresh clone nothing.
        file(RELATIVE_PATH ignorelist "${CMAKE_BINARY_DIR}" "${PROJECT_SOURCE_DIR}/fuzz/coverage-ignorelist.txt")
        # Neither ninja nor the compiler cache looks inside the ignorelist, so
        # its digest goes on the command line: an edited list recompiles what
        # it changes instead of reusing objects built with the old one.
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                     "${PROJECT_SOURCE_DIR}/fuzz/coverage-ignorelist.txt")
        file(MD5 "${PROJECT_SOURCE_DIR}/fuzz/coverage-ignorelist.txt" ignorelist_digest)
        set(flags -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                  -fsanitize-coverage-ignorelist=${ignorelist} -DCORVANE_COVERAGE_IGNORELIST=${ignorelist_digest})
    elseif(CORVANE_SANITIZE STREQUAL "")
        return()
    else()
        message(FATAL_ERROR "Unknown CORVANE_SANITIZE value '${CORVANE_SANITIZE}'")
    endif()
    target_compile_options(${target} PUBLIC ${flags})
    target_link_options(${target} PUBLIC ${flags})
endfunction()
