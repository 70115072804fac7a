// Zip files to import: refused with CException, or members that write back
// into an archive which reads back the same.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "basictools/CException.h"
#include "tools/fuzz/FuzzTarget.h"
#include "ziptool/src/ZipFile.h"

MORV_FUZZ_TARGET(fuzz_zip)
{
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    Brenvik::ZipFile archive;
    try
    {
        Brenvik::ZipFile::Read(input, archive);
    }
    catch (const Brenvik::CException&)
    {
        return 0;
    }
    // Members never add up to more than the file.
    size_t total = 0;
    for (const auto& [name, bytes] : archive.GetData())
        total += bytes.size();
    if (total > size)
        std::abort();
    std::stringstream written;
    try
    {
        Brenvik::ZipFile::Write(written, archive);
    }
    catch (const Brenvik::CException&)
    {
        return 0; // inconsistent for the format: refused, not written
    }
    Brenvik::ZipFile again;
    written.seekg(0);
    Brenvik::ZipFile::Read(written, again);
    if (again.GetData() != archive.GetData())
        std::abort();
    return 0;
}
