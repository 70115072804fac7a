/*
 * Recovers table rows from the raw bytes of a SQLite file without calling SQLite. SalvageTableRows
 * reads the pages in file order rather than descending the tree, so a broken interior page does
 * not hide the leaves below it. PageFile takes the page geometry from the file header and hands
 * out pages; each cell of a leaf then goes through ReadVarint, ReadPayload and ReadRecord. A cell
 * that fails at one of these steps is dropped and the scan goes on. Nothing here knows which table
 * a leaf belongs to, so the caller's accept has to tell from the row itself.
 */
#include "jucebrenviklib/src/model/PresetDatabase/DatabasePageSalvage.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

#include "basictools/files/RegularFileStream.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The layout of a SQLite file (its "file format" page of the docs).
constexpr size_t kHeaderBytes = 100;
constexpr uint8_t kTableLeafPage = 0x0D;
constexpr size_t kLeafHeaderBytes = 8;
constexpr uint32_t kUtf8 = 1;
// This floor also keeps the subtractions in ReadPayload from wrapping: with 480 usable bytes,
// least is 468 * 32 / 255 - 23 = 35.
constexpr size_t kMinUsableBytes = 480;

using Bytes = std::vector<uint8_t>;

// count may be at most 4, as the result has 32 bits.
uint32_t BigEndian(const uint8_t* bytes, size_t count)
{
    uint32_t value = 0;
    for (size_t k = 0; k < count; ++k)
        value = (value << 8) | bytes[k];
    return value;
}

// SQLite's variable-length integer at at, which moves past it; nothing when
// it runs past end.
std::optional<uint64_t> ReadVarint(const Bytes& bytes, size_t& at, size_t end)
{
    // Seven bits come from each byte while its high bit is set: 0x81 0x00 gives 1, then 1 * 128 +
    // 0 = 128. end must not exceed the size of bytes.
    uint64_t value = 0;
    for (int k = 0; k < 9; ++k)
    {
        if (at >= end)
            return std::nullopt;
        const uint8_t byte = bytes[at++];
        // A ninth byte has no continuation bit and gives all its eight bits, which completes 64.
        if (k == 8)
            return (value << 8) | byte;
        value = (value << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0)
            return value;
    }
    return value;
}

// Geometry and page access for one file. The constructor reports failure only through IsReadable,
// which stays false after an early return, so ask it before using anything else.
class PageFile
{
public:
    PageFile(const std::string& path, uint64_t maxBytes) : mFile(path)
    {
        Bytes header(kHeaderBytes);
        if (!mFile.is_open() || !mFile.read(reinterpret_cast<char*>(header.data()), kHeaderBytes))
            return;
        mFile.seekg(0, std::ios::end);
        const auto size = static_cast<uint64_t>(mFile.tellg());
        if (size > maxBytes)
            return;
        // A page size that is no power of two from 512 to 65536 is itself
        // damage: the program's own is then taken.
        uint32_t pageSize = BigEndian(header.data() + 16, 2);
        // The two-byte field cannot hold 65536, which the format writes as 1.
        if (pageSize == 1)
            pageSize = 65536;
        if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
            pageSize = 4096;
        mPageSize = pageSize;
        // Byte 20 counts the bytes reserved at the end of every page; cells and overflow data stop
        // before them.
        mUsable = pageSize - header[20];
        // Rounds down, so a truncated last page is left out: 10000 bytes of 4096-byte pages count
        // as 2.
        mPageCount = static_cast<uint32_t>(size / pageSize);
        const uint32_t encoding = BigEndian(header.data() + 56, 4);
        // Text is later copied byte for byte, so a UTF-16 file is refused. 0 means the encoding
        // was not set.
        mReadable = mUsable >= kMinUsableBytes && (encoding == kUtf8 || encoding == 0);
        mFreeTrunk = BigEndian(header.data() + 32, 4);
    }

    bool IsReadable() const { return mReadable; }
    uint32_t PageCount() const { return mPageCount; }
    size_t Usable() const { return mUsable; }

    // Page number (from 1); empty when it cannot be read.
    Bytes Page(uint32_t number)
    {
        Bytes page(mPageSize);
        if (number == 0 || number > mPageCount)
            return {};
        // An earlier short read leaves the stream's error bits set, and reads would keep failing
        // until they are cleared.
        mFile.clear();
        mFile.seekg(static_cast<std::streamoff>(number - 1) * mPageSize);
        if (!mFile.read(reinterpret_cast<char*>(page.data()), static_cast<std::streamsize>(mPageSize)))
            return {};
        return page;
    }

    // The pages of the free list, as far as its trunk pages read.
    std::set<uint32_t> FreePages()
    {
        std::set<uint32_t> free;
        // The insert also ends the loop when a damaged chain comes back to a page already listed.
        for (uint32_t trunk = mFreeTrunk; trunk != 0 && trunk <= mPageCount && free.insert(trunk).second;)
        {
            const Bytes page = Page(trunk);
            if (page.size() < 8)
                break;
            const uint32_t count = BigEndian(page.data() + 4, 4);
            // count comes from the file, so the usable size bounds it as well.
            for (uint32_t k = 0; k < count && 8 + 4 * (k + 1) <= mUsable; ++k)
                free.insert(BigEndian(page.data() + 8 + 4 * k, 4));
            trunk = BigEndian(page.data(), 4);
        }
        return free;
    }

private:
    RegularFileStream mFile;
    size_t mPageSize = 0;
    size_t mUsable = 0;
    uint32_t mPageCount = 0;
    uint32_t mFreeTrunk = 0;
    bool mReadable = false;
};

// The whole payload of a cell whose local part starts at at: what spills
// over follows the chain of overflow pages.
std::optional<Bytes> ReadPayload(PageFile& file, const Bytes& page, size_t at, uint64_t size)
{
    const size_t usable = file.Usable();
    const size_t most = usable - 35;
    size_t local = static_cast<size_t>(size);
    // A larger payload keeps only part in the leaf, sized so that the rest fills whole overflow
    // pages if possible. With 4096 usable bytes, most is 4061 and least 489: a payload of 5000
    // gives 489 + 4511 % 4092 = 908, leaving exactly 4092 for one page. A payload of 4500 gives
    // 4500, above most, so 489 stay local.
    if (size > most)
    {
        const size_t least = ((usable - 12) * 32 / 255) - 23;
        const size_t spread = least + static_cast<size_t>((size - least) % (usable - 4));
        local = spread <= most ? spread : least;
    }
    // A damaged size larger than the whole file is refused before anything is copied.
    if (at + local > usable || size > static_cast<uint64_t>(file.PageCount()) * usable)
        return std::nullopt;
    Bytes payload(page.begin() + static_cast<std::ptrdiff_t>(at),
                  page.begin() + static_cast<std::ptrdiff_t>(at + local));
    if (payload.size() == size)
        return payload;
    if (at + local + 4 > usable)
        return std::nullopt;
    uint32_t next = BigEndian(page.data() + at + local, 4);
    std::set<uint32_t> seen;
    while (payload.size() < size)
    {
        // The chain ended too early or loops; a partial payload is not returned.
        if (next == 0 || !seen.insert(next).second)
            return std::nullopt;
        const Bytes overflow = file.Page(next);
        if (overflow.empty())
            return std::nullopt;
        // The first four bytes of an overflow page hold the number of the next, hence usable - 4
        // bytes of data.
        const size_t take = std::min<size_t>(usable - 4, static_cast<size_t>(size - payload.size()));
        payload.insert(payload.end(), overflow.begin() + 4,
                       overflow.begin() + 4 + static_cast<std::ptrdiff_t>(take));
        next = BigEndian(overflow.data(), 4);
    }
    return payload;
}

// The values of a record; nothing when it does not read as one.
std::optional<SqlValues> ReadRecord(const Bytes& payload)
{
    size_t at = 0;
    const std::optional<uint64_t> headerSize = ReadVarint(payload, at, payload.size());
    // The header size counts its own varint, so it cannot be less than what was just read.
    if (!headerSize || *headerSize > payload.size() || *headerSize < at)
        return std::nullopt;
    std::vector<uint64_t> types;
    while (at < *headerSize)
    {
        const std::optional<uint64_t> type = ReadVarint(payload, at, static_cast<size_t>(*headerSize));
        if (!type)
            return std::nullopt;
        types.push_back(*type);
    }
    SqlValues values;
    // The values lie back to back after the header, in the order of their types; body moves along
    // them.
    size_t body = static_cast<size_t>(*headerSize);
    for (const uint64_t type : types)
    {
        // Indexed by type: widths follow the type up to 4, then type 5 takes 6 bytes and type 6
        // takes 8.
        static constexpr size_t kIntegerBytes[] = {0, 1, 2, 3, 4, 6, 8};
        if (type == 0)
            values.emplace_back(nullptr);
        else if (type <= 7)
        {
            const size_t bytes = type == 7 ? 8 : kIntegerBytes[type];
            if (body + bytes > payload.size())
                return std::nullopt;
            uint64_t raw = 0;
            for (size_t k = 0; k < bytes; ++k)
                raw = (raw << 8) | payload[body + k];
            body += bytes;
            if (type == 7)
            {
                double real = 0.0;
                std::memcpy(&real, &raw, sizeof(real));
                values.emplace_back(real);
                continue;
            }
            // Sign-extended from its width.
            const unsigned shift = static_cast<unsigned>(64 - 8 * bytes);
            // The byte 0xFF is shifted up by 56 and back down with its sign, giving -1 rather than
            // 255.
            values.emplace_back(static_cast<int64_t>(raw << shift) >> shift);
        }
        else if (type == 8 || type == 9)
            values.emplace_back(int64_t{type == 9 ? 1 : 0});
        else if (type >= 12)
        {
            // Even types are blobs and odd ones text: 18 and 19 both mean 3 bytes. Both become a
            // std::string, so the caller cannot tell them apart.
            const auto bytes = static_cast<size_t>((type - (type % 2 == 0 ? 12 : 13)) / 2);
            if (body + bytes > payload.size())
                return std::nullopt;
            values.emplace_back(std::string(payload.begin() + static_cast<std::ptrdiff_t>(body),
                                            payload.begin() + static_cast<std::ptrdiff_t>(body + bytes)));
            body += bytes;
        }
        else
            return std::nullopt; // 10 and 11 are reserved
    }
    return values;
}

} // namespace

// Returns the accepted rows in page and cell order, not by rowid. The result is empty when the
// file cannot be opened, exceeds maxBytes or has an unusable header.
std::vector<SalvagedRow> SalvageTableRows(const std::string& path,
                                          const std::function<bool(const SalvagedRow&)>& accept,
                                          uint64_t maxBytes)
{
    std::vector<SalvagedRow> rows;
    PageFile file(path, maxBytes);
    if (!file.IsReadable())
        return rows;
    // Free pages can still hold the bytes of deleted rows, which would otherwise come back.
    const std::set<uint32_t> free = file.FreePages();
    for (uint32_t number = 1; number <= file.PageCount(); ++number)
    {
        if (free.count(number) != 0)
            continue;
        const Bytes page = file.Page(number);
        // Page 1 begins with the file header, so its own page header starts 100 bytes in.
        const size_t header = number == 1 ? kHeaderBytes : 0;
        if (page.size() < header + kLeafHeaderBytes || page[header] != kTableLeafPage)
            continue;
        const uint32_t cells = BigEndian(page.data() + header + 3, 2);
        for (uint32_t cell = 0; cell < cells; ++cell)
        {
            const size_t pointer = header + kLeafHeaderBytes + 2 * cell;
            if (pointer + 2 > file.Usable())
                break;
            // Cell offsets count from the start of the page, on page 1 too, so header is not
            // added.
            size_t at = BigEndian(page.data() + pointer, 2);
            // The payload size comes first, then the rowid; at ends on the first payload byte.
            const std::optional<uint64_t> size = ReadVarint(page, at, file.Usable());
            const std::optional<uint64_t> rowid = ReadVarint(page, at, file.Usable());
            if (!size || !rowid)
                continue;
            const std::optional<Bytes> payload = ReadPayload(file, page, at, *size);
            std::optional<SqlValues> values = payload ? ReadRecord(*payload) : std::nullopt;
            if (!values)
                continue;
            // SQLite stores an INTEGER PRIMARY KEY column as NULL in the record, so its value is
            // found only in the rowid.
            SalvagedRow row{static_cast<int64_t>(*rowid), std::move(*values)};
            if (accept(row))
                rows.push_back(std::move(row));
        }
    }
    return rows;
}

} // namespace Brenvik::JuceBrenvikLib
