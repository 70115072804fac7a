/*
 * Packs points into a byte record and reads them back, one byte at a time so that the host's byte
 * order plays no part. Encode and Decode compute the same record offsets, so a change of layout
 * has to reach both. Encode writes the values as given while Decode filters, clamps and sorts, so
 * a round trip returns equal points only when they are finite, within 0 .. 1 and already ordered
 * by x.
 */
#include "jucebrenviklib/src/model/basics/FunctionData.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Brenvik::JuceBrenvikLib::FunctionData
{
namespace
{

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word)
{
    for (size_t k = 0; k < 4 && at + k < bytes.size(); ++k)
        bytes[at + k] = static_cast<uint8_t>(word >> (8 * k));
}

// Has no bounds check: the caller must ensure that four bytes can be read from at.
uint32_t GetWord(const uint8_t* bytes, size_t at)
{
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k)
        word |= static_cast<uint32_t>(bytes[at + k]) << (8 * k);
    return word;
}

} // namespace

std::vector<uint8_t> Encode(const std::vector<Point>& points, size_t size)
{
    std::vector<uint8_t> bytes(std::min(size, kByteCount), 0);
    if (bytes.size() < kHeaderBytes)
        return bytes;
    // The header check above keeps the subtraction from wrapping. A size of 30 gives (30 - 4) / 12
    // = 2 records, and the last two bytes stay 0.
    const size_t fits = std::min({points.size(), kRecordCount, (bytes.size() - kHeaderBytes) / kRecordBytes});
    PutWord(bytes, 0, static_cast<uint32_t>(fits));
    for (size_t i = 0; i < fits; ++i)
    {
        const size_t at = kHeaderBytes + i * kRecordBytes;
        PutWord(bytes, at, std::bit_cast<uint32_t>(points[i].x));
        PutWord(bytes, at + 4, std::bit_cast<uint32_t>(points[i].y));
        PutWord(bytes, at + 8, std::bit_cast<uint32_t>(points[i].tension));
    }
    return bytes;
}

uint32_t StoredCount(const uint8_t* bytes, size_t size)
{
    return bytes == nullptr || size < kHeaderBytes ? 0 : GetWord(bytes, 0);
}

std::vector<Point> Decode(const uint8_t* bytes, size_t size, size_t limit)
{
    std::vector<Point> points;
    if (bytes == nullptr || size < kHeaderBytes)
        return points;
    // The limit counts stored records, so those dropped below are not made up for by later ones.
    const size_t n = std::min({static_cast<size_t>(GetWord(bytes, 0)), kRecordCount, limit,
                               (std::min(size, kByteCount) - kHeaderBytes) / kRecordBytes});
    for (size_t i = 0; i < n; ++i)
    {
        const size_t at = kHeaderBytes + i * kRecordBytes;
        const Point raw{std::bit_cast<float>(GetWord(bytes, at)),
                        std::bit_cast<float>(GetWord(bytes, at + 4)),
                        std::bit_cast<float>(GetWord(bytes, at + 8))};
        // Has to come before the clamp, which would turn an infinity into a plausible 0 or 1; a
        // NaN would also break the ordering the sort needs.
        if (!std::isfinite(raw.x) || !std::isfinite(raw.y) || !std::isfinite(raw.tension))
            continue;
        points.push_back({std::clamp(raw.x, 0.0f, 1.0f), std::clamp(raw.y, 0.0f, 1.0f),
                          std::clamp(raw.tension, 0.0f, 1.0f)});
    }
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    return points;
}

} // namespace Brenvik::JuceBrenvikLib::FunctionData
