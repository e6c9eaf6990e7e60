#pragma once

/** Marks the part of a per-sample operation that runs only while modulated:
    kept out of line, so the common path stays a short leaf function without
    register saves or calls. */
#if defined(__GNUC__) || defined(__clang__)
 #define VELM_OUT_OF_LINE __attribute__ ((noinline))
#elif defined(_MSC_VER)
 #define VELM_OUT_OF_LINE __declspec (noinline)
#else
 #define VELM_OUT_OF_LINE
#endif
