#pragma once

#include <cstddef>
#include <string>

// The user's own files as the program reads and replaces them: only a
// regular file is opened or replaced (a symbolic link is followed to one).
// A FIFO, a device or a socket in a file's place would hold an open or a
// read for as long as no one writes to it, or feed it without end; a folder
// would be replaced by a file.
namespace Brenvik
{

// What is at path when it is not a regular file, in words for a log or a
// reply: "a FIFO", "a folder", "a character device", "a link to a FIFO",
// "a link to nothing", ...; empty for a regular file (or a link to one) and
// for nothing at all.
std::string DescribeIfNotRegularFile(const std::string& path);

// Opens path for reading without ever waiting: a descriptor of a regular
// file (the caller closes it), or -1 with the reason in why ("it is a FIFO",
// the system's text for a missing file, ...).
int OpenRegularFileForReading(const std::string& path, std::string* why = nullptr);

// How the read of a file's bytes fell short of the size it had at the open.
enum class ShortRead
{
    kNone,      // every byte was read
    kEndOfFile, // the file ended before: it shrank, or its size was no measure
    kError,     // a read failed
};

// Reads size bytes of descriptor into content, which holds size bytes
// afterwards: those not read stay zero. How many were read goes to filled,
// the reason of an error to why.
ShortRead ReadIntoSize(int descriptor, size_t size, std::string& content, size_t* filled = nullptr,
                       std::string* why = nullptr);

// Reads a whole regular file of at most maxBytes bytes into content. False,
// with the reason in why, for anything else: nothing there, not a regular
// file, larger than maxBytes, a read that fails. A missing file sets
// missing when it is given, so that callers can tell "nothing saved yet".
// A file that ends before the size it had at the open gives what it held.
// With shortRead given, a read that falls short (an error too) answers true
// with content at that size, its unread tail zero, and says how it fell
// short there.
bool ReadRegularFile(const std::string& path, std::string& content, size_t maxBytes,
                     std::string* why = nullptr, bool* missing = nullptr, ShortRead* shortRead = nullptr);

// Why a save to path must not replace what is there; empty when path holds
// a regular file, a link to one, or nothing (a new file is then made). A
// link to anything else, or to nothing, is refused: following it would
// make or replace a file elsewhere on the machine.
std::string WhyNotReplaceable(const std::string& path);

} // namespace Brenvik
