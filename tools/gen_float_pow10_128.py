#!/usr/bin/env python3
"""Writes zizidi/format/float_pow10_128_table.hpp: 10^k truncated to 128 bits.

For every k in [MIN_K, MAX_K] the entry is T = floor(10^k / 2^s) with s chosen so that
2^127 <= T < 2^128; s equals floor(k * log2 10) - 127, which the header computes from k
(the formula is checked here for the whole range). Usage: gen_float_pow10_128.py > header
"""
import sys

# k = count - p with count in 1..19 and p (decimal exponent of a double) in -323..309.
MIN_K = -309
MAX_K = 343
EXACT_MAX_K = 55  # 5^55 < 2^128 <= 5^56: 10^k is exact in 128 bits for 0 <= k <= 55


def floor_log2_pow10(k):
    """floor(log2(10^k)), exactly."""
    if k >= 0:
        return (10 ** k).bit_length() - 1
    # 10^-k is never a power of two for k < 0, so log2(10^k) = -log2(10^-k) is not an integer.
    return -((10 ** -k).bit_length())


def truncated(k):
    l = floor_log2_pow10(k)
    shift = l - 127  # 10^k = T * 2^shift + rest, 0 <= rest < 2^shift
    if k >= 0:
        v = 10 ** k
        t = v >> shift if shift >= 0 else v << -shift
        exact = shift < 0 or t << shift == v
    else:
        t = (1 << -shift) // (10 ** -k)
        exact = False
    assert (1 << 127) <= t < (1 << 128), k
    assert exact == (0 <= k <= EXACT_MAX_K), k
    assert (k * 1741647) >> 19 == l, k  # the header's formula for floor(k * log2 10)
    return t


def main():
    out = sys.stdout
    out.write("// 10^k truncated to 128 bits for the fast digit generator "
              "(written by tools/gen_float_pow10_128.py).\n")
    out.write("#pragma once\n#include <cstdint>\nnamespace vornmd::float_digits_detail {\n")
    out.write("// Entry k - pow10_128_min_k: {high, low} words of floor(10^k / 2^s), "
              "s = pow10_128_binary_shift(k).\n")
    out.write(f"inline constexpr int pow10_128_min_k = {MIN_K};\n")
    out.write(f"inline constexpr int pow10_128_max_k = {MAX_K};\n")
    out.write(f"inline constexpr int pow10_128_exact_max_k = {EXACT_MAX_K};\n")
    out.write("// floor(k * log2 10) - 127 over the table's range.\n")
    out.write("constexpr int pow10_128_binary_shift(int k) { return ((k * 1741647) >> 19) - 127; }\n")
    out.write("struct pow10_128_entry {\n    uint64_t high;\n    uint64_t low;\n};\n")
    out.write(f"inline constexpr pow10_128_entry pow10_128[{MAX_K - MIN_K + 1}] = {{\n")
    for k in range(MIN_K, MAX_K + 1):
        t = truncated(k)
        out.write(f"    {{0x{t >> 64:016X}ULL, 0x{t & ((1 << 64) - 1):016X}ULL}},  // 1e{k}\n")
    out.write("};\n}  // namespace vornmd::float_digits_detail\n")


main()
