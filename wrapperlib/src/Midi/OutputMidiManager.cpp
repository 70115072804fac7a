#include "wrapperlib/src/Midi/OutputMidiManager.h"

#include <algorithm>
#include <filesystem>

#include "basictools/files/PathUtils.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"

namespace Brenvik::WrapperLib
{

namespace
{

std::string RequiredName(const XmlNode* node)
{
    const XmlAttribute* name = node->first_attribute("name");
    XMLUtils::RequireAttribute(name, __FILE__, __LINE__, "name");
    return std::string(ValueOf(name));
}

void AppendNew(std::vector<std::string>& names, const std::vector<std::string>& more)
{
    for (const std::string& name : more)
    {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
}

} // namespace

std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& path, bool requireDefault) const
{
    return ParseControllerNames(path, requireDefault, 0);
}

std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& path, bool requireDefault,
                                                                 int32_t depth) const
{
    // Files that include each other would recurse without end.
    constexpr int32_t kMaxIncludeDepth = 16;
    if (depth > kMaxIncludeDepth)
    {
        BRENVIK_LOG_AT("midi", kLogError, "Includes nested too deep, skipped: ", path);
        return {};
    }
    XmlDocument document;
    std::string text;
    const XmlNode* root = LoadXmlRoot(path, document, text);
    if (root == nullptr)
    {
        BRENVIK_LOG_AT("midi", kLogError, "Error on opening XML file : ", path);
        return {};
    }
    if (root->first_node("controller") == nullptr)
    {
        BRENVIK_LOG("midi", kLogInfo, path, ": no MIDI controller.");
        return {};
    }

    std::vector<std::string> names;
    const XmlNode* defaultController = root->first_node("defaultcontroller");
    if (defaultController != nullptr)
        names.push_back(RequiredName(defaultController));
    else if (requireDefault)
        CheckRequiredNode(defaultController, __FILE__, __LINE__, "defaultcontroller");

    for (const XmlNode* controller = root->first_node("controller"); controller != nullptr;
         controller = controller->next_sibling("controller"))
        names.push_back(RequiredName(controller));

    const std::string folder = GetParentFolder(path);
    for (const XmlNode* include = root->first_node("include"); include != nullptr;
         include = include->next_sibling("include"))
    {
        const XmlAttribute* controllers = include->first_attribute("controllers");
        XMLUtils::RequireAttribute(controllers, __FILE__, __LINE__, "controllers");
        AppendNew(names, ParseControllerNames(folder + "/" + std::string(ValueOf(controllers)), false, depth + 1));
    }

    std::error_code error;
    if (requireDefault && !mProductFilePath.empty() && std::filesystem::exists(mProductFilePath, error))
        AppendNew(names, ParseControllerNames(mProductFilePath, false, depth + 1));
    return names;
}

bool OutputMidiManager::AddParameterPacketOnAudioMidiOutputQueue(uint32_t paramId, int32_t offset, float value,
                                                                 int32_t channelOrNote)
{
    return mEngineParamQueue.Push(ParamPacket{paramId, offset, value, channelOrNote});
}

bool OutputMidiManager::AddMidiMessageOnAudioMidiOutputQueue(uint32_t message)
{
    return mMidiOutputQueue.Push(message);
}

void OutputMidiManager::SendNoteToController(int32_t note, int32_t velocity, bool on, uint32_t /*slot*/,
                                             int32_t channel)
{
    const uint32_t status = (on ? 0x90u : 0x80u) | (static_cast<uint32_t>(channel) & 0x0Fu);
    const uint32_t message = status | ((static_cast<uint32_t>(note) & 0x7Fu) << 8) |
                             ((static_cast<uint32_t>(on ? velocity : 0) & 0x7Fu) << 16);
    AddMidiMessageOnAudioMidiOutputQueue(message);
}

void OutputMidiManager::WakeSendThread()
{
    mWakeThread.exchange(true, std::memory_order_acq_rel);
    mSendCondition.notify_one();
}

} // namespace Brenvik::WrapperLib
