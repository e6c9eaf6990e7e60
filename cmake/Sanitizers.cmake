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
        set(flags -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                  -fsanitize-coverage-ignorelist=${ignorelist})
    elseif(CORVANE_SANITIZE STREQUAL "")
        return()
    else()
        message(FATAL_ERROR "Unknown CORVANE_SANITIZE value '${CORVANE_SANITIZE}'")
    endif()
    target_compile_options(${target} PUBLIC ${flags})
    target_link_options(${target} PUBLIC ${flags})
endfunction()
