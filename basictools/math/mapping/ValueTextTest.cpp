/*
 * Checks the value texts in both directions: fixed tables for formatting and for parsing, then a
 * round trip that feeds each formatted text back to the parser. The tables pin exact strings, so a
 * change of decimals, sign or blank shows up there, while the round trip allows for rounding. The
 * last test covers the unit labels given to hosts.
 */
#include "basictools/math/mapping/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Brenvik::MappingTools
{
namespace
{

TEST(ValueTextTest, FormatsEachUnitAsMusiciansReadIt)
{
    struct Case
    {
        const char* unit;
        float plain;
        const char* text;
    };
    // The rows sit on both sides of the rules that pick unit and decimals: 17.5 s has one decimal
    // and 1.5 s two, and -0.01 dB loses its sign because it rounds to zero.
    const Case cases[] = {
        {"Hz-kHz", 440.0f, "440.0 Hz"},
        {"Hz-kHz", 12000.0f, "12.00 kHz"},
        {"Hz-kHz", 999.9f, "999.9 Hz"},
        {"Hz-kHz-prec-0-1", 1234.0f, "1.2 kHz"},
        {"s-ms", 0.002f, "2.0 ms"},
        {"s-ms", 0.35f, "350 ms"},
        {"s-ms", 1.5f, "1.50 s"},
        {"s-ms", 17.5f, "17.5 s"},
        {"ms-s", 1500.0f, "1.50 s"},
        {"ms-s", 999.0f, "999 ms"},
        {"ms-s", 0.01f, "0.01 ms"},
        {"ms-s-prec-1-1", 12.34f, "12.3 ms"},
        {"ms-s-prec-1", 12.34f, "12 ms"},
        {"Hz", 0.067f, "0.067 Hz"},
        {"dB", -6.0f, "-6.0 dB"},
        {"dB", 3.0f, "+3.0 dB"},
        {"dB", -0.01f, "0.0 dB"},
        {"%", 0.5f, "50 %"},
        {"%", 0.025f, "2.5 %"},
        {"%", -1.0f, "-100 %"},
        {"%", 0.0f, "0 %"},
        {"%", 0.03f, "3 %"},
        {"st", 7.0f, "+7.00 st"},
        {"st", -24.0f, "-24.0 st"},
        {"st", 0.0f, "0.00 st"},
        {"ct", -100.0f, "-100.0 ct"},
        {"deg", 90.0f, "90\xC2\xB0"},
        {":1", 4.0f, "4.0:1"},
        {"bits", 12.0f, "12.0 bits"},
        {"", 0.12345f, "0.123"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatValueText(c.unit, c.plain), c.text) << c.unit << " " << c.plain;
}

TEST(ValueTextTest, ReadsTypedTextsBackInTheUnitsQuantity)
{
    struct Case
    {
        const char* unit;
        const char* text;
        float plain;
    };
    // Case, blanks and suffix may vary, but the result is in the quantity of the unit: "1.5 s"
    // under "ms-s" is 1500, and "50" under "%" is 0.5.
    const Case cases[] = {
        {"Hz-kHz", "440", 440.0f},   {"Hz-kHz", "1.2 kHz", 1200.0f},
        {"Hz-kHz", "1.2k", 1200.0f}, {"Hz-kHz", " 80 hz ", 80.0f},
        {"s-ms", "350 ms", 0.35f},   {"s-ms", "2", 2.0f},
        {"s-ms", "1.5s", 1.5f},      {"ms-s", "1.5 s", 1500.0f},
        {"ms-s", "20", 20.0f},       {"%", "50", 0.5f},
        {"%", "50 %", 0.5f},         {"%", "-25%", -0.25f},
        {"dB", "+3 dB", 3.0f},       {"dB", "-6", -6.0f},
        {"st", "+7 st", 7.0f},       {"st", "-12", -12.0f},
        {"ct", "15 cents", 15.0f},   {"deg", "90\xC2\xB0", 90.0f},
        {":1", "4:1", 4.0f},         {"", "0.25", 0.25f},
    };
    for (const Case& c : cases)
    {
        const std::optional<float> plain = ParseValueText(c.unit, c.text);
        // ASSERT rather than EXPECT, since the next line dereferences the optional.
        ASSERT_TRUE(plain) << c.unit << " '" << c.text << "'";
        EXPECT_FLOAT_EQ(*plain, c.plain) << c.unit << " '" << c.text << "'";
    }
    // Texts that name no value of the unit are refused, not read as 0.
    for (const auto& [unit, text] : {std::pair{"Hz-kHz", "abc"}, std::pair{"Hz-kHz", "3 ms"},
                                     std::pair{"s-ms", "12 Hz"}, std::pair{"%", ""}, std::pair{"dB", "loud"}})
        EXPECT_FALSE(ParseValueText(unit, text)) << unit << " '" << text << "'";
    // The one infinite input that is accepted; it is matched as text before any number is read.
    EXPECT_TRUE(std::isinf(*ParseValueText("dB", "-inf")));
}

TEST(ValueTextTest, EveryFormattedTextReadsBackAsItsValue)
{
    // The four values below cross the unit switches: 250 and 4000 under "ms-s" print as "250 ms"
    // and "4.00 s", which must come back as 4000.
    for (const char* unit : {"Hz-kHz", "s-ms", "ms-s", "Hz", "dB", "%", "st", "ct", "deg", ":1", ""})
    {
        for (const float plain : {0.5f, 3.0f, 250.0f, 4000.0f})
        {
            const std::string text = FormatValueText(unit, plain);
            const std::optional<float> back = ParseValueText(unit, text);
            ASSERT_TRUE(back) << unit << " " << text;
            // Within the text's own rounding: degrees show whole numbers.
            const float resolution = std::string(unit) == "deg" ? 0.5f : 0.006f;
            // The relative part covers switched units: two decimals of kHz can be 5 Hz off, 0.5 %
            // at 1000 Hz. The fixed part covers small values: 0.5 deg prints as a whole degree and
            // returns 0.5 away, within 0.505.
            EXPECT_NEAR(*back, plain, std::fabs(plain) * 0.01f + resolution) << unit << " " << text;
        }
    }
}

TEST(ValueTextTest, HostsSeeTheFirstUnitOfAPair)
{
    EXPECT_EQ(HostUnitOf("s-ms"), "s");
    // The precision suffix must not reach the host's label.
    EXPECT_EQ(HostUnitOf("ms-s-prec-1-0"), "ms");
    EXPECT_EQ(HostUnitOf("Hz-kHz"), "Hz");
    EXPECT_EQ(HostUnitOf("deg"), "\xC2\xB0");
    EXPECT_EQ(HostUnitOf("dB"), "dB");
}

} // namespace
} // namespace Brenvik::MappingTools
