#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The byte record of a drawn function held in a data parameter: a point
// count (unsigned 32-bit) then 72 records of x, value and normalised tension
// (32-bit floats), all little-endian.
namespace Brenvik::JuceBrenvikLib::FunctionData
{

constexpr size_t kRecordCount = 72;
constexpr size_t kRecordBytes = 12;
constexpr size_t kHeaderBytes = 4;
constexpr size_t kByteCount = kHeaderBytes + kRecordCount * kRecordBytes;

struct Point
{
    // 0 left .. 1 right.
    float x = 0.0f;
    // 0 bottom .. 1 top.
    float y = 0.0f;
    // Of the segment that starts here: (t + 1000) / 2000, 0.5 straight.
    float tension = 0.5f;

    bool operator==(const Point& other) const = default;
};

// The first size bytes (at most kByteCount) of the record of points; what
// does not fit is left out and the count says so.
std::vector<uint8_t> Encode(const std::vector<Point>& points, size_t size = kByteCount);

// The points of a record: at most limit, kRecordCount and what size bytes
// hold. Records with a value that is not finite are dropped; values are
// held to 0 .. 1 and the points sorted by x (equal x keep their order).
std::vector<Point> Decode(const uint8_t* bytes, size_t size, size_t limit = kRecordCount);

// The count the record claims, 0 when it has no header.
uint32_t StoredCount(const uint8_t* bytes, size_t size);

} // namespace Brenvik::JuceBrenvikLib::FunctionData
