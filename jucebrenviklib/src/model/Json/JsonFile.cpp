#include "jucebrenviklib/src/model/Json/JsonFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "basictools/files/AtomicFileWrite.h"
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
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::status(path, error)) || error)
        return false;
    // The tree of a document takes many times its text: a file past the
    // bound of every JSON document is refused before it is read.
    const JsonBounds bounds;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > bounds.maximumBytes)
        throw std::runtime_error("the file is larger than " + std::to_string(bounds.maximumBytes) + " bytes");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open the file");
    text.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad())
        throw std::runtime_error("cannot read the file");
    return true;
}

void KeepInvalidCopy(const std::string& path)
{
    std::error_code error;
    std::filesystem::copy_file(path, path + ".invalid", std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error)
        BRENVIK_LOG("preset", kLogError, "Cannot keep a copy of ", path, ": ", error.message());
}

bool WriteText(const std::string& path, const std::string& text, bool create)
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::status(path, error)))
    {
        if (!create)
            return false;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        if (error)
        {
            LogInvalidData(path, error.message().c_str());
            return false;
        }
    }
    if (!WriteFileAtomically(path, text))
    {
        LogInvalidData(path, "cannot write the file");
        return false;
    }
    return true;
}

void LogInvalidFile(const std::string& path, const char* error)
{
    BRENVIK_LOG("preset", kLogError, "[INVALID JSON] The json file is not valid ", path, " (", error, ")");
}

void LogInvalidData(const std::string& path, const char* error)
{
    BRENVIK_LOG("preset", kLogError, "[INVALID JSON] The json data is not valid ", path, error);
}

} // namespace Brenvik::JuceBrenvikLib::JsonFileIo
