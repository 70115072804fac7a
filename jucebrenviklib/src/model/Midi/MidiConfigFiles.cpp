/*
 * Turns XML into MidiAssignmentConfig objects and back, for the factory, user, controllers and
 * shared files, for exports and imports, and for the text kept in the plug-in state. Reading goes
 * through GetMidiConfigsFromXmlDocument, which appends to a vector; the caller then decides
 * whether the results join the manager's lists or become the current configuration. Writing goes
 * through WriteMidiConfigNode, whose flag selects which entries are kept. File loads and saves run
 * inside Guarded, which turns exceptions into a logged false. Factory configurations load before
 * the user file, whose default selection may name one of them.
 */
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLParse.h"
#include "basictools/xml/XMLUtils.h"
#include "basictools/xml/XMLWriter.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"

// The MIDI-learn files: reading and writing configurations as XML.
namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The limit applied when an import has to build a new name, suffix included.
constexpr size_t kMaxConfigNameLength = 127;
// RPN and NRPN numbers have 14 bits, sent as two 7-bit halves, so the highest is 128 * 128 - 1.
constexpr int32_t kMaxRpnNumber = 16383;

// A macro and not a function, so that __LINE__ gives the line of the check that failed.
#define MIDI_FILE_ERROR(...)                                                                                 \
    BRENVIK_LOG("midi", kLogError, "MidiConfigFiles.cpp:", __LINE__, " [GetMidiConfigsFromXmlDocument] ",    \
                __VA_ARGS__)

// The length is passed along with the pointer, so the name need not end in a null character.
const XmlAttribute* Attribute(const XmlNode* node, std::string_view name)
{
    return node->first_attribute(name.data(), name.size());
}

// Copies the value out of the document, so the string stays valid after the document and its text
// buffer are gone.
std::string Text(const XmlAttribute* attribute)
{
    return std::string(ValueOf(attribute));
}

// The fallback stands for a missing attribute only. Text that does not start with a number reads
// as 0 through atoi, so "abc" gives 0 and not the fallback, and "12x" gives 12.
int32_t IntOr(const XmlNode* node, std::string_view name, int32_t fallback)
{
    const XmlAttribute* attribute = Attribute(node, name);
    return attribute != nullptr ? std::atoi(Text(attribute).c_str()) : fallback;
}

// As with IntOr, text that is not a number gives 0 and not the fallback. atof also accepts "nan"
// and "inf", so callers have to check that the result is finite.
float RealOr(const XmlNode* node, std::string_view name, float fallback)
{
    const XmlAttribute* attribute = Attribute(node, name);
    return attribute != nullptr ? static_cast<float>(std::atof(Text(attribute).c_str())) : fallback;
}

// Answers false only for a mode name that is not in the table; a missing attribute is valid and
// means no takeover. On false the mode is left at kTakeoverNone.
bool ReadTakeover(const XmlNode* node, int32_t& mode)
{
    mode = kTakeoverNone;
    const XmlAttribute* attribute = Attribute(node, "takeover");
    if (attribute == nullptr)
        return true;
    // The position in this table is the stored mode, so "scale" gives 2. The order has to match
    // the takeover constants, and the loop bound has to grow with the table.
    static constexpr const char* kModes[] = {"none", "hook", "scale", "legacy_relative", "knob", "global"};
    const std::string text = Text(attribute);
    for (int32_t index = 0; index < 6; ++index)
    {
        if (text == kModes[index])
        {
            mode = index;
            return true;
        }
    }
    MIDI_FILE_ERROR(" Unknown takeover mode : ", text);
    return false;
}

// Document nodes keep bare pointers, so name and value are copied into the document's own pool.
// Without that, a temporary such as the result of std::to_string would be gone before the document
// is printed. The extra byte copies the terminating null, while the size given to the attribute
// leaves it out.
void SetAttribute(XmlDocument& document, XmlNode* node, const char* name, const std::string& value)
{
    node->append_attribute(document.allocate_attribute(
        document.allocate_string(name), document.allocate_string(value.c_str(), value.size() + 1), 0,
        value.size()));
}

// The new element is owned by the document's pool and is appended last, so elements are written in
// the order of the calls.
XmlNode* AppendElement(XmlDocument& document, XmlNode* parent, const char* name)
{
    XmlNode* node = document.allocate_node(rapidxml::node_element, document.allocate_string(name));
    parent->append_node(node);
    return node;
}

// The folder of file, where its "include" elements are looked up.
std::string FolderOf(const std::string& file)
{
    return std::filesystem::path(file).parent_path().string();
}

// An include names a file beside the including one; anything that could
// reach elsewhere is refused.
bool IsPlainFileName(const std::string& name)
{
    // Both separators are refused on every platform, so a file name is accepted or refused alike
    // everywhere.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// Runs work on file; an exception (a missing attribute, a bad value) is
// logged as an error on what ("parse" or "write") and answers false.
template <typename Work> bool Guarded(const std::string& file, const char* what, Work&& work)
{
    try
    {
        return work();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("description", kLogError, "[XML] Error on ", what, " midi config file ", file, " : ",
                    error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("description", kLogError, "[XML] Error on ", what, " midi config file ", file);
    }
    // Reached only after a caught exception, because the try block returns the result of the work.
    return false;
}

bool SaveDocument(const std::string& file, const XmlDocument& document)
{
    std::error_code ignored;
    // A bare name such as "midi.xml" has an empty parent path, and then there is no folder to
    // create. An error while creating folders is ignored here because the save that follows would
    // fail and be logged.
    const std::string folder = FolderOf(file);
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    if (SaveXmlFile(file, &document))
        return true;
    BRENVIK_LOG("midi", kLogError, " Failed to save midi config pref on file ", file);
    return false;
}

// The controller entries that decide whether two configurations answer alike.
bool SameControllerEntries(const MidiAssignmentConfig& a, const MidiAssignmentConfig& b)
{
    // Looks at the CC entries alone; RPN and NRPN entries, names and the modified flag play no
    // part.
    const auto& left = a.GetCCAssignments();
    const auto& right = b.GetCCAssignments();
    // With equal sizes, finding every left key on the right proves that both hold the same keys,
    // so the right side needs no loop of its own.
    if (left.size() != right.size())
        return false;
    for (const auto& [key, x] : left)
    {
        const auto found = right.find(key);
        if (found == right.end())
            return false;
        const MidiCCAssignment& y = found->second;
        if (x.paramId != y.paramId || x.isRelative != y.isRelative || x.min != y.min || x.max != y.max ||
            x.takeover != y.takeover || x.ignore != y.ignore || x.editable != y.editable ||
            x.onlyIfChanged != y.onlyIfChanged || x.nonExclusive != y.nonExclusive)
            return false;
    }
    return true;
}

} // namespace

// Appends to out and never clears it, so configurations from several files can be gathered in one
// vector. A faulty assignment is logged and skipped on its own, and the rest of its configuration
// is still read. Reading a value may throw, in which case the configurations finished before stay
// in out while the one in progress is lost.
void MidiConfigManager::GetMidiConfigsFromXmlDocument(std::vector<MidiAssignmentConfig>& out,
                                                      const XmlNode* node, const ParamIdLookup& lookup)
{
    // Starts at the given node and walks its siblings. Other elements at this level, such as
    // "include" or "defaultmidiconfig", are passed over here and read by LoadMIDIConfigs.
    for (; node != nullptr; node = node->next_sibling())
    {
        if (node->type() != rapidxml::node_element || NameOf(node) != "midiconfig")
            continue;
        const XmlAttribute* name = Attribute(node, "name");
        if (name == nullptr)
            continue;
        MidiAssignmentConfig config;
        config.SetName(Text(name));
        config.SetFactory(IntOr(node, "factory", 0) > 0);
        config.SetReadOnly(IntOr(node, "readonly", 0) > 0);
        config.SetModified(false);

        // Counts the assignments first so that the table is sized once. RPN entries are counted
        // too, which makes this an upper bound for the CC table.
        size_t count = 0;
        for (const XmlNode* child = node->first_node("assignment"); child != nullptr;
             child = child->next_sibling("assignment"))
            count += 1;
        config.GetCCAssignments().reserve(count);

        for (const XmlNode* child = node->first_node("assignment"); child != nullptr;
             child = child->next_sibling("assignment"))
        {
            const XmlAttribute* param = Attribute(child, "param");
            const XmlAttribute* paramIdAttribute = Attribute(child, "paramid");
            // Stays -1 when neither attribute is given: the entry then drives no parameter and
            // just carries its flags.
            int32_t paramId = -1;
            if (param != nullptr && paramIdAttribute != nullptr)
            {
                MIDI_FILE_ERROR("Can't have both 'param' and 'paramid' attributes.");
                continue;
            }
            if (paramIdAttribute != nullptr)
            {
                // Internal ids have the top bit set and are written as negative numbers, so
                // "-2147483643" is a valid id here. Only -1 means none.
                paramId = std::atoi(Text(paramIdAttribute).c_str());
            }
            else if (param != nullptr)
            {
                // User files, imports and the state text are read without a lookup, so they have
                // to identify parameters by number.
                if (!lookup)
                {
                    MIDI_FILE_ERROR("Can't use a param name in that context. Please use paramid instead.");
                    continue;
                }
                paramId = lookup(Text(param));
                if (paramId == -1)
                {
                    MIDI_FILE_ERROR("Can't load param name ", Text(param));
                    continue;
                }
            }
            int32_t takeover = kTakeoverNone;
            if (!ReadTakeover(child, takeover))
                continue;

            // A value of -1 stands for a missing attribute in the checks below.
            const int32_t controller = IntOr(child, "controller", -1);
            const bool nrpn = Attribute(child, "nrpn") != nullptr;
            // When the "nrpn" attribute is present it decides the kind, and a "rpn" attribute
            // beside it is not read.
            const int32_t number = nrpn ? IntOr(child, "nrpn", -1) : IntOr(child, "rpn", -1);
            const int32_t channel = IntOr(child, "channel", -1);
            if (controller >= 0 && number >= 0)
            {
                MIDI_FILE_ERROR(" Error : We cannot have CC and RPN/NRPN assigned to the same param");
                continue;
            }
            float min = RealOr(child, "min", 0.0f);
            float max = RealOr(child, "max", 1.0f);
            // This has to come before the limits below: comparisons with NaN are false, so a NaN
            // would pass through them unchanged.
            if (!std::isfinite(min) || !std::isfinite(max))
            {
                MIDI_FILE_ERROR(" Error : range of the assignment is not a number");
                continue;
            }
            // A minimum of -0.5 becomes 0 and a maximum of 1.5 becomes 1. Values inside the range
            // stay as read.
            min = min <= 0.0f ? 0.0f : min;
            max = max >= 1.0f ? 1.0f : max;
            // Numbers outside the table would land on another channel's entry.
            if (channel < 0 || channel >= MidiAssignmentConfig::kNbChannels)
            {
                MIDI_FILE_ERROR(" Error : channel ", channel, " out of range, assignment skipped");
                continue;
            }
            const bool editable = IntOr(child, "editable", 0) != 0;
            const bool nonExclusive = IntOr(child, "non-exclusive-param-assignment", 0) != 0;
            // RPN and NRPN entries finish here. The takeover mode was checked above but is not
            // passed on, and the CC limits below do not apply to them.
            if (number >= 0)
            {
                if (number > kMaxRpnNumber)
                {
                    MIDI_FILE_ERROR(" Error : RPN/NRPN ", number, " out of range, assignment skipped");
                    continue;
                }
                config.SetRpnAssignment(number, channel, nrpn, paramId,
                                        IntOr(child, "sendrpnbyaction", 0) != 0, min, max, editable,
                                        nonExclusive);
                continue;
            }
            // Also catches an assignment with neither a CC nor an RPN number, as its controller is
            // still -1.
            if (controller < 0 || controller >= MidiAssignmentConfig::kNbControllersPerChannel)
            {
                MIDI_FILE_ERROR(" Error : CC ", controller, " out of range, assignment skipped");
                continue;
            }
            // These messages are warnings: the assignment is stored all the same.
            if (controller >= 120)
                MIDI_FILE_ERROR(
                    " Error : CC >= 120 are used internally for VST3 Program Changes. Please use another "
                    "CC.");
            else if (controller == 0 || controller == 32)
                MIDI_FILE_ERROR(" Error : CC ", controller,
                                " is used internally for playlist/song selection. Please use another CC");
            bool onlyIfChanged = false;
            if (const XmlAttribute* changed = Attribute(child, "onlyifchanged"))
                onlyIfChanged = ParseBoolAttributeValue(ValueOf(changed), "onlyifchanged", "assignment");
            // Creates the entry first; the range and the remaining fields are then filled in on
            // what this call stored.
            config.SetCCAssignment(controller, channel, paramId,
                                   {.ignore = IntOr(child, "ignore", 0) == 1,
                                    .onlyIfChanged = onlyIfChanged,
                                    .nonExclusive = nonExclusive});
            config.SetAssignmentRange(controller, channel, min, max);
            // The key is the CC plus the channel times the table width, the same formula
            // WriteMidiConfigNode uses to find entries. Both channel and CC were checked above, so
            // the key belongs to exactly one pair.
            MidiCCAssignment& entry =
                config.GetCCAssignments()[controller +
                                          channel * MidiAssignmentConfig::kNbControllersPerChannel];
            entry.isRelative = IntOr(child, "isrelative", 0) == 1 ? 1 : 0;
            entry.takeover = takeover;
            entry.editable = editable;
            entry.nonExclusive = nonExclusive;
        }
        out.push_back(std::move(config));
    }
}

// Writes one configuration in the form GetMidiConfigsFromXmlDocument reads. With controllersFile
// set it writes the editable CC, NRPN and RPN entries; otherwise it writes the CC entries that
// drive a parameter, and no RPN or NRPN entries.
void MidiConfigManager::WriteMidiConfigNode(XmlDocument& document, XmlNode* parent,
                                            const MidiAssignmentConfig& config, bool controllersFile)
{
    XmlNode* node = AppendElement(document, parent, "midiconfig");
    SetAttribute(document, node, "name", config.GetName());
    SetAttribute(document, node, "factory", config.IsFactory() ? "1" : "0");
    // Leaves out limits that equal the reader's defaults of 0 and 1, so a full range adds no
    // attributes.
    const auto writeRange = [&](XmlNode* assignment, float min, float max)
    {
        if (min != 0.0f)
            SetAttribute(document, assignment, "min", std::to_string(min));
        if (max != 1.0f)
            SetAttribute(document, assignment, "max", std::to_string(max));
    };
    const auto& entries = config.GetCCAssignments();
    // Walks channels and CCs in number order and looks each one up, so the order in the file does
    // not depend on how the table stores its entries.
    for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
    {
        for (int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        {
            const auto found = entries.find(cc + channel * MidiAssignmentConfig::kNbControllersPerChannel);
            if (found == entries.end())
                continue;
            const MidiCCAssignment& entry = found->second;
            // In the controllers file an editable entry is written even when its parameter is -1,
            // which records that the knob was left without one.
            if (controllersFile ? !entry.editable : entry.paramId == -1)
                continue;
            XmlNode* assignment = AppendElement(document, node, "assignment");
            SetAttribute(document, assignment, "controller", std::to_string(cc));
            SetAttribute(document, assignment, "paramid", std::to_string(entry.paramId));
            if (entry.isRelative == 1)
                SetAttribute(document, assignment, "isrelative", "1");
            // Entries hold 7-bit limits while the file holds fractions: a maximum of 64 is written
            // as 0.503937, and 127 gives exactly 1 and is left out.
            writeRange(assignment, static_cast<float>(entry.min) / 127.0f,
                       static_cast<float>(entry.max) / 127.0f);
            // Written for channel 0 as well, because the reader skips an assignment that has no
            // channel.
            SetAttribute(document, assignment, "channel", std::to_string(channel));
            if (controllersFile)
                SetAttribute(document, assignment, "editable", "1");
        }
    }
    if (!controllersFile)
        return;
    for (const bool nrpn : {true, false})
    {
        for (const auto& [key, entry] : config.GetRpnAssignments(nrpn))
        {
            if (!entry.editable)
                continue;
            XmlNode* assignment = AppendElement(document, node, "assignment");
            // The key is the channel times the stride plus the number, so the remainder gives the
            // number here and the division below gives the channel.
            SetAttribute(document, assignment, nrpn ? "nrpn" : "rpn",
                         std::to_string(key % MidiAssignmentConfig::kRpnKeyChannelStride));
            SetAttribute(document, assignment, "paramid", std::to_string(entry.paramId));
            // The limits of these entries have 14 bits: 8192 is written as 0.500031, and 16383
            // gives 1 and is left out.
            writeRange(assignment, static_cast<float>(entry.min) / 16383.0f,
                       static_cast<float>(entry.max) / 16383.0f);
            SetAttribute(document, assignment, "channel",
                         std::to_string(key / MidiAssignmentConfig::kRpnKeyChannelStride));
            SetAttribute(document, assignment, "editable", "1");
        }
    }
}

// Only stores the paths, so it has to run before the files are loaded or saved. An empty path
// means that there is no such file.
void MidiConfigManager::SetMidiConfigFiles(const std::string& factoryFile, const std::string& userFile,
                                           const std::string& controllersFile)
{
    mFactoryFile = factoryFile;
    mUserFile = userFile;
    mControllersFile = controllersFile;
}

// The path is used when a controllers file is loaded, so setting it later has no effect until the
// next such load.
void MidiConfigManager::SetSharedControllerFile(const std::string& file)
{
    mSharedControllerFile = file;
}

namespace
{
// Reads a configuration file's root and the configurations it holds; null when
// the file cannot be opened or parsed, which is logged.
const XmlNode* ReadConfigFile(const std::string& file, XmlDocument& document, std::string& text,
                              std::vector<MidiAssignmentConfig>& configs, const ParamIdLookup& lookup)
{
    const XmlNode* root = LoadXmlRoot(file, document, text);
    if (root == nullptr)
    {
        BRENVIK_LOG("midi", kLogError, " Error on opening XML file : filename_plug_prefmidi = ", file);
        return nullptr;
    }
    MidiConfigManager::GetMidiConfigsFromXmlDocument(configs, root->first_node(), lookup);
    return root;
}
} // namespace

// A file that is not set or does not exist is no failure; false means that an existing file could
// not be loaded. The factory file goes first because the user file ends by selecting its default
// configuration, which may be a factory one.
bool MidiConfigManager::LoadAllMIDIConfigs(bool withFactory)
{
    std::error_code ignored;
    bool ok = true;
    if (withFactory && !mFactoryFile.empty() && std::filesystem::exists(mFactoryFile, ignored))
        ok = LoadMIDIConfigs(mFactoryFile, true);
    // The load stands before "&& ok" so that the user file is read even when the factory file
    // failed.
    if (!mUserFile.empty() && std::filesystem::exists(mUserFile, ignored))
        ok = LoadMIDIConfigs(mUserFile, false) && ok;
    return ok;
}

bool MidiConfigManager::LoadMIDIConfigs(const std::string& file, bool factory)
{
    // No name lookup is given, so assignments in these files have to use "paramid".
    const bool ok = LoadMIDIConfigs(file, false, ParamIdLookup{}, !factory);
    if (!ok && factory)
        BRENVIK_LOG("midi", kLogError, "Failed to load factory MIDI Config on file ", file);
    return ok;
}

// Loads controller configurations. With userFile set, the file holds the user's edits and is
// merged into what is loaded; without it, the configurations are added in full, so that load has
// to come first.
bool MidiConfigManager::LoadFallbackMIDIConfigs(const std::string& file, const ParamIdLookup& lookup,
                                                bool userFile)
{
    const bool ok = LoadMIDIConfigs(file, true, lookup, userFile);
    if (!ok)
        BRENVIK_LOG("midi", kLogError, "Failed to load controller MIDI Config on file ", file);
    return ok;
}

// Answers an empty list when the shared file is not set, is missing or cannot be read. Its own
// catch keeps a bad shared file from failing the load of the file that asked for it.
std::vector<MidiAssignmentConfig>
MidiConfigManager::ReadSharedControllerConfigs(const ParamIdLookup& lookup) const
{
    std::vector<MidiAssignmentConfig> configs;
    std::error_code ignored;
    if (mSharedControllerFile.empty() || !std::filesystem::is_regular_file(mSharedControllerFile, ignored))
        return configs;
    XmlDocument document;
    std::string text;
    try
    {
        if (const XmlNode* root = LoadXmlRoot(mSharedControllerFile, document, text))
            GetMidiConfigsFromXmlDocument(configs, root->first_node(), lookup);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("midi", kLogError, " Error : shared controller file ", mSharedControllerFile,
                    " passed over: ", error.what());
        // Drops the configurations read before the exception, so a damaged shared file adds
        // nothing at all.
        configs.clear();
    }
    return configs;
}

// The two flags give four kinds of file: neither is the factory file, userFile alone the user
// file, controllers alone the full controller configurations, and both together the user's edits
// of those. The configurations of the file, its includes and the shared file are first gathered in
// one list and then stored in order, so for the same name and flag the later one is applied last.
bool MidiConfigManager::LoadMIDIConfigs(const std::string& file, bool controllers,
                                        const ParamIdLookup& lookup, bool userFile)
{
    return Guarded(file, "parse",
                   [&]
                   {
                       // The document and its text must live until the end, because root points
                       // into them and is read again for the default selections.
                       XmlDocument document;
                       std::string text;
                       std::vector<MidiAssignmentConfig> configs;
                       const XmlNode* root = ReadConfigFile(file, document, text, configs, lookup);
                       if (root == nullptr)
                           return false;
                       // Only the includes of the main file are followed; an "include" inside an
                       // included file is not looked at.
                       for (const XmlNode* include = root->first_node("include"); include != nullptr;
                            include = include->next_sibling("include"))
                       {
                           const std::string name = GetAttributeString(include, "controllers");
                           if (!IsPlainFileName(name))
                           {
                               BRENVIK_LOG("midi", kLogError, " Error : include ", name,
                                           " is not a file name beside ", file);
                               continue;
                           }
                           // Each include is parsed into its own document, so the main one stays
                           // intact. The configurations copy their strings and outlive it.
                           XmlDocument included;
                           std::string includedText;
                           const std::string path = (std::filesystem::path(FolderOf(file)) / name).string();
                           // Caught here so that one bad include does not stop the load.
                           // Configurations read from it before the exception are kept.
                           try
                           {
                               if (const XmlNode* includedRoot = LoadXmlRoot(path, included, includedText))
                                   GetMidiConfigsFromXmlDocument(configs, includedRoot->first_node(), lookup);
                           }
                           catch (const std::exception& error)
                           {
                               BRENVIK_LOG("midi", kLogError, " Error : included file ", path,
                                           " passed over: ", error.what());
                           }
                       }

                       const bool factoryFile = !controllers && !userFile;
                       const bool controllersFile = controllers && userFile;
                       if (controllers)
                       {
                           std::vector<MidiAssignmentConfig> shared = ReadSharedControllerConfigs(lookup);
                           // Merged before the user's edits of the controllers file,
                           // which the shipped values would otherwise undo at each start.
                           configs.insert(controllersFile ? configs.begin() : configs.end(),
                                          std::make_move_iterator(shared.begin()),
                                          std::make_move_iterator(shared.end()));
                       }
                       for (MidiAssignmentConfig& config : configs)
                       {
                           if (factoryFile)
                           {
                               config.SetFactory(true);
                               // The rename has to come before the name check below, which accepts
                               // "Generic" but not "Default".
                               if (config.GetName() == "Default")
                                   config.SetName("Generic");
                               const std::string& name = config.GetName();
                               if (name != "Dorvel" && name != "Sabrel 3" && name != "Generic")
                               {
                                   BRENVIK_LOG("midi", kLogError, "The factory midi config ", name,
                                               " is not recognized as one of the expected layout");
                                   // Ends the whole load as failed. Configurations earlier in the
                                   // list have been added by then, and the default selections are
                                   // not read.
                                   return false;
                               }
                           }
                           else if (controllers)
                           {
                               // Controller configurations count as factory ones whatever their
                               // file says, so their ids match between the full file and the
                               // user's edits.
                               config.SetFactory(true);
                           }
                           const MidiConfigId id{config.GetName(), config.IsFactory()};
                           // A user file cannot replace the built-in empty configuration.
                           if (userFile && !controllers && id.factory && id.name == kEmptyConfigId.name)
                               continue;
                           // The controllers file is saved with editable entries only. Adding it
                           // as a complete configuration would lose the others, so its entries are
                           // merged into the existing one.
                           if (controllersFile)
                               UpdateEditableAssignments(id, config, true);
                           else
                               AddMidiConfig(id, config, controllers);
                       }
                       // Makes sure that the empty configuration exists once the factory file is
                       // loaded, without replacing one the file itself supplied.
                       if (factoryFile && !HasMidiConfig(kEmptyConfigId))
                       {
                           MidiAssignmentConfig empty;
                           empty.SetName(kEmptyConfigId.name);
                           empty.SetFactory(true);
                           empty.SetReadOnly(true);
                           AddMidiConfig(kEmptyConfigId, empty, false);
                       }
                       if (controllersFile)
                       {
                           // Selects the same fallback again so that it is taken from the merged
                           // entries. The name is copied first, so that the pointer passed does
                           // not point into a member the call may change.
                           const std::string fallback = mFallbackName;
                           SetCurrentFallbackMidiConfigName(fallback.c_str(), fallback.size());
                           return true;
                       }
                       // The user file's choice becomes the default and the current configuration,
                       // the controller file's choice becomes the fallback, and in the factory
                       // file the element has no effect.
                       if (const XmlNode* chosen = root->first_node("defaultmidiconfig"))
                       {
                           const XmlAttribute* name = Attribute(chosen, "name");
                           const XmlAttribute* factoryFlag = Attribute(chosen, "factory");
                           const std::string chosenName = name != nullptr ? Text(name) : std::string();
                           if (userFile && !controllers)
                           {
                               mDefaultConfigId = {chosenName,
                                                   factoryFlag != nullptr &&
                                                       GetBoolAttribute(factoryFlag, "defaultmidiconfig")};
                               SetCurrentMidiConfigName(mDefaultConfigId);
                           }
                           else if (controllers)
                           {
                               SetCurrentFallbackMidiConfigName(chosenName.c_str(), chosenName.size());
                           }
                       }
                       // Restores the configuration remembered for each controller family. The
                       // file stores a controller name, which is turned back into a family here.
                       for (const XmlNode* chosen = root->first_node("defaultconfigcontrollers");
                            chosen != nullptr; chosen = chosen->next_sibling("defaultconfigcontrollers"))
                       {
                           const std::string controller = GetAttributeString(chosen, "midicontrollername");
                           SetRememberedMidiConfigName(GetMidiControllerFamily(controller),
                                                       GetAttributeString(chosen, "config"));
                       }
                       return true;
                   });
}

// The user file gets the default selection, the remembered names and the configurations that are
// not factory ones. The controllers file gets the editable entries of the controller
// configurations and no selections.
bool MidiConfigManager::SaveMIDIConfigs(const std::string& file, bool controllers)
{
    return Guarded(
        file, "write",
        [&]
        {
            if (controllers)
                StoreCurrentConfig(true);
            XmlDocument document;
            XmlNode* root = CreateXmlDocument(&document);
            if (root == nullptr)
            {
                BRENVIK_LOG("midi", kLogError, " Error on opening XML document.");
                return false;
            }
            SetAttribute(document, root, "version", "2");
            if (!controllers)
            {
                XmlNode* chosen = AppendElement(document, root, "defaultmidiconfig");
                SetAttribute(document, chosen, "deprecated", "1");
                SetAttribute(document, chosen, "name", mDefaultConfigId.name);
                SetAttribute(document, chosen, "factory", mDefaultConfigId.factory ? "1" : "0");
                for (int32_t family = 0; family < kNbControllerFamilies; ++family)
                {
                    // A family with nothing remembered is left out, so loading the file does not
                    // touch that family.
                    const std::string& remembered = mRememberedConfigs[static_cast<size_t>(family)];
                    if (remembered.empty())
                        continue;
                    XmlNode* entry = AppendElement(document, root, "defaultconfigcontrollers");
                    SetAttribute(document, entry, "midicontrollername", ControllerFamilyName(family));
                    SetAttribute(document, entry, "config", remembered);
                }
            }
            const std::vector<MidiAssignmentConfig> list = controllers ? mControllerConfigs : mConfigs;
            for (const MidiAssignmentConfig& config : list)
                if (controllers || !config.IsFactory())
                    WriteMidiConfigNode(document, root, config, controllers);
            return SaveDocument(file, document);
        });
}

bool MidiConfigManager::SaveAllMIDIConfigs()
{
    // The two results are held separately so that the controllers file is saved even when the user
    // file fails. A path that is not set counts as a failure.
    const bool user = !mUserFile.empty() && SaveMIDIConfigs(mUserFile, false);
    const bool controllers = !mControllersFile.empty() && SaveMIDIConfigs(mControllersFile, true);
    return user && controllers;
}

// Reading the user file also selects its default configuration, which would replace the one being
// edited. The name and contents are therefore set aside and put back, and publishing afterwards
// makes the assignments in use match them again.
bool MidiConfigManager::ReloadUserFileKeepingCurrent()
{
    const std::string name = mCurrentName;
    MidiAssignmentConfig current = mCurrentConfig;
    const bool ok = LoadAllMIDIConfigs(false);
    mCurrentName = name;
    mCurrentConfig = std::move(current);
    PublishAssignments();
    return ok;
}

// The order matters: the user file is read again first, because saving writes the whole list and
// would drop configurations added to the file since the last load. The current edits are then
// stored on top and both files are written.
bool MidiConfigManager::StoreEditsInFiles(int32_t rememberFamily)
{
    if (!mUserFile.empty())
        ReloadUserFileKeepingCurrent();
    StoreCurrentConfig(false);
    // A negative family means that nothing is to be remembered. Factory configurations are not
    // remembered either, since the name is saved without a factory flag.
    if (rememberFamily >= 0 && !mCurrentConfig.IsFactory())
        SetRememberedMidiConfigName(rememberFamily, mCurrentName);
    // Without a user file the edits stay in memory and that counts as success.
    return mUserFile.empty() || SaveAllMIDIConfigs();
}

// Writes a renamed copy that is marked as a user configuration; the current configuration keeps
// its name and flag.
bool MidiConfigManager::ExportCurrentMIDIConfigOnFile(const std::string& file, const std::string& name)
{
    return Guarded(file, "write",
                   [&]
                   {
                       std::error_code ignored;
                       if (std::filesystem::is_directory(file, ignored))
                       {
                           BRENVIK_LOG("midi", kLogError, " Failed to save midi config pref on file ", file,
                                       " : a folder");
                           return false;
                       }
                       XmlDocument document;
                       XmlNode* root = CreateXmlDocument(&document);
                       if (root == nullptr)
                       {
                           BRENVIK_LOG("midi", kLogError, " Error on opening XML document.");
                           return false;
                       }
                       MidiAssignmentConfig copy = mCurrentConfig;
                       copy.SetName(name);
                       copy.SetFactory(false);
                       WriteMidiConfigNode(document, root, copy, false);
                       return SaveDocument(file, document);
                   });
}

// Answers true once the file has been read, even if a configuration found no free name. The name
// is given back when the file holds a single configuration and is empty when it holds several.
bool MidiConfigManager::ImportMIDIConfigFromFile(const std::string& file, std::string& importedName)
{
    return Guarded(file, "parse",
                   [&]
                   {
                       XmlDocument document;
                       std::string text;
                       std::vector<MidiAssignmentConfig> configs;
                       const XmlNode* root = ReadConfigFile(file, document, text, configs, ParamIdLookup{});
                       if (root == nullptr)
                           return false;
                       for (MidiAssignmentConfig& config : configs)
                       {
                           // Imports are user configurations: the name is checked against
                           // those, and made free within the name limit so that no existing
                           // configuration is replaced.
                           const std::string base = config.GetName();
                           std::string candidate = base;
                           std::string suffix;
                           // For a taken name "Live" the loop tries "Live_1", then "Live_1_1". The
                           // base is cut to make room: with 127 characters, its first 125 are kept
                           // before "_1". The suffix grows by two characters each time, so the
                           // loop ends at the limit at the latest.
                           while (HasMidiConfig({candidate, false}))
                           {
                               suffix += "_1";
                               if (suffix.size() >= kMaxConfigNameLength)
                                   break;
                               candidate = base.substr(0, kMaxConfigNameLength - suffix.size()) + suffix;
                           }
                           // True only if the loop gave up, in which case the candidate is still
                           // the last taken name.
                           if (HasMidiConfig({candidate, false}))
                           {
                               BRENVIK_LOG("midi", kLogError, " Error : no free name to import ", base);
                               continue;
                           }
                           config.SetName(candidate);
                           config.SetFactory(false);
                           AddMidiConfigToList({candidate, false}, config, mConfigs);
                           importedName = candidate;
                       }
                       if (configs.size() > 1)
                           importedName.clear();
                       return true;
                   });
}

// Gives the same content as an export, but under the current name and factory flag.
// SetCurrentMIDIConfigFromXml reads it back.
std::string MidiConfigManager::GetCurrentMIDIConfigXml() const
{
    XmlDocument document;
    XmlNode* root = CreateXmlDocument(&document);
    if (root == nullptr)
        return {};
    WriteMidiConfigNode(document, root, mCurrentConfig, false);
    return PrintXmlToString(&document);
}

// Makes the first configuration in the text the current one. On false nothing has changed, because
// the manager is not touched until the text has been parsed.
bool MidiConfigManager::SetCurrentMIDIConfigFromXml(const std::string& text)
{
    std::vector<MidiAssignmentConfig> configs;
    try
    {
        XmlDocument document;
        // The parser works inside the buffer it is given and changes it, so it gets a copy of the
        // caller's text.
        std::string copy = text;
        ParseXmlText(document, copy, false, "MIDI configuration of the state");
        const XmlNode* root = document.first_node("rootnode");
        if (root == nullptr)
            return false;
        GetMidiConfigsFromXmlDocument(configs, root->first_node(), ParamIdLookup{});
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("midi", kLogError, "MIDI configuration of the state not read: ", error.what());
        return false;
    }
    if (configs.empty())
        return false;
    MidiAssignmentConfig& parsed = configs.front();
    const MidiConfigId id{parsed.GetName(), parsed.IsFactory()};
    // If the stored configuration with this name and flag has the same CC entries, that one is
    // selected, and it stays unmodified and keeps its factory flag.
    const int32_t index = FindMidiConfigIndex(id, mConfigs);
    if (index != -1 && SameControllerEntries(mConfigs[static_cast<size_t>(index)], parsed))
    {
        SetCurrentMidiConfigName(id);
    }
    else
    {
        // Has to be compared before mCurrentName is overwritten below. Under the same name the
        // takeover states are kept.
        if (parsed.GetName() != mCurrentName)
            ResetTakeoverStates();
        // Contents that differ from the stored configuration no longer count as the factory one,
        // so they become a modified user configuration. It is current only and is not added to
        // mConfigs here.
        parsed.SetFactory(false);
        parsed.SetModified(true);
        mCurrentName = parsed.GetName();
        mCurrentConfig = parsed;
    }
    // Runs once for both branches, after the current configuration is in place.
    NotifyMidiConfigChanged();
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
