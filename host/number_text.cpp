// Number-to-text helpers behind the parameter displays: fixed width of
// eight characters, digits truncated (never rounded).
#include "host/number_text.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {
constexpr int kDigits = 8;
}

void float2string(float value, char* text, int maxLen) {
    // A null buffer or a negative maxLen writes nothing at all.
    if (!text || maxLen < 0) return;
    double v = value;
    if (std::isnan(v)) {
        vstCopyText(text, "NaN", maxLen);
        return;
    }
    bool negative = false;
    int n = 0;
    if (v < 0) {
        negative = true;
        v = -v;
        n = 1;
        // One of the eight characters goes to the minus sign, so negatives allow one integer digit
        // less.
        if (v > 9999999.0) {
            vstCopyText(text, "Huge!", maxLen);
            return;
        }
    } else if (v > 99999999.0) {
        vstCopyText(text, "Huge!", maxLen);
        return;
    }

    // Integer digits and the point, built backwards from the end of the buffer.
    char whole[16];
    char* s = whole + sizeof(whole) - 1;
    *s = 0;
    *--s = '.';
    // n counts characters used so far: sign, point, then digits.
    ++n;
    double integer = std::floor(v);
    *--s = static_cast<char>('0' + static_cast<int>(std::fmod(integer, 10.0)));
    integer /= 10.0;
    ++n;
    while (integer >= 1.0 && n < kDigits) {
        *--s = static_cast<char>('0' + static_cast<int>(std::fmod(integer, 10.0)));
        integer /= 10.0;
        ++n;
    }
    if (negative) *--s = '-';
    vstCopyText(text, s, maxLen);
    if (n >= kDigits) return;

    char fraction[kDigits + 1];
    char* f = fraction + kDigits;
    *f = 0;
    // Scales the fraction so its remaining digits lie before the point: 0.7f after "0." gives m =
    // 699999.98..., and digits taken from the end read "699999", truncated.
    double m = std::fmod(v, 1.0) * std::pow(10.0, static_cast<double>(kDigits - n));
    while (n < kDigits) {
        // With no fraction left the digits are zeros: -12 gets "0000" after "-12.".
        if (m <= 0)
            *--f = '0';
        else {
            *--f = static_cast<char>('0' + static_cast<int>(std::fmod(m, 10.0)));
            m /= 10.0;
        }
        ++n;
    }
    // Appended within the same maxLen, so a small buffer cuts the fraction, never the integer
    // part.
    vstAppendText(text, f, maxLen);
}

void int2string(int value, char* text, int maxLen) {
    if (!text || maxLen < 0) return;
    // Widened so the negation below cannot overflow.
    long long v = value;
    // A magnitude with more than nine digits cannot be written digit by digit.
    if (v >= 100000000LL || v <= -1000000000LL) {
        vstCopyText(text, "Huge!", maxLen);
        return;
    }
    char string[16];
    int length = 0;
    if (v < 0) {
        string[length++] = '-';
        v = -v;
    }
    bool started = false;
    // Divisors run from 100000000 down to 1; leading zeros are skipped, so 0 writes no digit.
    for (long long divisor = 100000000LL; divisor >= 1; divisor /= 10) {
        long long digit = v / divisor;
        v -= digit * divisor;
        if (started || digit != 0) {
            string[length++] = static_cast<char>('0' + digit);
            started = true;
        }
    }
    string[length] = 0;
    vstCopyText(text, string, maxLen);
}

void vstCopyText(char* dest, const char* source, int maxLen) {
    if (!dest || maxLen < 0) return;
    if (!source) source = "";
    // strnlen stops at maxLen, so source needs no terminator within the first maxLen bytes.
    const size_t length = strnlen(source, static_cast<size_t>(maxLen));
    std::memcpy(dest, source, length);
    dest[length] = 0;
}

void vstAppendText(char* dest, const char* source, int maxLen) {
    if (!dest || !source || maxLen < 0) return;
    size_t used = strnlen(dest, static_cast<size_t>(maxLen));
    // used never exceeds maxLen: with maxLen 8 and "-12." held, room is 4, and four fraction
    // digits fit.
    size_t room = static_cast<size_t>(maxLen) - used;
    size_t add = strnlen(source, room);
    std::memcpy(dest + used, source, add);
    dest[used + add] = 0;
}
