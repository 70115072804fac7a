#pragma once

// Opens and closes the part of a unit that is compiled for AVX2. GCC takes
// target options; clang has none and puts the target on every function
// declared in between instead, templates included.
// The AVX-512 region adds the 512-bit registers (and their masks) to AVX2's;
// its units compile with -ffp-contract=off, since these targets offer fused
// multiply-adds, which would change the bits.
#if defined(__clang__)
#define MORV_AVX2_REGION_BEGIN                                                                               \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define MORV_AVX2_REGION_END _Pragma("clang attribute pop")
// clang-format off
#define MORV_AVX512_REGION_BEGIN \
    _Pragma("clang attribute push(__attribute__((target(\"avx2,avx512f,avx512dq,avx512vl\"))), apply_to = function)")
// clang-format on
#define MORV_AVX512_REGION_END _Pragma("clang attribute pop")
#else
#define MORV_AVX2_REGION_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define MORV_AVX2_REGION_END _Pragma("GCC pop_options")
#define MORV_AVX512_REGION_BEGIN                                                                             \
    _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,avx512f,avx512dq,avx512vl\")")
#define MORV_AVX512_REGION_END _Pragma("GCC pop_options")
#endif
