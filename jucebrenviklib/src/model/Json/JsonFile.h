#pragma once

#include <exception>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

class PresetBrowserModel;

namespace JsonData
{
// One content type's document: read strictly (every key required, others
// ignored) and written compact with sorted keys. Both throw on bad input.
template <typename T> T ParseJsonData(const std::string& text);
template <typename T> std::string DumpJsonData(const T& data);
} // namespace JsonData

namespace JsonFileIo
{
// The last path element less its last extension; "." and ".." stay whole.
std::string BaseName(const std::string& path);
std::string WeaklyCanonical(const std::string& path);
// False when nothing is there; throws when the file cannot be read.
bool ReadText(const std::string& path, std::string& text);
// An unreadable file is moved beside itself ("<path>.invalid", then
// numbered) before a save replaces it.
void SetInvalidFileAside(const std::string& path);
// Temporary file and rename; without create nothing is written where no
// file is. False (logged, and the reason in why when given) on failure.
bool WriteText(const std::string& path, const std::string& text, bool create, std::string* why = nullptr);
void LogInvalidFile(const std::string& path);
// The path and the error's own text, as one word: a folder or a disk that
// refused the file, or data that has no text.
void LogInvalidData(const std::string& path, const char* error);
} // namespace JsonFileIo

// A short-lived object over one JSON file of the user's: read at
// construction, changed, synchronised with the preset database and saved.
// No lock: the caller's thread and its database connection.
template <typename T> class JsonFile
{
public:
    virtual ~JsonFile() = default;
    JsonFile(const JsonFile&) = delete;
    JsonFile& operator=(const JsonFile&) = delete;

    // With sync, the database first; nothing is written when that fails.
    virtual bool Save(int sync)
    {
        if (sync != 0 && !SyncDatabase())
            return false;
        return SerializeJsonFile(mPath, mData, true);
    }
    virtual bool SyncDatabase() = 0;

    // False (logged, and the reason in why when given) when the data or
    // the file could not be written.
    bool SerializeJsonFile(const std::string& path, const T& data, bool create,
                           std::string* why = nullptr) const
    {
        try
        {
            return JsonFileIo::WriteText(path, JsonData::DumpJsonData(data), create, why);
        }
        catch (const std::exception& error)
        {
            JsonFileIo::LogInvalidData(path, error.what());
            if (why != nullptr)
                *why = error.what();
            return false;
        }
    }

    T& GetData() { return mData; }
    const T& GetData() const { return mData; }
    const std::string& GetName() const { return mName; }
    const std::string& GetPath() const { return mPath; }
    // Whether the file was there and read completely.
    bool HasDocument() const { return mHasDocument; }

protected:
    JsonFile(const std::string& path, PresetBrowserModel& model) : mModel(model) { ParseJsonFile(path); }

    // A missing file is no error; a bad one is logged and kept aside.
    void ParseJsonFile(const std::string& path)
    {
        mName = JsonFileIo::BaseName(path);
        mPath = JsonFileIo::WeaklyCanonical(path);
        mHasDocument = false;
        mDamaged = false;
        mData = T{};
        try
        {
            std::string text;
            if (!JsonFileIo::ReadText(mPath, text))
                return;
            mData = JsonData::ParseJsonData<T>(text);
            mHasDocument = true;
        }
        catch (const std::exception&)
        {
            mData = T{};
            JsonFileIo::LogInvalidFile(mPath);
            JsonFileIo::SetInvalidFileAside(mPath);
            mDamaged = true;
        }
    }

    PresetBrowserModel& mModel;
    std::string mName;
    std::string mPath;
    bool mHasDocument = false;
    // The file was there but did not read: it was moved aside.
    bool mDamaged = false;
    T mData;
};

} // namespace Brenvik::JuceBrenvikLib
