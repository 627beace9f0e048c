// List-directed READ of numbers whose digit runs end at every place of an eight-byte word:
// the scanner must find each value's exact extent. A value read into a REAL(8) or REAL(4)
// item is the conversion of exactly its text; a character that cannot stand in a number
// anywhere in a run is a syntax error.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/internal.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/transfer/list_scanner.hpp"

namespace vornmd {
namespace {

using test::InternalFile;
using test::Items;

constexpr int syntax_error = 59, conversion_error = 64;

std::string digit_run(std::mt19937_64& rng, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) s.push_back(static_cast<char>('0' + rng() % 10));
    return s;
}

// A numeric text: an optional sign, digit runs before and after an optional point, an
// optional exponent with its own run.
std::string random_number(std::mt19937_64& rng) {
    std::string s;
    if (rng() % 3 == 0) s += rng() % 2 ? "-" : "+";
    const int integer = static_cast<int>(rng() % 22);
    const bool point = integer == 0 || rng() % 4 != 0;
    const int fraction = point ? static_cast<int>(rng() % 22) + (integer == 0 ? 1 : 0) : 0;
    s += digit_run(rng, integer);
    if (point) s += "." + digit_run(rng, fraction);
    if (rng() % 2) {
        static const char* const marks[] = {"E", "e", "D", "E+", "E-", "d-", "Q", "+", "-"};
        s += marks[rng() % 9];
        s += digit_run(rng, 1 + static_cast<int>(rng() % 3));
    }
    return s;
}

// The conversion of exactly the text; `failed` is set when it reports a problem (overflow).
double converted_double(const std::string& text, bool* failed = nullptr) {
    double v = 0;
    const int s = cvt_text_to_ieee_t(text.data(), static_cast<int32_t>(text.size()), 0, 0, 0, &v);
    if (failed != nullptr) *failed |= s != 0;
    return v;
}
float converted_single(const std::string& text, bool* failed) {
    float v = 0;
    const int s = cvt_text_to_ieee_s(text.data(), static_cast<int32_t>(text.size()), 0, 0, 0, &v);
    *failed |= s != 0;
    return v;
}

// Two values and what ends each; the record is exactly the text, or has room after it.
TEST(ListReadNumbers, EachValueIsExactlyItsText) {
    static const char* const separators[] = {",", " ", ", ", "\t", "  ,  "};
    static const char* const endings[] = {"", " ", "/", ",", "      ,        "};
    std::mt19937_64 rng(9090);
    int failures = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string a = random_number(rng), b = random_number(rng);
        const std::string text = a + separators[rng() % 5] + b + endings[rng() % 5];
        InternalFile file(text);
        double x = -7;
        float y = -7;
        Items it;
        file.add_to(it).r8(&x).r4(&y).end();
        const int status =
            for_read_int_lis(it.frame(), FOR_SF_ERR_HANDLED | FOR_SF_END, it.desc(), it.addr());
        bool failed = false;
        const double want_x = converted_double(a, &failed);
        const float want_y = converted_single(b, &failed);
        // A value out of range is a conversion error of the statement.
        const bool bad = failed ? status != conversion_error
                                : status != 0 || std::memcmp(&x, &want_x, 8) != 0 ||
                                      std::memcmp(&y, &want_y, 4) != 0;
        if (bad && ++failures <= 10)
            ADD_FAILURE() << "[" << text << "]: status " << status << ", " << x << " " << y
                          << " want " << want_x << " " << want_y;
    }
    EXPECT_EQ(0, failures);
}

// A character that is no part of a number, put anywhere into a digit run, makes the value a
// syntax error; a separator there ends the value instead.
TEST(ListReadNumbers, StrayCharacterInARunIsASyntaxError) {
    std::mt19937_64 rng(9191);
    int failures = 0;
    for (int length = 1; length <= 24; ++length) {
        for (int at = 0; at < length; ++at) {
            std::string run = digit_run(rng, length);
            for (const char stray : {':', 'a', ';', '#'}) {
                std::string text = run;
                text[static_cast<size_t>(at)] = stray;
                for (const std::string& tail : {std::string(), std::string(" 5"), std::string(9, ' ')}) {
                    InternalFile file(text + tail);
                    double x = 0;
                    Items it;
                    file.add_to(it).r8(&x).end();
                    const int status =
                        for_read_int_lis(it.frame(), FOR_SF_ERR_HANDLED | FOR_SF_END, it.desc(), it.addr());
                    if (status != syntax_error && ++failures <= 10)
                        ADD_FAILURE() << "[" << text + tail << "]: status " << status;
                }
            }
            // A separator in the run: two values, the digits either side (a first one null).
            if (at == length - 1) continue;
            std::string text = run;
            text[static_cast<size_t>(at)] = ',';
            InternalFile file(text);
            double x = -1, y = -1;
            Items it;
            file.add_to(it).r8(&x).r8(&y).end();
            const int status = for_read_int_lis(it.frame(), FOR_SF_ERR_HANDLED | FOR_SF_END, it.desc(), it.addr());
            const std::string left = run.substr(0, static_cast<size_t>(at));
            const std::string right = run.substr(static_cast<size_t>(at) + 1);
            const double want_x = left.empty() ? -1 : converted_double(left);
            const double want_y = right.empty() ? -1 : converted_double(right);
            if ((status != 0 || x != want_x || y != want_y) && ++failures <= 10)
                ADD_FAILURE() << "[" << text << "]: status " << status << ", " << x << " " << y;
        }
    }
    EXPECT_EQ(0, failures);
}

// The one-pass scan of the common forms against the character-by-character scan: the same
// status, extent, kind and "*" for numbers, near-numbers and broken numbers; and the digits
// it gathers for a REAL item against the general conversion of the value's text.
TEST(ListReadNumbers, OnePassScanAgreesWithTheCharacterScan) {
    std::vector<std::string> texts = {
        "1",     "-1",   "+.5",   "5.",    ".",     "+",      "-.",   "1E",    "1E+",   "1e-",
        "1+5",   "1-",   "1+-2",  "--1",   "1..2",  "1.5E5.5", "1E5E5", "E5",  ".E5",   "1E5x",
        "3*",    "3*5",  "*5",    "1.5*",  "1d2",   "1q+2",   "1D-2,", "1.5 ", "1.5/",  "1.5)",
        "1.5\t", "7;",   "1234567890123456789012345", "0.123456789012345E-030",
        "-12345.6789012345", "12345678.", ".12345678", "1234567E+12345678", "1.2.3",
        "1E0000000005", "1E-0000000400", "1E1234567", "1e-1234567", "-0.0", "000.000E5",
        "1E309", "1E-330", "4.9E-324", "2.4703282292062328E-324", "1.7976931348623158E308",
        "123456789012345678901234567890E-10", "0.00000000000000000000000000001234567890123456789"};
    std::mt19937_64 rng(9292);
    static const char alphabet[] = "0123456789+-.EeDqQ*, /)x\t";
    for (int i = 0; i < 20000; ++i) {
        std::string t = random_number(rng);
        const int edits = static_cast<int>(rng() % 3);
        for (int k = 0; k < edits && !t.empty(); ++k) {
            const size_t at = rng() % t.size();
            const char c = alphabet[rng() % (sizeof alphabet - 1)];
            switch (rng() % 3) {
                case 0: t[at] = c; break;
                case 1: t.insert(at, 1, c); break;
                default: t.erase(at, 1); break;
            }
        }
        if (rng() % 4 == 0) t += ", 1";
        if (!t.empty()) texts.push_back(t);
    }
    int failures = 0;
    size_t gathered_texts = 0;
    for (std::string& t : texts) {
        auto* start = reinterpret_cast<uint8_t*>(t.data());
        const uint8_t* end = start + t.size();
        list_numeric_text fast{-1, 0, false}, slow{-1, 0, false};
        const for_status fs = list_scan_numeric_text(start, end, false, &fast);
        const for_status ss = list_scan_numeric_text(start, end, true, &slow);
        if ((fs != ss || fast.length != slow.length || fast.flags != slow.flags ||
             fast.star != slow.star) &&
            ++failures <= 10)
            ADD_FAILURE() << "[" << t << "]: one pass " << fs << "/" << fast.length << "/0x"
                          << std::hex << fast.flags << "/" << fast.star << ", by character "
                          << ss << "/" << std::dec << slow.length << "/0x" << std::hex
                          << slow.flags << "/" << slow.star;
        // The scan that gathers the digits for a REAL item: the same extent and kind, and
        // the value and status of the text's own conversion, in both precisions.
        list_numeric_text gathered{-1, 0, false};
        cvt::plain_decimal number{};
        if (!list_scan_plain_text(start, end, &gathered, &number)) continue;
        ++gathered_texts;
        if ((ss != 0 || gathered.length != slow.length || gathered.flags != slow.flags ||
             gathered.star) &&
            ++failures <= 10)
            ADD_FAILURE() << "[" << t << "]: gathering scan " << gathered.length << "/0x"
                          << std::hex << gathered.flags << ", by character " << ss << "/"
                          << std::dec << slow.length;
        const std::string value = t.substr(0, static_cast<size_t>(gathered.length));
        for (const uint32_t extra : {0u, uint32_t{CVT_FIN_REPORT_UNDERFLOW}}) {
            const uint32_t flags = CVT_FIN_ENTRY_FLAGS | extra;
            uint64_t plain_bits = 1, text_bits = 2;
            const int plain_code = cvt::plain_decimal_to_ieee(number, flags, cvt::ieee_double, &plain_bits);
            const int text_code = cvt::general_text_to_ieee(
                value.data(), static_cast<int64_t>(value.size()), 0, 0, flags, cvt::ieee_double,
                &text_bits);
            uint64_t plain_single = 1, text_single = 2;
            const int plain_code_s = cvt::plain_decimal_to_ieee(number, flags, cvt::ieee_single, &plain_single);
            const int text_code_s = cvt::general_text_to_ieee(
                value.data(), static_cast<int64_t>(value.size()), 0, 0, flags, cvt::ieee_single,
                &text_single);
            if ((plain_bits != text_bits || plain_code != text_code || plain_single != text_single ||
                 plain_code_s != text_code_s) &&
                ++failures <= 10)
                ADD_FAILURE() << "[" << value << "] flags 0x" << std::hex << flags << ": gathered 0x"
                              << plain_bits << "/" << plain_code << " 0x" << plain_single << "/"
                              << plain_code_s << ", text 0x" << text_bits << "/" << text_code
                              << " 0x" << text_single << "/" << text_code_s;
        }
    }
    EXPECT_EQ(0, failures);
    EXPECT_GT(gathered_texts, texts.size() / 4);  // the common forms did take that scan
}

}  // namespace
}  // namespace vornmd
