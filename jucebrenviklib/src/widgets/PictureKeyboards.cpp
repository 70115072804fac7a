#include "jucebrenviklib/src/widgets/PictureKeyboards.h"

#include <algorithm>
#include <system_error>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/widgets/IKeyboard.h"
#include "jucebrenviklib/src/widgets/buttons/ButtonControlled.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The MIDI note range.
constexpr int32_t kKeyboardNoteCount = 128;

} // namespace

std::string DiscreteKeyParameterMessage(const std::string& className)
{
    return "Do not use a discrete parameter for " + className +
           " keys - it makes the top part of the keys inactive due to a velocity < 0.5";
}

PictureKeyboardElement ReadPictureKeyboardElement(const XmlNode* node, const std::string& name,
                                                  DeclarativeUI::SShared& shared,
                                                  const std::string& className, const char* source)
{
    PictureKeyboardElement element;
    const std::string context = className + " " + name;
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    element.firstParamId = static_cast<int32_t>(RequireFirstParamId(parameters, context));

    const XmlAttribute* path = XMLUtils::GetAttribute("img-path", node, nullptr);
    XMLUtils::RequireAttribute(path, source, __LINE__, "img-path");
    const XmlAttribute* first = XMLUtils::GetAttribute("midi-first", node, nullptr);
    XMLUtils::RequireAttribute(first, source, __LINE__, "midi-first");
    const XmlAttribute* count = XMLUtils::GetAttribute("nb-keys", node, nullptr);
    XMLUtils::RequireAttribute(count, source, __LINE__, "nb-keys");
    element.imagePath = shared.ReplaceConstants(ValueOf(path));
    element.midiFirst = ParseLeadingInt32(ValueOf(first), context + ": midi-first");
    element.nbKeys = ParseLeadingInt32(ValueOf(count), context + ": nb-keys");
    // Notes are 0 to 127; a keyboard without keys has nothing to lay out.
    if (element.midiFirst < 0 || element.midiFirst >= kKeyboardNoteCount)
        throw CException(context + ": midi-first must be between 0 and 127 (" +
                             std::to_string(element.midiFirst) + ")",
                         source, __LINE__);
    if (element.nbKeys < 1 || element.nbKeys > kKeyboardNoteCount)
        throw CException(context + ": nb-keys must be between 1 and 128 (" + std::to_string(element.nbKeys) +
                             ")",
                         source, __LINE__);
    element.keyPosScale =
        static_cast<float>(XMLUtils::GetAttributeDouble("scale-keys-pos-x", node, nullptr).value_or(1.0));
    if (const XmlAttribute* transparency = XMLUtils::GetAttribute("transparency", node, nullptr))
        element.transparency = ParseLeadingInt32(ValueOf(transparency), context + ": transparency") > 0;

    // Checked here rather than by each key, so that a refused parameter
    // fails the element before any key exists.
    DeclarativeUI::IParameterControllerGenerator* generator = shared.mGenerator;
    if (generator == nullptr)
        throw CException(context + ": no parameter controller generator", source, __LINE__);
    for (int32_t index = 0; index < element.nbKeys; ++index)
    {
        const std::unique_ptr<IParameterController> controller = generator->CreateParameterController(
            static_cast<uint32_t>(element.firstParamId + index), nullptr, nullptr);
        if (controller != nullptr && controller->IsDiscrete())
            throw CException(DiscreteKeyParameterMessage(className), (className + "Key").c_str(), __LINE__);
    }
    return element;
}

std::vector<std::filesystem::directory_entry> ListKeyboardFolder(const std::string& folder,
                                                                 const char* source)
{
    std::vector<std::filesystem::directory_entry> entries;
    std::error_code error;
    std::filesystem::directory_iterator iterator(folder, error);
    for (; !error && iterator != std::filesystem::directory_iterator(); iterator.increment(error))
        entries.push_back(*iterator);
    if (error)
        throw CException("Cannot list the key pictures of " + folder + ": " + error.message(), source,
                         __LINE__);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

PictureKeyboardKey::PictureKeyboardKey(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       uint32_t paramId, const std::string& className)
    : ButtonControlled(name, generator, paramId)
{
    if (IsParamDiscrete(-1))
        throw CException(DiscreteKeyParameterMessage(className), (className + "Key").c_str(), __LINE__);
    ToggleAttribute toggle;
    toggle.triggerOnMouseDown = true;
    SetToggleAttributes(toggle);
}

void CheckKeyFolderCount(size_t found, int32_t lowestFound, int32_t count, int32_t midiFirst,
                         const char* source)
{
    if (static_cast<int32_t>(found) != count)
        throw CException("Nb keys in xml (" + std::to_string(count) +
                             ") is different of nb resources files (" + std::to_string(found) + ")",
                         source, __LINE__);
    if (found != 0 && lowestFound != midiFirst)
        throw CException("Midi Note found in xml (" + std::to_string(midiFirst) + ") is not in the file (" +
                             std::to_string(lowestFound) + ")",
                         source, __LINE__);
}

void WriteKeyboardNote(ButtonControlled& key, const char* keyboardName, float value)
{
    IParameterController& controller = key.GetParameterController(-1);
    BRENVIK_LOG("gui_event", kLogNotice, keyboardName, " key clicked, param:", controller.GetName(),
                " velocity:", value);
    controller.BeginEdit();
    key.SetNotifiedParamsValue(true, value);
    controller.EndEdit();
}

void LogNoteWithoutKey(const char* keyboardName,
                       std::initializer_list<std::pair<const char*, int64_t>> values)
{
    BRENVIK_LOG("midi", kLogError, "Midi Note sent not enabled on ", keyboardName);
    for (const auto& [name, value] : values)
        BRENVIK_LOG("midi", kLogError, "[LOG] ## ", name, " = ", value);
}

bool DragMovesNote(int32_t targetNote, int32_t currentNote, int x, int y, int lastX, int lastY, int margin)
{
    if ((targetNote > currentNote && x > lastX + margin) || (targetNote < currentNote && x < lastX - margin))
        return true;
    const bool targetBlack = IKeyboard::IsBlackNote(targetNote);
    const bool currentBlack = IKeyboard::IsBlackNote(currentNote);
    if (targetBlack && !currentBlack)
        return y < lastY - margin;
    if (!targetBlack && currentBlack)
        return y > lastY + margin;
    return false;
}

void MoveDraggedNote(int64_t current, int64_t origin, int64_t target, int velocity,
                     const std::function<void()>& release, const std::function<void()>& press)
{
    BRENVIK_LOG("gui_event", kLogNotice, "Drag kbd - release note ", current);
    release();
    BRENVIK_LOG("gui_event", kLogNotice, "Drag event from ", origin, " to ", target, "(velo:", velocity, ")");
    press();
}

void RaiseKeyParts(int first, int count, const std::function<juce::Component*(int)>& upper,
                   const std::function<juce::Component*(int)>& lower)
{
    const auto raise = [](juce::Component* part)
    {
        if (part != nullptr)
            part->toFront(false);
    };
    const auto white = [](int note) { return !IKeyboard::IsBlackNote(note); };
    const int f = first;
    const int n = count;
    for (int j = 0; j < n / 2; ++j)
    {
        raise(upper(f + j + 1));
        raise(upper(f + n - 2 - j));
        raise(lower(f + j));
        raise(lower(f + n - 1 - j));
        if (white(f + j) && white(f + j + 1))
            raise(upper(f + j + 1));
        if (white(f + n - 1 - j) && white(f + n - 2 - j))
            raise(upper(f + n - 2 - j));
    }
    if (white(f + n / 2))
        raise(lower(f + n / 2));
}

} // namespace Brenvik::JuceBrenvikLib
