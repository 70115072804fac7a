#include "jucebrenviklib/src/model/Json/JsonFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "basictools/files/AtomicFileWrite.h"
#include "basictools/files/RegularFile.h"
#include "basictools/files/SetAsideFile.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Json/BoundedJson.h"

namespace Brenvik::JuceBrenvikLib::JsonFileIo
{

std::string BaseName(const std::string& path)
{
    const std::filesystem::path name = std::filesystem::path(path).filename();
    if (name == "." || name == "..")
        return name.string();
    return name.stem().string();
}

std::string WeaklyCanonical(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

bool ReadText(const std::string& path, std::string& text)
{
    // The tree of a document takes many times its text: a file past the
    // bound of every JSON document is refused before it is read. Only a
    // regular file is opened, without waiting on a FIFO in its place.
    const JsonBounds bounds;
    std::string why;
    bool missing = false;
    if (ReadRegularFile(path, text, bounds.maximumBytes, &why, &missing))
        return true;
    if (missing)
        return false;
    throw std::runtime_error(why);
}

void SetInvalidFileAside(const std::string& path)
{
    // A FIFO or a device is the user's own business: neither moved nor
    // replaced (saves refuse it too).
    if (const std::string kind = DescribeIfNotRegularFile(path); !kind.empty())
    {
        BRENVIK_LOG("preset", kLogError, "Left alone: ", path, " is ", kind);
        return;
    }
    // Moved, never copied: a huge file would fill the disk twice.
    if (const std::string aside = SetAsideFile(path, ".invalid"); !aside.empty())
        BRENVIK_LOG("preset", kLogError, "The file ", path, " was moved aside to ", aside);
    else
        BRENVIK_LOG("preset", kLogError, "Cannot move ", path, " aside: ", std::strerror(errno));
}

bool WriteText(const std::string& path, const std::string& text, bool create, std::string* why)
{
    const auto failed = [&](const std::string& reason)
    {
        if (why != nullptr)
            *why = reason;
        return false;
    };
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::status(path, error)))
    {
        if (!create)
            return failed("there is no file and none may be made");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        if (error)
        {
            LogInvalidData(path, error.message().c_str());
            return failed(error.message());
        }
    }
    std::string reason;
    if (!WriteFileAtomically(path, text, &reason))
    {
        LogInvalidData(path, reason.c_str());
        return failed("cannot write the file: " + reason);
    }
    return true;
}

void LogInvalidFile(const std::string& path)
{
    BRENVIK_LOG("preset", kLogError, "[INVALID JSON] The json file is not valid ", path);
}

void LogInvalidData(const std::string& path, const char* error)
{
    BRENVIK_LOG("preset", kLogError, "[INVALID JSON] The json data is not valid ", path, error);
}

} // namespace Brenvik::JuceBrenvikLib::JsonFileIo
