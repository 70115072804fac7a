/*
 * Keeps named numbers, byte blocks, editor values and editor texts in memory and moves them to and
 * from one XML file. SetFolder has to run before Load or Save, since both work on the path it
 * settles. Load empties the stores, checks what stands at the path and how large it is, then sorts
 * each element into a store by its attributes and name. Save writes the stores back in a form that
 * Load can tell apart. Neither lets an exception out: failures are logged and returned as false.
 */
#include "wrapperlib/src/model/Params/Preferences.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "basictools/files/PathUtils.h"
#include "basictools/files/RegularFile.h"
#include "basictools/files/Resources.h"
#include "basictools/files/SetAsideFile.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLTypes.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The position of a character is its six-bit value; encoder and decoder both rely on this order.
constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and writes them as four digits. The bytes 0, 1, 2, 255 become
// AAEC/w==: the last byte alone fills two digits, and two padding signs complete the group.
std::string EncodeBase64(const std::vector<uint8_t>& bytes)
{
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t index = 0; index < bytes.size(); index += 3)
    {
        const size_t count = std::min<size_t>(3, bytes.size() - index);
        // The first byte goes to the top of the 24 bits even in a short group; missing bytes stay
        // zero.
        uint32_t group = static_cast<uint32_t>(bytes[index]) << 16;
        if (count > 1)
            group |= static_cast<uint32_t>(bytes[index + 1]) << 8;
        if (count > 2)
            group |= bytes[index + 2];
        // A group of count bytes has count + 1 real digits, so one byte gives two digits and two
        // padding signs.
        for (size_t digit = 0; digit < 4; ++digit)
            text += digit <= count ? kBase64Alphabet[(group >> (18 - 6 * digit)) & 0x3F] : '=';
    }
    return text;
}

// Standard Base64 with "=" padding. False on anything else; bytes then holds
// what was decoded up to the fault.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& bytes)
{
    size_t index = 0;
    for (; index + 4 <= text.size(); index += 4)
    {
        // Padding is accepted in the final group only, and there only as its third or fourth
        // character.
        const bool last = index + 4 == text.size();
        uint32_t group = 0;
        size_t padding = 0;
        for (size_t digit = 0; digit < 4; ++digit)
        {
            const char c = text[index + digit];
            // Shifted for padding too, so the real digits end up in their proper places.
            group <<= 6;
            if (c == '=' && last && digit >= 2)
            {
                ++padding;
                continue;
            }
            const size_t value = kBase64Alphabet.find(c);
            // The second condition refuses a digit after padding, as in AA=A.
            if (value == std::string_view::npos || padding > 0)
                return false;
            group |= static_cast<uint32_t>(value);
        }
        // AQI= has the digits 0, 16, 8 and one padding sign: the group is 0x010200, the bytes are
        // 1 and 2, and the third is dropped.
        bytes.push_back(static_cast<uint8_t>(group >> 16));
        if (padding < 2)
            bytes.push_back(static_cast<uint8_t>(group >> 8));
        if (padding < 1)
            bytes.push_back(static_cast<uint8_t>(group));
    }
    // One to three characters left over make the text invalid, though the whole groups before them
    // have been decoded. AQI alone yields no bytes and false.
    return index == text.size();
}

// The largest float takes 39 digits, a point, six decimals and perhaps a sign, which fits in 64
// characters. Six decimals are also the precision kept in the file.
std::string FormatFloat(float value)
{
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%f", static_cast<double>(value));
    return text.data();
}

// rapidxml stores pointers, not copies. Name and value may be temporaries, so they are copied into
// the document's pool; element and valueName must outlive the document, as the literals passed
// here do. Sizes are given explicitly so that a text with an embedded NUL is kept whole.
XmlNode* AppendEntry(XmlDocument& document, XmlNode* root, const char* element, const std::string& name,
                     const char* valueName, const std::string& value)
{
    XmlNode* node = document.allocate_node(rapidxml::node_element, element);
    node->append_attribute(document.allocate_attribute(
        "name", document.allocate_string(name.c_str(), name.size() + 1), 0, name.size()));
    node->append_attribute(document.allocate_attribute(
        valueName, document.allocate_string(value.c_str(), value.size() + 1), 0, value.size()));
    root->append_node(node);
    return node;
}

// Linear search for the first entry of that name, end() when there is none. The vectors are not
// sorted because their order is the order in the file.
template <class Entry> auto FindEntry(std::vector<Entry>& entries, const std::string& name)
{
    return std::find_if(entries.begin(), entries.end(),
                        [&](const Entry& entry) { return entry.first == name; });
}

} // namespace

// Only absolute paths count: a relative XDG_CONFIG_HOME is passed over in favour of HOME, and a
// relative HOME gives an empty result. The result ends in a separator, so a file name can be
// appended directly.
std::string Preferences::GetUserFolder(const std::string& productName)
{
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        base = config;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        base = std::string(home) + "/.config";
    if (base.empty())
        return {};
    return RemoveTrailingSeparators(base) + "/Brenvik/" + productName + "/";
}

void Preferences::SetFolder(const std::string& resourcesFolder, const std::string& productName)
{
    const std::string userFolder =
        GetUserFolder(productName.empty() ? Resources::GetInstance()->GetProductName() : productName);
    // With HOME=/home/u, no XDG_CONFIG_HOME and the product Synth, this gives
    // /home/u/.config/Brenvik/Synth/tmp/plugin.pref.xml.
    mFilePath =
        !userFolder.empty() ? userFolder + kFileName : GetParentFolder(resourcesFolder) + "/" + kFileName;
}

void Preferences::SetFloat(const std::string& name, float value)
{
    const auto found = FindEntry(mFloats, name);
    if (found != mFloats.end())
        found->second = value;
    else
        mFloats.emplace_back(name, value);
}

// The bytes are copied, so the caller may release its buffer at once. A null pointer stores length
// zero bytes.
void Preferences::SetData(const std::string& name, const void* bytes, size_t length)
{
    const auto* first = static_cast<const uint8_t*>(bytes);
    std::vector<uint8_t> data =
        first != nullptr ? std::vector<uint8_t>(first, first + length) : std::vector<uint8_t>(length, 0);
    const auto found = FindEntry(mData, name);
    if (found != mData.end())
        found->second = std::move(data);
    else
        mData.emplace_back(name, std::move(data));
}

void Preferences::SetGuiValue(const std::string& name, float value)
{
    mGuiValues[name] = value;
}

void Preferences::SetGuiString(const std::string& name, const std::string& text)
{
    mGuiStrings[name] = text;
}

// On a miss value is left untouched, so a caller can put its default there first. GetGuiString
// does the same.
bool Preferences::GetGuiValue(const std::string& name, float& value) const
{
    const auto found = mGuiValues.find(name);
    if (found == mGuiValues.end())
        return false;
    value = found->second;
    return true;
}

bool Preferences::GetGuiString(const std::string& name, std::string& text) const
{
    const auto found = mGuiStrings.find(name);
    if (found == mGuiStrings.end())
        return false;
    text = found->second;
    return true;
}

bool Preferences::Load()
{
    // Emptied before any early return, so a failed load cannot leave values of an earlier one
    // behind.
    mFloats.clear();
    mData.clear();
    mGuiValues.clear();
    mGuiStrings.clear();

    // Opened without waiting: a FIFO in the file's place would hold the
    // host's thread for good. Anything but a regular file is left alone.
    std::string why;
    const int probe = OpenRegularFileForReading(mFilePath, &why);
    if (probe < 0)
    {
        // A missing file is normal on a first run and gets a notice only; something else in its
        // place is an error.
        if (const std::string kind = DescribeIfNotRegularFile(mFilePath); !kind.empty())
            BRENVIK_LOG("gui", kLogError, " Preferences file left alone, ", mFilePath, " is ", kind,
                        ": the defaults are used");
        else
            BRENVIK_LOG_AT("gui", kLogNotice, " xml pref file not found : ", mFilePath);
        return false;
    }
    struct stat status;
    // Measured through the descriptor just opened, so the size is that of the very file that was
    // probed. If it cannot be measured, loading goes on without the size check.
    const bool measured = ::fstat(probe, &status) == 0;
    ::close(probe);
    if (measured && static_cast<uintmax_t>(status.st_size) > kMaxXmlFileBytes)
    {
        // Far larger than any the program writes: moved aside unread.
        const std::string note = SetAsideNote(true);
        BRENVIK_LOG("gui", kLogError, " Preferences file not read, ", mFilePath, " is ", status.st_size,
                    " bytes, larger than the ", kMaxXmlFileBytes, " it may hold", note);
        return false;
    }
    try
    {
        // rapidxml nodes point into the parsed text instead of copying it, so document and text
        // both have to live until the loop ends.
        XmlDocument document;
        std::string text;
        const XmlNode* root = LoadXmlRoot(mFilePath, document, text);
        if (root == nullptr)
        {
            // Not inside the log call: its arguments are not evaluated when
            // the level is off.
            const std::string note = SetAsideNote(!text.empty());
            BRENVIK_LOG("gui", kLogError, " Error on opening preferences XML file : ", mFilePath, note);
            return false;
        }
        for (const XmlNode* child = root->first_node(); child != nullptr; child = child->next_sibling())
        {
            // Comments and text between the elements are passed over.
            if (child->type() != rapidxml::node_element)
                continue;
            // Throws when the attribute is missing. The handler below then ends the load, and the
            // entries read so far stay.
            const std::string name = GetAttributeString(child, "name");
            // The data attribute is tested before the element name: an element with both data and
            // value goes to the byte blocks, and its value is ignored.
            if (const XmlAttribute* data = child->first_attribute("data"))
            {
                std::vector<uint8_t> bytes;
                if (!DecodeBase64(ValueOf(data), bytes))
                    BRENVIK_LOG("Preferences ", kLogError,
                                " Error while reading preference (bad data for data pref ", name, ")");
                // Stored even after a decoding fault, with the bytes that came before it. Such an
                // entry is logged but does not make the load fail.
                mData.emplace_back(name, std::move(bytes));
                continue;
            }
            const std::string value = GetAttributeString(child, "value");
            const std::string_view element = NameOf(child);
            // Elements of other names are ignored. If a name occurs twice, the maps keep the last
            // value while mFloats keeps both entries in file order.
            if (element == "guiStr")
                mGuiStrings[name] = value;
            else if (element == "param")
                mFloats.emplace_back(name, static_cast<float>(std::strtod(value.c_str(), nullptr)));
            else if (element == "gui")
                mGuiValues[name] = static_cast<float>(std::strtod(value.c_str(), nullptr));
        }
    }
    catch (const std::exception& error)
    {
        // The file is moved before the message is built, because the message states where it went.
        const std::string note = SetAsideNote(true);
        BRENVIK_LOG("gui", kLogError, "[XML] Error on parse preferences file ", mFilePath, " : ",
                    error.what(), note);
        return false;
    }
    catch (...)
    {
        const std::string note = SetAsideNote(true);
        BRENVIK_LOG("gui", kLogError, "[XML] Error on parse preferences file ", mFilePath, note);
        return false;
    }
    return true;
}

// The text starts with a space so that it can follow the error message directly. It is empty when
// there was no content to keep, and then nothing is moved.
std::string Preferences::SetAsideNote(bool hasContent)
{
    // The next save writes what was read, or the defaults: the user's file
    // goes out of its way first, whole.
    if (!hasContent)
        return {};
    const std::string aside = SetAsideUnreadableFile(mFilePath);
    return aside.empty() ? " (it could not be set aside: the next save replaces it)"
                         : " (kept as " + aside + "; the defaults are used)";
}

bool Preferences::Save() const
{
    try
    {
        auto document = std::make_unique<XmlDocument>();
        XmlNode* root = CreateXmlDocument(document.get());
        if (root == nullptr)
        {
            BRENVIK_LOG("gui", kLogError, " Error on opening XML document.");
            return false;
        }
        // Numbers and byte blocks are both written as param elements; Load tells them apart by the
        // attribute, value or data. The vectors keep their insertion order, the two maps come out
        // sorted by name.
        for (const FloatEntry& entry : mFloats)
            AppendEntry(*document, root, "param", entry.first, "value", FormatFloat(entry.second));
        for (const auto& [name, value] : mGuiValues)
            AppendEntry(*document, root, "gui", name, "value", FormatFloat(value));
        for (const auto& [name, text] : mGuiStrings)
            AppendEntry(*document, root, "guiStr", name, "value", text);
        for (const DataEntry& entry : mData)
            AppendEntry(*document, root, "param", entry.first, "data", EncodeBase64(entry.second));

        // The folder may not exist yet on a first run: a setting must not be
        // lost for want of it.
        std::error_code error;
        // This overload reports through error instead of throwing. A failure is logged but does
        // not end the save: the write below is still tried, and its result decides.
        std::filesystem::create_directories(std::filesystem::path(mFilePath).parent_path(), error);
        if (error)
            BRENVIK_LOG("gui", kLogError, " Failed to create the preferences folder of ", mFilePath, " : ",
                        error.message());
        std::string why;
        if (!SaveXmlFile(mFilePath, document.get(), &why))
        {
            BRENVIK_LOG("gui", kLogError, " Failed to save preferences on file ", mFilePath,
                        why.empty() ? std::string() : " : " + why);
            return false;
        }
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "[XML] Error on write preferences file ", mFilePath, " : ",
                    error.what());
        return false;
    }
    catch (...)
    {
        BRENVIK_LOG("gui", kLogError, "[XML] Error on write preferences file ", mFilePath);
        return false;
    }
    return true;
}

} // namespace Brenvik::WrapperLib
