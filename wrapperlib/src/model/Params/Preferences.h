#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Brenvik::WrapperLib
{

// Values that outlive a run of the plug-in and belong to no preset and no
// host project: the parameters stored in the preferences file, editor
// settings and small texts, kept in one XML file. One object per processor
// slot; used on the message thread only, without a lock.
class Preferences
{
public:
    using FloatEntry = std::pair<std::string, float>;
    using DataEntry = std::pair<std::string, std::vector<uint8_t>>;

    static constexpr const char* kFileName = "tmp/plugin.pref.xml";

    // The file belongs beside the resources folder, but an installed bundle
    // may be read-only: it goes to the user's configuration folder for the
    // product (GetUserFolder), and beside resourcesFolder only when the user
    // has no configuration folder at all. The product is the plug-in's
    // unless named: an instrument slot's instrument keeps its own file.
    void SetFolder(const std::string& resourcesFolder, const std::string& productName = {});
    const std::string& GetFilePath() const { return mFilePath; }

    // Replace the entry of that name, else append one (insertion order is
    // kept in the file).
    void SetFloat(const std::string& name, float value);
    void SetData(const std::string& name, const void* bytes, size_t length);
    void SetGuiValue(const std::string& name, float value);
    void SetGuiString(const std::string& name, const std::string& text);
    bool GetGuiValue(const std::string& name, float& value) const;
    bool GetGuiString(const std::string& name, std::string& text) const;

    const std::vector<FloatEntry>& GetFloats() const { return mFloats; }
    const std::vector<DataEntry>& GetData() const { return mData; }

    // Replaces every store by the file's content; false, logged, when the
    // file is missing or broken (entries read before a broken one stay). A
    // broken file is renamed aside, named in the one error logged, so that
    // no later save replaces it.
    bool Load();
    // Writes every store, creating the file's folder when needed; false,
    // logged, when the file could not be written (the previous file stays).
    bool Save() const;

    // "$XDG_CONFIG_HOME/Brenvik/<product>/" ($HOME/.config when the variable
    // is not set), or empty without either.
    static std::string GetUserFolder(const std::string& productName);

private:
    // Sets a broken file with content aside; the text that the error line
    // ends with.
    std::string SetAsideNote(bool hasContent);

    std::vector<FloatEntry> mFloats;
    std::vector<DataEntry> mData;
    std::map<std::string, float> mGuiValues;
    std::map<std::string, std::string> mGuiStrings;
    std::string mFilePath;
};

} // namespace Brenvik::WrapperLib
