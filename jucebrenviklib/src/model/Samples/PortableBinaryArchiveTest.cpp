#include "jucebrenviklib/src/model/Samples/PortableBinaryArchive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// What a writer with these flags puts after its preamble.
std::string Written(uint32_t flags, const std::function<void(portable_binary_oarchive&)>& write)
{
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    portable_binary_oarchive archive(*stream.rdbuf(), flags);
    write(archive);
    return stream.str();
}

std::string Preamble(int endianByte)
{
    return Bytes({0x01, 0x16}) + "serialization::archive" + Bytes({0x01, 0x0A, endianByte});
}

TEST(PortableBinaryArchiveTest, IntegersTakeASignedByteCountAndTheirMagnitude)
{
    struct Case
    {
        int64_t value;
        std::string bytes;
    };
    const Case cases[] = {
        {0, Bytes({0x00})},
        {10, Bytes({0x01, 0x0A})},
        {255, Bytes({0x01, 0xFF})},
        {256, Bytes({0x02, 0x00, 0x01})},
        {300, Bytes({0x02, 0x2C, 0x01})},
        {-1, Bytes({0xFF, 0x01})},
        {-256, Bytes({0xFE, 0x00, 0x01})},
        {std::numeric_limits<int64_t>::max(), Bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
        {std::numeric_limits<int64_t>::min(), Bytes({0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80})},
    };
    for (const Case& c : cases)
    {
        const std::string all = Written(0, [&](portable_binary_oarchive& a) { a.save_integer(c.value); });
        ASSERT_EQ(all.substr(0, 27), Preamble(0));
        EXPECT_EQ(all.substr(27), c.bytes) << c.value;
        std::stringstream in(all);
        portable_binary_iarchive reader(*in.rdbuf(), 0);
        EXPECT_EQ(reader.load_integer(8), c.value);
    }
}

TEST(PortableBinaryArchiveTest, BigEndianFlagReversesTheMagnitudeAndTravelsInThePreamble)
{
    const std::string all =
        Written(archive_big_endian, [](portable_binary_oarchive& a) { a.save_integer(300); });
    EXPECT_EQ(all, Preamble(0x40) + Bytes({0x02, 0x01, 0x2C}));
    std::stringstream in(all);
    portable_binary_iarchive reader(*in.rdbuf(), 0);
    EXPECT_EQ(reader.GetEndianState(), 0x4000u);
    EXPECT_EQ(reader.load_integer(2), 300);

    EXPECT_EQ(Written(archive_little_endian, [](portable_binary_oarchive&) {}), Preamble(0x80));
    EXPECT_EQ(Written(no_header, [](portable_binary_oarchive& a) { a.save_string("ab"); }),
              Bytes({0x00, 0x01, 0x02}) + "ab");
    std::stringstream out;
    try
    {
        portable_binary_oarchive both(*out.rdbuf(), archive_big_endian | archive_little_endian);
        FAIL() << "both byte orders accepted";
    }
    catch (const portable_binary_oarchive_exception& error)
    {
        EXPECT_STREQ(error.what(), "cannot be both big and little endian");
    }
}

TEST(PortableBinaryArchiveTest, ReaderTruncatesToTheTargetAndReadsClassInformation)
{
    const std::string all = Written(0,
                                    [](portable_binary_oarchive& a)
                                    {
                                        a.save_integer(-1);
                                        a.save_integer(4294967295LL);
                                        a.save_tracking(true);
                                        a.save_class_version(7);
                                        a.save_class_id(-3);
                                        a.save_class_id_optional();
                                        a.save_class_name("AudioSample");
                                        a.save_binary("\x00\xff", 2);
                                        a.save_integer(2); // a tracking flag of 2
                                    });
    std::stringstream in(all);
    portable_binary_iarchive reader(*in.rdbuf(), 0);
    EXPECT_EQ(static_cast<int32_t>(reader.load_integer(4)), -1);
    EXPECT_EQ(static_cast<int32_t>(reader.load_integer(4)), -1); // 2^32 - 1 cut to 32 bits
    EXPECT_TRUE(reader.load_tracking());
    EXPECT_EQ(reader.load_class_version(), 7u);
    EXPECT_EQ(reader.load_class_id(), -3);
    reader.load_class_id_optional();
    EXPECT_EQ(reader.load_class_name(), "AudioSample");
    char raw[2];
    reader.load_binary(raw, 2);
    EXPECT_EQ(std::string(raw, 2), std::string("\x00\xff", 2));
    EXPECT_TRUE(reader.load_tracking());
}

// Each damaged input fails with its message, in memory bounded by the input.
TEST(PortableBinaryArchiveTest, DamagedInputsFailWithAClearError)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        uint32_t flags;
        std::function<void(portable_binary_iarchive&)> read;
        const char* error;
    };
    const auto none = [](portable_binary_iarchive&) {};
    const auto int16 = [](portable_binary_iarchive& a) { a.load_integer(2); };
    const auto int32 = [](portable_binary_iarchive& a) { a.load_integer(4); };
    const auto text = [](portable_binary_iarchive& a) { a.load_string(); };
    const std::string huge = Bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    const Case cases[] = {
        {"empty", "", 0, none, "input stream error"},
        {"no header but read with one", Bytes({0x00}), 0, none, "invalid signature"},
        {"other signature", Bytes({0x01, 0x03}) + "abc" + Bytes({0x01, 0x0A, 0x00}), 0, none,
         "invalid signature"},
        {"signature announced huge", huge + "serialization::archive", 0, none, "invalid signature"},
        {"newer library", Bytes({0x01, 0x16}) + "serialization::archive" + Bytes({0x01, 0x0B, 0x00}), 0, none,
         "unsupported version"},
        {"version wider than 16 bits",
         Bytes({0x01, 0x16}) + "serialization::archive" + Bytes({0x03, 1, 0, 0}), 0, none,
         "integer cannot be represented"},
        {"no flags byte", Preamble(0).substr(0, 24), 0, none, "input stream error"},
        {"cut signature", Preamble(0).substr(0, 10), 0, none, "input stream error"},
        {"three bytes into 16 bits", Preamble(0) + Bytes({0x03, 1, 2, 3}), 0, int16,
         "integer cannot be represented"},
        {"size byte 0x80", Preamble(0) + Bytes({0x80}), 0, int32, "input stream error"},
        {"magnitude cut", Preamble(0) + Bytes({0x04, 1, 2}), 0, int32, "input stream error"},
        {"nine magnitude bytes", Preamble(0) + Bytes({0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 0,
         [](portable_binary_iarchive& a) { a.load_integer(8); }, "integer cannot be represented"},
        {"tracking flag of two bytes", Preamble(0) + Bytes({0x02, 0x01, 0x00}), 0,
         [](portable_binary_iarchive& a) { a.load_tracking(); }, "integer cannot be represented"},
        {"string longer than the input", Preamble(0) + huge + "abc", 0, text, "input stream error"},
        {"negative string length", Preamble(0) + Bytes({0xFF, 0x01}), 0, text, "input stream error"},
        {"class name of 128", Preamble(0) + Bytes({0x01, 0x80}) + std::string(128, 'c'), 0,
         [](portable_binary_iarchive& a) { a.load_class_name(); }, "class name too long"},
        {"raw bytes cut", Bytes({0x00, 0x41}), no_header,
         [](portable_binary_iarchive& a)
         {
             char raw[4];
             a.load_binary(raw, 4);
         },
         "input stream error"},
    };
    for (const Case& c : cases)
    {
        std::stringstream in(c.bytes);
        try
        {
            portable_binary_iarchive reader(*in.rdbuf(), c.flags);
            c.read(reader);
            ADD_FAILURE() << c.name << ": read without error";
        }
        catch (const archive_exception& error)
        {
            EXPECT_STREQ(error.what(), c.error) << c.name;
        }
    }
}

TEST(PortableBinaryArchiveTest, ClassNameOfTheLongestLengthReadsAndAWriteThatDoesNotFitFails)
{
    const std::string name(127, 'n');
    const std::string all = Written(0, [&](portable_binary_oarchive& a) { a.save_class_name(name); });
    std::stringstream in(all);
    portable_binary_iarchive reader(*in.rdbuf(), 0);
    EXPECT_EQ(reader.load_class_name(), name);

    // A buffer that takes nothing.
    struct Full : std::streambuf
    {
        int_type overflow(int_type) override { return traits_type::eof(); }
    } full;
    try
    {
        portable_binary_oarchive archive(full, 0);
        FAIL() << "write into a full buffer succeeded";
    }
    catch (const archive_exception& error)
    {
        EXPECT_STREQ(error.what(), "output stream error");
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
