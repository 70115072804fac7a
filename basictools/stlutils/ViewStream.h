#pragma once

#include <cstddef>
#include <istream>
#include <streambuf>
#include <string_view>

namespace Brenvik
{

// An input stream over bytes held elsewhere, which must outlive it: a
// reader of a large buffer (a host state) without a copy of it.
class ViewStream : private std::streambuf, public std::istream
{
public:
    explicit ViewStream(std::string_view bytes) : std::istream(static_cast<std::streambuf*>(this))
    {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }

private:
    // Both bases name these types.
    using pos_type = std::streambuf::pos_type;
    using off_type = std::streambuf::off_type;

    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override
    {
        const off_type base = direction == std::ios_base::beg   ? 0
                              : direction == std::ios_base::cur ? gptr() - eback()
                                                                : egptr() - eback();
        const off_type target = base + offset;
        if (target < 0 || target > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override
    {
        return seekoff(off_type(position), std::ios_base::beg, mode);
    }
};

} // namespace Brenvik
