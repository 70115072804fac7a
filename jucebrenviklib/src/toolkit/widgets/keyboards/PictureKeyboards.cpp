/*
 * Reads and checks the XML element of a keyboard whose keys are pictures, and turns mouse presses,
 * drags and releases on those keys into parameter edits. A press goes through NoteOnMouse, a
 * release through NoteOffMouse, and both end in WriteKeyboardNote. They share mPressedNotes, which
 * maps the key where a press began to the note now held for it, so a drag can move the note while
 * later events still arrive under the first key. PartsOf yields up to two components per note; the
 * first one carries the parameter, and both take part in the stacking done by RaiseKeyParts.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/PictureKeyboards.h"

#include <algorithm>
#include <initializer_list>
#include <system_error>
#include <utility>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/IKeyboard.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The MIDI note range.
constexpr int32_t kKeyboardNoteCount = 128;

// Writes a key's note value (velocity / 127, or 0) in one edit gesture.
void WriteKeyboardNote(ButtonControlled& key, const char* keyboardName, float value)
{
    IParameterController& controller = key.GetParameterController(-1);
    BRENVIK_LOG("gui_event", kLogNotice, keyboardName, " key clicked, param:", controller.GetName(),
                " velocity:", value);
    // The value is set between BeginEdit and EndEdit, so a press and its release are two separate
    // gestures.
    controller.BeginEdit();
    key.SetNotifiedParamsValue(true, value);
    controller.EndEdit();
}

// The error lines of a note press or release that found no key: the
// keyboard's name, then each value by name.
void LogNoteWithoutKey(const char* keyboardName,
                       std::initializer_list<std::pair<const char*, int64_t>> values)
{
    BRENVIK_LOG("midi", kLogError, "Midi Note sent not enabled on ", keyboardName);
    for (const auto& [name, value] : values)
        BRENVIK_LOG("midi", kLogError, "[LOG] ## ", name, " = ", value);
}

// Whether a drag at (x, y) over the key of targetNote, coming from the key
// of currentNote last passed at (lastX, lastY), moves the note: sideways
// beyond margin towards the target, or beyond margin up into a black key
// or down into a white one.
bool DragMovesNote(int32_t targetNote, int32_t currentNote, int x, int y, int lastX, int lastY, int margin)
{
    // Sideways movement is tested first and counts whatever the key colours. With a margin of 5
    // and lastX = 100, a higher note needs x of at least 106 and a lower one at most 94.
    if ((targetNote > currentNote && x > lastX + margin) || (targetNote < currentNote && x < lastX - margin))
        return true;
    const bool targetBlack = IKeyboard::IsBlackNote(targetNote);
    const bool currentBlack = IKeyboard::IsBlackNote(currentNote);
    if (targetBlack && !currentBlack)
        return y < lastY - margin;
    if (!targetBlack && currentBlack)
        return y > lastY + margin;
    // Between two keys of the same colour vertical movement says nothing, so the note stays.
    return false;
}

} // namespace

std::string DiscreteKeyParameterMessage(const std::string& className)
{
    return "Do not use a discrete parameter for " + className +
           " keys - it makes the top part of the keys inactive due to a velocity < 0.5";
}

// Collects the settings of one keyboard element and throws on the first bad one, so a caller that
// gets a result has a first note of 0 to 127 and a key count of 1 to 128.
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
    // An absent attribute leaves the element's default; a present one switches transparency on for
    // numbers above 0.
    if (const XmlAttribute* transparency = XMLUtils::GetAttribute("transparency", node, nullptr))
        element.transparency = ParseLeadingInt32(ValueOf(transparency), context + ": transparency") > 0;

    // Checked here rather than by each key, so that a refused parameter
    // fails the element before any key exists.
    DeclarativeUI::IParameterControllerGenerator* generator = shared.mGenerator;
    if (generator == nullptr)
        throw CException(context + ": no parameter controller generator", source, __LINE__);
    // Keys use consecutive parameter ids: a first id of 10 with 3 keys checks 10, 11 and 12. The
    // controllers exist just for this check and are destroyed at the end of each round. An id for
    // which the generator returns null is let through.
    for (int32_t index = 0; index < element.nbKeys; ++index)
    {
        const std::unique_ptr<IParameterController> controller = generator->CreateParameterController(
            static_cast<uint32_t>(element.firstParamId + index), nullptr, nullptr);
        if (controller != nullptr && controller->IsDiscrete())
            throw CException(DiscreteKeyParameterMessage(className), (className + "Key").c_str(), __LINE__);
    }
    return element;
}

// Returns the folder's entries sorted by file name, because a directory iterator gives no
// guaranteed order. The order is lexicographic, so "10.png" comes before "2.png".
std::vector<std::filesystem::directory_entry> ListKeyboardFolder(const std::string& folder,
                                                                 const char* source)
{
    std::vector<std::filesystem::directory_entry> entries;
    std::error_code error;
    std::filesystem::directory_iterator iterator(folder, error);
    // The error_code overloads report failures without throwing. A failed open or increment ends
    // the loop, and the check after it tells this from a normal end, so no partial list is
    // returned.
    for (; !error && iterator != std::filesystem::directory_iterator(); iterator.increment(error))
        entries.push_back(*iterator);
    if (error)
        throw CException("Cannot list the key pictures of " + folder + ": " + error.message(), source,
                         __LINE__);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

PictureKeyboardKey::PictureKeyboardKey(const std::string& name, int32_t note,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       uint32_t paramId, const std::string& className)
    : ButtonControlled(name, generator, paramId), mNote(note)
{
    // Tested again for the key's own controller, which exists once the base class is constructed;
    // this also covers keys created without ReadPictureKeyboardElement.
    if (IsParamDiscrete(-1))
        throw CException(DiscreteKeyParameterMessage(className), (className + "Key").c_str(), __LINE__);
    ToggleAttribute toggle;
    // The key reacts to the press itself and not to the release, as a note has to start when the
    // key goes down.
    toggle.triggerOnMouseDown = true;
    SetToggleAttributes(toggle);
}

// Compares the pictures found with the element's settings. The count is checked first; lowestFound
// is looked at just when there is at least one picture, as it means nothing for an empty folder.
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

// The class name is kept as a plain pointer, so the string passed in must outlive the keyboard; a
// literal does.
PictureKeyboard::PictureKeyboard(const std::string& name, const char* className)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mClassName(className)
{
}

// Returns the component as a key of this keyboard, or null. A null component fails the cast and
// gives null too. The comparison with PartsOf refuses a key that carries a valid note but belongs
// to another keyboard.
PictureKeyboardKey* PictureKeyboard::KeyOf(juce::Component* component)
{
    auto* key = dynamic_cast<PictureKeyboardKey*>(component);
    if (key == nullptr)
        return nullptr;
    const std::array<PictureKeyboardKey*, 2> parts = PartsOf(key->GetNote());
    return parts[0] == key || parts[1] == key ? key : nullptr;
}

int PictureKeyboard::PressVelocity(PictureKeyboardKey& key, int y)
{
    return ComputeVelocity(IsBlackNote(key.GetNote()), false, y, key.getHeight());
}

int PictureKeyboard::DragVelocity(const PictureKeyboardKey& key, int y)
{
    return ComputeVelocity(IsBlackNote(key.GetNote()), false, y, key.getHeight());
}

void PictureKeyboard::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                              const juce::MouseEvent& e)
{
    PictureKeyboardKey* key = KeyOf(component);
    if (key == nullptr)
        return;
    const int32_t note = key->GetNote();
    const juce::Point<int> position = e.getPosition();
    // At the start of a press the note is its own parent key; a drag later changes the held note
    // but not the parent.
    NoteOnMouse(note, PressVelocity(*key, position.y), note);
    // NoteOnMouse makes no entry when the note has no key, so there may be nothing to store the
    // position in.
    const auto pressed = mPressedNotes.find(note);
    if (pressed == mPressedNotes.end())
        return;
    // Stored relative to the keys' parent and not to the key, so that a drag can compare positions
    // across keys.
    pressed->second.lastX = key->getX() + position.x;
    pressed->second.lastY = key->getY() + position.y;
}

void PictureKeyboard::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                              const juce::MouseEvent&)
{
    const PictureKeyboardKey* key = KeyOf(component);
    if (key == nullptr)
        return;
    // The release must come before the erase, because NoteOffMouse finds the note to stop in this
    // entry. After a drag from 60 to 62 the component is still key 60, and the entry says that 62
    // has to be stopped.
    NoteOffMouse(key->GetNote());
    mPressedNotes.erase(key->GetNote());
}

void PictureKeyboard::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent& e)
{
    const PictureKeyboardKey* origin = KeyOf(component);
    if (origin == nullptr)
        return;
    const int32_t originNote = origin->GetNote();
    // The event is relative to the key where the press began, even when the pointer has left it,
    // so that key's position is added before looking up what lies under the pointer.
    const juce::Point<int> point = origin->getPosition() + e.getPosition();
    const PictureKeyboardKey* target = KeyOf(getComponentAt(KeysToWidget(point)));
    const auto pressed = mPressedNotes.find(originNote);
    // Off the keys nothing changes: the held note goes on until the pointer reaches another key or
    // the button is released.
    if (target == nullptr || pressed == mPressedNotes.end())
        return;
    PressedNote& press = pressed->second;
    const int32_t targetNote = target->GetNote();
    const int32_t current = press.note;
    if (targetNote == current)
        return;
    const int y = point.y - target->getY();
    // With a margin the pointer has to travel clearly towards the new key, which stops the note
    // from flickering at a boundary. Without one, entering another key is enough.
    if (const std::optional<int> margin = DragMargin())
    {
        if (!DragMovesNote(targetNote, current, point.x, y, press.lastX, press.lastY, *margin))
            return;
        // Updated just when the note moves, so several small steps add up until they pass the
        // margin.
        press.lastX = point.x;
        press.lastY = point.y;
    }
    const int velocity = DragVelocity(*target, y);
    BRENVIK_LOG("gui_event", kLogNotice, "Drag kbd - release note ", current);
    // The old note must be released first: NoteOnMouse overwrites the entry of originNote, and
    // after that the old note could no longer be found.
    NoteOffMouse(originNote);
    BRENVIK_LOG("gui_event", kLogNotice, "Drag event from ", originNote, " to ", targetNote,
                "(velo:", velocity, ")");
    NoteOnMouse(targetNote, velocity, originNote);
}

void PictureKeyboard::NoteOnMouse(int32_t inKeyNum, int velocity, int32_t inParentKey)
{
    PictureKeyboardKey* key = PartsOf(inKeyNum)[0];
    // Checked before the map is touched, since operator[] would create an entry for a note that
    // never started.
    if (key == nullptr)
    {
        LogNoteWithoutKey(mClassName, {{"inKeyNum", inKeyNum}, {"inParentKey", inParentKey}});
        return;
    }
    mPressedNotes[inParentKey].note = inKeyNum;
    // Scales 0 to 127 to the range 0 to 1: a velocity of 127 gives 1 and 64 gives about 0.504.
    WriteKeyboardNote(*key, mClassName, static_cast<float>(velocity) * (1.0f / 127.0f));
}

// Writes 0 to the note held for inParentKey. The map entry stays, because a drag reuses it
// straight away; the mouse-up handler erases it.
void PictureKeyboard::NoteOffMouse(int32_t inParentKey)
{
    const auto pressed = mPressedNotes.find(inParentKey);
    const int32_t note = pressed != mPressedNotes.end() ? pressed->second.note : -1;
    PictureKeyboardKey* key = pressed != mPressedNotes.end() ? PartsOf(note)[0] : nullptr;
    if (key == nullptr)
    {
        if (NoteOffLogsTheNote())
            LogNoteWithoutKey(mClassName, {{"key", static_cast<uint32_t>(note)}});
        else
            LogNoteWithoutKey(mClassName, {{"inParentKey", inParentKey}});
        return;
    }
    WriteKeyboardNote(*key, mClassName, 0.0f);
}

void PictureKeyboard::PostInitFromXML(const XmlNode* /*node*/, const XmlNode* /*style*/,
                                      DeclarativeUI::SShared& shared)
{
    mMidiAssignmentManager = shared.mMidiAssignmentManager;
}

// Restacks the keys from both ends towards the middle. Each toFront puts a part above those raised
// before it, so parts nearer the middle end up on top and the order of the calls is the result.
// With first = 60 and count = 5, round 0 raises the uppers of 61 and 63, then the lowers of 60 and
// 64; round 1 handles 62, 61 and 63, and the lower part of 62 comes last.
void PictureKeyboard::RaiseKeyParts(int32_t first, int count)
{
    const auto upper = [this](int32_t note) { return PartsOf(note)[0]; };
    const auto lower = [this](int32_t note) { return PartsOf(note)[1]; };
    const auto raise = [](juce::Component* part)
    {
        // A note may lack one of its parts, which is skipped. Passing false leaves the keyboard
        // focus where it is.
        if (part != nullptr)
            part->toFront(false);
    };
    const auto white = [](int note) { return !IKeyboard::IsBlackNote(note); };
    const int32_t f = first;
    const int n = count;
    for (int j = 0; j < n / 2; ++j)
    {
        raise(upper(f + j + 1));
        raise(upper(f + n - 2 - j));
        raise(lower(f + j));
        raise(lower(f + n - 1 - j));
        // Between two white neighbours, such as 64 and 65, the inner key's upper part is raised
        // again, as the outer key's lower part has just been put above it.
        if (white(f + j) && white(f + j + 1))
            raise(upper(f + j + 1));
        if (white(f + n - 1 - j) && white(f + n - 2 - j))
            raise(upper(f + n - 2 - j));
    }
    // The middle key has no partner on the other side. With a count of 1 the loop does not run and
    // this is the sole step.
    if (white(f + n / 2))
        raise(lower(f + n / 2));
}

} // namespace Brenvik::JuceBrenvikLib
