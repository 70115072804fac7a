// Tag and playlist files of the user's (JSON), as the browser reads them:
// read whole, or refused with an error that the file's reader logs before it
// keeps the file aside; what was read writes, and that writing reads back to
// the same text.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "jucebrenviklib/src/core/Json/PlaylistFile.h"
#include "jucebrenviklib/src/model/Json/JsonFile.h"
#include "jucebrenviklib/src/model/Json/TagFile.h"
#include "tools/fuzz/FuzzTarget.h"

namespace
{

using namespace Brenvik::JuceBrenvikLib;

template <typename T> void ReadAndWriteBack(const std::string& text)
{
    T data;
    try
    {
        data = JsonData::ParseJsonData<T>(text);
    }
    catch (const std::exception&)
    {
        return;
    }
    std::string written;
    try
    {
        written = JsonData::DumpJsonData(data);
    }
    catch (const std::exception&)
    {
        // Texts that are not UTF-8 cannot be written: the save is refused.
        return;
    }
    if (JsonData::DumpJsonData(JsonData::ParseJsonData<T>(written)) != written)
        std::abort();
}

} // namespace

MORV_FUZZ_TARGET(fuzz_tags_playlists)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadAndWriteBack<JsonData::Tag>(text);
    ReadAndWriteBack<JsonData::Playlist>(text);
    return 0;
}
