// The number-to-text helpers: exact texts, truncation and the bounds they keep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "host/audioeffectx.h"

namespace {

// The smallest concrete effect, built without a host, with one program and one parameter, only to
// reach the text helpers.
class TextEffect : public AudioEffectX {
public:
    TextEffect() : AudioEffectX(nullptr, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

// Prefill byte: any byte still equal to it was not written, and being nonzero it cannot pass for a
// terminator.
constexpr char kMarker = 0x7e;

// The text written, and checks that it ends with a terminator within
// maxLen + 1 bytes and that nothing after that terminator was touched.
template <class Write>
std::string written(VstInt32 maxLen, Write write) {
    char buffer[64];
    std::memset(buffer, kMarker, sizeof(buffer));
    write(buffer);
    // strnlen stops at maxLen + 1, so a write with no terminator within the limit yields maxLen +
    // 1 and fails the check below.
    const int length = static_cast<int>(strnlen(buffer, static_cast<size_t>(maxLen) + 1));
    EXPECT_LE(length, maxLen) << "no terminator within maxLen + 1 bytes";
    // Bytes after the terminator must still hold the marker, so a helper that pads up to maxLen
    // fails; for "Reset" with maxLen 5 the terminator sits at byte 5 and bytes 6 onward stay
    // marked.
    for (int i = length + 1; i < static_cast<int>(sizeof(buffer)); ++i)
        EXPECT_EQ(buffer[i], kMarker) << "byte " << i << " written past the terminator";
    return std::string(buffer, static_cast<size_t>(length));
}

// The copy every text to the host goes through: the text and its terminator,
// cut at the limit, never padded, never reading past the limit of a source
// that has no terminator within it.
TEST(NumberText, TextCopy) {
    // Eight characters and no terminator: with maxLen 8 the copy must take all eight and add its
    // own terminator as the ninth byte without reading any further.
    const char unterminated[8] = {'L', 'i', 'm', 'i', 't', 'e', 'r', ' '};
    struct Case {
        const char* source;
        VstInt32 maxLen;
        const char* text;
    } const cases[] = {
        {"Joralt", 64, "Joralt"},  {"Limiter OnOff", 8, "Limiter "}, {"", 8, ""},
        {nullptr, 8, ""},          {"Reset", 5, "Reset"},            {"abc", 0, ""},
        {unterminated, 8, "Limiter "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.maxLen, [&](char* t) { vstCopyText(t, c.source, c.maxLen); }), c.text)
            << (c.source ? c.source : "null") << " maxLen " << c.maxLen;
    // Appending keeps the whole within the limit, and adds only its terminator.
    EXPECT_EQ(written(8, [](char* t) {
                  vstCopyText(t, "12.", 8);
                  // Three characters are already there, so only five of the nine appended fit
                  // before the terminator at byte 8.
                  vstAppendText(t, "345678901", 8);
              }),
              "12.34567");
}

struct FloatCase {
    float value;
    VstInt32 maxLen;
    const char* text;
};

// Each value is written in at most maxLen characters: 50.0f in 5 gives "50.00", 1592.4287f in 6
// gives "1592.4", 100000000.0f, -10000000.0f and both infinities give "Huge!", and NaN gives
// "NaN".
TEST(NumberText, Float2String) {
    TextEffect e;
    const FloatCase cases[] = {
        {0.0f, 8, "0.000000"},       {6.5f, 8, "6.500000"},        {0.7f, 8, "0.699999"},
        {-12.0f, 8, "-12.0000"},     {-3.25f, 8, "-3.25000"},      {1234567.0f, 8, "1234567."},
        {12345678.0f, 8, "2345678."}, {-9999999.0f, 8, "-999999."}, {100000000.0f, 8, "Huge!"},
        {-10000000.0f, 8, "Huge!"},  {12.0f, 8, "12.00000"},       {50.0f, 5, "50.00"},
        {1592.4287f, 6, "1592.4"},   {4.8f, 8, "4.800000"},        {-96.0f, 5, "-96.0"},
        {std::numeric_limits<float>::infinity(), 8, "Huge!"},
        {-std::numeric_limits<float>::infinity(), 8, "Huge!"},
        {std::numeric_limits<float>::quiet_NaN(), 8, "NaN"},
        {3.0f, 0, ""},               {123.5f, 2, "12"},
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(written(c.maxLen, [&](char* t) { e.float2string(c.value, t, c.maxLen); }),
                  c.text)
            << c.value << " maxLen " << c.maxLen;
}

struct IntCase {
    VstInt32 value;
    VstInt32 maxLen;
    const char* text;
};

// The largest value written whole in 8 characters is 99999999; 100000000 and both VstInt32 limits
// give "Huge!".
TEST(NumberText, Int2String) {
    TextEffect e;
    const IntCase cases[] = {
        {0, 8, ""},           {1, 8, "1"},          {-5, 8, "-5"},
        {100000000, 8, "Huge!"}, {99999999, 8, "99999999"}, {12, 8, "12"},
        {3, 1, "3"},          {-12, 1, "-"},        {1000, 8, "1000"},
        {-99999999, 8, "-9999999"},
        {std::numeric_limits<VstInt32>::min(), 8, "Huge!"},
        {std::numeric_limits<VstInt32>::max(), 8, "Huge!"},
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(written(c.maxLen, [&](char* t) { e.int2string(c.value, t, c.maxLen); }), c.text)
            << c.value << " maxLen " << c.maxLen;
}

// dB2string reads its argument as a gain: 10 gives 20 dB and 1 gives 0, while 0 and negatives give
// "-oo". Hz2string and ms2string read a sample count at the effect's rate: 441 samples give 100 Hz
// and 10 ms before any rate is set, which puts the default rate at 44100.
TEST(NumberText, DecibelsHertzAndMilliseconds) {
    TextEffect e;
    EXPECT_EQ(written(8, [&](char* t) { e.dB2string(0.0f, t, 8); }), "-oo");
    EXPECT_EQ(written(8, [&](char* t) { e.dB2string(-1.0f, t, 8); }), "-oo");
    EXPECT_EQ(written(8, [&](char* t) { e.dB2string(1.0f, t, 8); }), "0.000000");
    EXPECT_EQ(written(8, [&](char* t) { e.dB2string(10.0f, t, 8); }), "20.00000");
    EXPECT_EQ(written(8, [&](char* t) { e.Hz2string(0.0f, t, 8); }), "0.000000");
    EXPECT_EQ(written(8, [&](char* t) { e.Hz2string(441.0f, t, 8); }), "100.0000");
    EXPECT_EQ(written(8, [&](char* t) { e.ms2string(441.0f, t, 8); }), "10.00000");
    // After the rate change both helpers follow it: at 48000, 480 samples are 100 Hz and 48
    // samples are 1 ms.
    e.setSampleRate(48000.0f);
    EXPECT_EQ(written(8, [&](char* t) { e.Hz2string(480.0f, t, 8); }), "100.0000");
    EXPECT_EQ(written(8, [&](char* t) { e.ms2string(48.0f, t, 8); }), "1.000000");
}

}  // namespace
