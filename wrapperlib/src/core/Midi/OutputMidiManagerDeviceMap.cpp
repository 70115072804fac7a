/*
 * Turns an XML controller map into the manager's list of controller descriptions and selects one
 * of them. A load first drops the former controllers and closes the output port, then reads the
 * default name and the standalone options. It then appends the controllers of the main map, of its
 * includes and of the product file to mControllers, in that order. Selection comes last because it
 * needs the complete list. Malformed maps throw, and the entry point that takes a file path
 * empties the list again before it passes the exception on.
 */
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "basictools/CException.h"
#include "basictools/files/PathUtils.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

const XmlAttribute* MapAttribute(const XmlNode* node, const char* name)
{
    return node->first_attribute(name);
}

std::string MapText(const XmlAttribute* attribute)
{
    return std::string(ValueOf(attribute));
}

std::string MapRequiredText(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = MapAttribute(node, name);
    XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, name);
    return MapText(attribute);
}

// Collects attributes repeated under one name in document order: midiname="a" midiname="b" gives
// a, b. Standard XML forbids such repeats, so the maps depend on a parser that keeps them. An
// absent attribute gives an empty list.
std::vector<std::string> MapAllValues(const XmlNode* node, const char* name)
{
    std::vector<std::string> values;
    for (const XmlAttribute* attribute = node->first_attribute(name); attribute != nullptr;
         attribute = attribute->next_attribute(name))
        values.push_back(MapText(attribute));
    return values;
}

size_t MapCountAttributes(const XmlNode* node, const char* name)
{
    return MapAllValues(node, name).size();
}

// Leaves target untouched when the attribute is absent, so a default or a value read earlier
// survives. LoadMIDIControllers relies on this when the standalone node may override the default
// controller node.
void MapReadBool(const XmlNode* node, const char* name, const char* nodeText, bool& target)
{
    if (const XmlAttribute* attribute = MapAttribute(node, name))
        target = GetBoolAttribute(attribute, nodeText);
}

std::vector<std::string> MapReadList(const XmlNode* node, const char* name)
{
    std::vector<std::string> pieces;
    if (const XmlAttribute* attribute = MapAttribute(node, name))
        SplitString(ValueOf(attribute), pieces, ",");
    return pieces;
}

// An integer in automatic base ("0x" hexadecimal, leading "0" octal);
// whatever does not convert is a load error, not a stray standard exception.
int32_t MapToInt(const std::string& text, const std::string& error)
{
    // std::stoi throws invalid_argument for text such as "zz" and out_of_range for a number too
    // large for int. Both become the exception type that LoadMIDIControllersFromFile catches;
    // otherwise they would bypass its cleanup.
    try
    {
        return std::stoi(text, nullptr, 0);
    }
    catch (const std::exception&)
    {
        BRENVIK_THROW(error);
    }
}

} // namespace

// lookup is held by reference, so a context must not outlive the load that built it. path remains
// the main map's path while included files are parsed, so errors about their controllers start
// with the main map's path.
struct OutputMidiManager::LoadContext
{
    std::string path;
    const ParamIdLookup& lookup;
};

bool OutputMidiManager::LoadMIDIControllersFromFile(const std::string& path, const ParamIdLookup& lookup)
{
    try
    {
        // document and text are declared outside the call so that they stay alive until the walk
        // over root has ended.
        XmlDocument document;
        std::string text;
        const XmlNode* root = LoadXmlRoot(path, document, text);
        return LoadMIDIControllers(root, path, lookup);
    }
    catch (const CException& error)
    {
        BRENVIK_LOG_AT("midi", kLogError, "Error when parsing xml file: ", error.what());
        // A null root runs only the clearing steps of LoadMIDIControllers. Without this call,
        // controllers stored before the error, such as those ahead of a broken include, would stay
        // in the list.
        LoadMIDIControllers(nullptr, path, lookup);
        throw;
    }
}

bool OutputMidiManager::LoadMIDIControllers(const XmlNode* root, const std::string& path,
                                            const ParamIdLookup& lookup)
{
    // Clearing comes before the checks, so both false returns below leave no controllers and no
    // current name.
    mControllers.clear();
    CloseOutputPort();
    mCurrentControllerName.clear();
    if (root == nullptr)
    {
        BRENVIK_LOG_AT("midi", kLogError, "Error on opening XML file : ", path);
        return false;
    }
    // Includes are read further down, so a map that holds nothing but includes also ends here. The
    // default controller node is required only once this check has passed.
    if (root->first_node("controller") == nullptr)
    {
        BRENVIK_LOG("midi", kLogInfo, path, ": no output midi config.");
        return false;
    }

    const XmlNode* defaultController = root->first_node("defaultcontroller");
    CheckRequiredNode(defaultController, __FILE__, __LINE__, "defaultcontroller");
    const std::string defaultName = MapRequiredText(defaultController, "name");

    // Starts from fresh options so that nothing carries over from an earlier map. The default
    // controller node fills openAllInputs first, and the standalone node may then replace it.
    mStandalone = StandaloneOptions{};
    MapReadBool(defaultController, "standaloneopenallinputs", "standaloneopenallinputs",
                mStandalone.openAllInputs);
    if (const XmlNode* standalone = root->first_node("standalone"))
    {
        MapReadBool(standalone, "enablemidioutput", "standalone", mStandalone.enableMidiOutput);
        if (MapAttribute(standalone, "openallports") == nullptr)
        {
            MapReadBool(standalone, "openallinputs", "openallinputs", mStandalone.openAllInputs);
            MapReadBool(standalone, "openalloutputs", "openalloutputs", mStandalone.openAllOutputs);
            if (mStandalone.openAllOutputs)
            {
                // Opening all outputs implies MIDI output. The attribute is looked up again
                // because a false enableMidiOutput does not tell an absent attribute from "0":
                // absent is switched on below, an explicit "0" contradicts and throws.
                const XmlAttribute* enable = MapAttribute(standalone, "enablemidioutput");
                if (enable != nullptr && !GetBoolAttribute(enable, "standalone"))
                    BRENVIK_THROW("<standalone> node : openalloutputs=\"1\" and enablemidioutput=\"0\" are "
                                  "incompatible.");
                mStandalone.enableMidiOutput = true;
            }
        }
        else
        {
            // openallports covers both directions, so a single switch beside it is refused even
            // when the values agree.
            if (MapAttribute(standalone, "openallinputs") != nullptr ||
                MapAttribute(standalone, "openalloutputs") != nullptr)
                BRENVIK_THROW(
                    "<standalone> node : Can't use both openallports and (openallinputs or openalloutputs)");
            MapReadBool(standalone, "openallports", "standalone", mStandalone.openAllInputs);
            // Both directions follow the one attribute, so openallports="0" also switches off
            // inputs that the default controller node had opened.
            mStandalone.openAllOutputs = mStandalone.openAllInputs;
        }
        mStandalone.excludedMidiOutputs = MapReadList(standalone, "excludedmidioutputs");
        mStandalone.excludedMidiInputs = MapReadList(standalone, "excludedmidiinputs");
        mStandalone.midiOutputs = MapReadList(standalone, "midioutputs");
        mStandalone.midiInputs = MapReadList(standalone, "midiinputs");
    }

    const LoadContext context{path, lookup};
    ParseControllerNodes(context, root);

    // Only the main file's includes are read, so none is read twice over.
    for (const XmlNode* include = root->first_node("include"); include != nullptr;
         include = include->next_sibling("include"))
        ParseIncludedFile(context, IncludedMapPath(path, MapRequiredText(include, "controllers")));
    // With an error_code, exists returns false on failure instead of throwing. A product file that
    // is not there is passed over silently, while an include that can't be opened is logged.
    std::error_code error;
    if (!mProductFilePath.empty() && std::filesystem::exists(mProductFilePath, error))
        ParseIncludedFile(context, mProductFilePath);

    // The default may be named without being described anywhere. It then gets an entry with
    // nothing but its name, which has to wait until the includes and the product file had their
    // chance to define it.
    const bool hasDefault = std::any_of(mControllers.begin(), mControllers.end(),
                                        [&defaultName](const ControllerDescription& controller)
                                        { return controller.name == defaultName; });
    if (!hasDefault)
    {
        ControllerDescription description;
        description.name = defaultName;
        mControllers.push_back(std::move(description));
    }

    std::string selected = defaultName;
    // A non-empty preference replaces the default without a check that such a controller was
    // loaded.
    if (mPreferredController)
    {
        const std::string preferred = mPreferredController();
        if (!preferred.empty())
            selected = preferred;
    }
    SelectController(selected);
    return true;
}

void OutputMidiManager::ParseIncludedFile(const LoadContext& context, const std::string& file)
{
    XmlDocument document;
    std::string text;
    // A parse error is a CException and fails the load like any other.
    const XmlNode* root = LoadXmlRoot(file, document, text);
    if (root == nullptr)
    {
        BRENVIK_LOG_AT("midi", kLogError, "Error on opening XML file : ", file, ", skipped");
        return;
    }
    ParseControllerNodes(context, root);
}

// Ports are kept as two parallel lists, where outputNames[i] belongs to inputNames[i], so each
// step must keep their lengths equal. Attributes midiname a and b, a device with midiname c and a
// device with outputname d and inputname e give outputs a, b, c, d and inputs a, b, c, e.
void OutputMidiManager::ParseControllerNodes(const LoadContext& context, const XmlNode* root)
{
    for (const XmlNode* node = root->first_node("controller"); node != nullptr;
         node = node->next_sibling("controller"))
    {
        ControllerDescription description;
        description.name = MapRequiredText(node, "name");
        const std::string prefix = context.path + ": " + description.name;
        if (MapAttribute(node, "outputname") != nullptr)
            BRENVIK_THROW(prefix +
                          " : outputname is not supported on the main <controller> node. Please use one "
                          "<device> node per inputname/outputname pair.");
        MapReadBool(node, "substr", "substr", description.substr);
        if (const XmlAttribute* attribute = MapAttribute(node, "patchid_setvalues"))
            description.patchIdSetValues = MapToInt(MapText(attribute), prefix + " : bad patchid_setvalues.");
        if (const XmlAttribute* attribute = MapAttribute(node, "patchid_global"))
            description.patchIdGlobal = MapToInt(MapText(attribute), prefix + " : bad patchid_global.");

        description.outputNames = MapAllValues(node, "midiname");
        description.inputNames = MapAllValues(node, "inputname");
        // No input names at all means the same names as the outputs. Two outputs with one input
        // name are not filled up but refused below.
        if (description.inputNames.empty())
            description.inputNames = description.outputNames;
        if (description.inputNames.size() != description.outputNames.size())
            BRENVIK_THROW(prefix +
                          " : there must be as much midi input names as output names.(or don't give any "
                          "input name to use the same as output).");

        const std::string deviceForm = prefix +
                                       " : In device nodes, you must give both outputname and inputname, "
                                       "or just midiname by itself.";
        for (const XmlNode* device = node->first_node("device"); device != nullptr;
             device = device->next_sibling("device"))
        {
            const XmlAttribute* midiName = MapAttribute(device, "midiname");
            const XmlAttribute* outputName = MapAttribute(device, "outputname");
            const XmlAttribute* inputName = MapAttribute(device, "inputname");
            // Exactly one of midiname and outputname must be present: both or neither throws.
            if ((midiName == nullptr) == (outputName == nullptr))
                BRENVIK_THROW(deviceForm);
            const std::string output = MapText(midiName != nullptr ? midiName : outputName);
            if (output.empty())
                BRENVIK_THROW(prefix + " : output name required in device node.");
            // inputname belongs with outputname only, so midiname with inputname and outputname
            // alone both throw.
            if ((midiName != nullptr) == (inputName != nullptr))
                BRENVIK_THROW(deviceForm);
            // The lookups above see just the first of several equal attributes, so further ones
            // would be dropped silently without this count.
            if (MapCountAttributes(device, "outputname") > 1 || MapCountAttributes(device, "midiname") > 1 ||
                MapCountAttributes(device, "inputname") > 1)
                BRENVIK_THROW(prefix + " : device node can have only 1 input name and 1 output name.");
            description.outputNames.push_back(output);
            description.inputNames.push_back(inputName != nullptr ? MapText(inputName) : output);
        }
        // Checked after the device nodes because either form can supply the first output.
        if (description.outputNames.empty())
            BRENVIK_THROW(prefix +
                          " : You must give at least 1 output name (the prefered way is to have a <device> "
                          "node for each outputname + inputname).");

        MapReadBool(node, "openoutput", "openoutput", description.openOutput);
        if (const XmlAttribute* synth = MapAttribute(node, "synth"))
            description.synth = ParseBoolAttributeValue(ValueOf(synth), "synth", "synth");
        MapReadBool(node, "sleep_between_messages", "sleep_between_messages",
                    description.sleepBetweenMessages);
        if (const XmlAttribute* forward = MapAttribute(node, "midiforward"))
        {
            const std::string value = MapText(forward);
            // The text is compared exactly, so "2" is refused although "parts" is stored as 2.
            if (value == "0")
                description.midiForward = 0;
            else if (value == "1" || value == "all")
                description.midiForward = 1;
            else if (value == "parts")
                description.midiForward = 2;
            else
                BRENVIK_THROW(context.path + ": midiforward: expected (0/1/all/parts), got '" + value + "'.");
        }
        mControllers.push_back(std::move(description));
        // ParseActions fills the stored element, so the description has to be in the list first.
        // Growing mControllers during this call could move the element away from under the
        // reference.
        ParseActions(mControllers.back(), node, context.lookup);
    }
}

// The first match wins, so a later controller of the same name can't be reached by name. An
// unknown name gives the shared empty description instead of an error. A reference to a loaded
// controller ends with the next load, which clears the list.
const ControllerDescription& OutputMidiManager::FindController(const std::string& name) const
{
    for (const ControllerDescription& controller : mControllers)
    {
        if (controller.name == name)
            return controller;
    }
    return mEmptyController;
}

} // namespace Brenvik::WrapperLib
