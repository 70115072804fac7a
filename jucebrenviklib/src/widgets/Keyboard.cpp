/*
 * Builds a picture keyboard from an XML element and a folder of key pictures, and turns mouse
 * presses and drags on it into writes of one parameter per note. CreateFromXML reads the element
 * and calls ReadKeyFolder, which fills the records in mKeys; BuildKeys later makes the key
 * components from these records, so it has to run second. Mouse events come in through the
 * listener methods and end in NoteOnMouse and NoteOffMouse. Between them, mPressedNotes ties the
 * key where a press began to the note now sounding. Key geometry is computed in
 * UpdateChildrenBounds and applied by UpdateKeyBounds whenever a key changes state.
 */
#include "jucebrenviklib/src/widgets/Keyboard.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <system_error>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/Utils/XMLConstants.h"
#include "jucebrenviklib/src/graphics/BrenvikImageManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kKeyboardSource = "jucebrenviklib/src/widgets/Keyboard";
constexpr const char* kKeyboardBadName =
    "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND";
// Semitones back to the previous white note, by note mod 12; 0 for black
// notes.
constexpr int kKeyboardPreviousWhite[12] = {1, 0, 2, 0, 2, 1, 0, 2, 0, 2, 0, 2};
// The MIDI note range.
constexpr int32_t kKeyboardNoteCount = 128;

} // namespace

// Shared by the two places that refuse a discrete parameter: the element check and the key's own
// constructor.
std::string DiscreteKeyParameterMessage(const std::string& className)
{
    return "Do not use a discrete parameter for " + className +
           " keys - it makes the top part of the keys inactive due to a velocity < 0.5";
}

// Reads the attributes that describe the keys and checks them before any component exists. The
// caller passes its class name and source label, so the errors name the widget being read.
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
    // Only constants are replaced here; a "__SIZE__" placeholder is dealt with later, in
    // CreateFromXML.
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
    // A missing attribute leaves the default of the element; when present, only a number above 0
    // turns transparency on.
    if (const XmlAttribute* transparency = XMLUtils::GetAttribute("transparency", node, nullptr))
        element.transparency = ParseLeadingInt32(ValueOf(transparency), context + ": transparency") > 0;

    // Checked here rather than by each key, so that a refused parameter
    // fails the element before any key exists.
    DeclarativeUI::IParameterControllerGenerator* generator = shared.mGenerator;
    if (generator == nullptr)
        throw CException(context + ": no parameter controller generator", source, __LINE__);
    // Covers the same ids BuildKeys will use: with a first id of 40 and 3 keys, parameters 40, 41
    // and 42 are probed.
    for (int32_t index = 0; index < element.nbKeys; ++index)
    {
        // This controller exists only for the test and is destroyed at the end of each turn. A
        // null one is let through.
        const std::unique_ptr<IParameterController> controller =
            generator->CreateParameterController(static_cast<uint32_t>(element.firstParamId + index), nullptr, nullptr);
        if (controller != nullptr && controller->IsDiscrete())
            throw CException(DiscreteKeyParameterMessage(className), (className + "Key").c_str(), __LINE__);
    }
    return element;
}

// Returns the folder's entries sorted by file name, subfolders included. The error_code overloads
// keep filesystem errors out of the loop, so that they can be rethrown as a CException naming the
// folder.
std::vector<std::filesystem::directory_entry> ListKeyboardFolder(const std::string& folder,
                                                                 const char* source)
{
    std::vector<std::filesystem::directory_entry> entries;
    std::error_code error;
    std::filesystem::directory_iterator iterator(folder, error);
    for (; !error && iterator != std::filesystem::directory_iterator(); iterator.increment(error))
        entries.push_back(*iterator);
    // Catches both a folder that can't be opened and a failure midway, so a partly read list is
    // never returned.
    if (error)
        throw CException("Cannot list the key pictures of " + folder + ": " + error.message(), source,
                         __LINE__);
    // Directory order is unspecified. Sorting makes the result repeatable when two files describe
    // the same picture of a key, since ReadKeyFolder lets the later one win.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

KeyboardKey::KeyboardKey(const std::string& name, uint32_t note,
                         DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : ButtonControlled(name, generator, paramId), mNote(note)
{
    // Repeats the test of ReadPictureKeyboardElement for keys that are constructed without going
    // through the element.
    if (IsParamDiscrete(-1))
        throw CException(DiscreteKeyParameterMessage("Keyboard"), "KeyboardKey", __LINE__);
    ToggleAttribute toggle;
    toggle.triggerOnMouseDown = true;
    SetToggleAttributes(toggle);
    SetPositionMode(DeclarativeUI::kPositionScaled);
}

// Hovering reuses the plain pictures, so a key looks the same under the mouse. The "img-on" and
// "img-off" entries set here are also the ones whose sizes give the key its geometry.
void KeyboardKey::SetKeyImages(const std::string& released, const std::string& pressed)
{
    SetImagePath("img-on", pressed, false);
    SetImagePath("img-hover-on", pressed, false);
    SetImagePath("img-off", released, false);
    SetImagePath("img-hover-off", released, false);
}

// Only copies the settings; there are no keys yet. ReadKeyFolder and then BuildKeys must follow
// before the widget can show or play a note.
Keyboard::Keyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const Settings& settings)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mGenerator(generator),
      mFirstParamId(settings.firstParamId), mMidiFirst(settings.midiFirst), mNbKeys(settings.nbKeys),
      mTransparency(settings.transparency), mAdjustSpacing(settings.adjustSpacing),
      mMinimalSpacing(settings.minimalSpacing), mKeyPosScale(settings.keyPosScale),
      mDragMargin(settings.dragMargin)
{
}

Keyboard::~Keyboard()
{
    // The keys go with the component base, after this listener.
    for (auto& [note, info] : mKeys)
    {
        // Both pointers are null until BuildKeys has run, and the bottom one stays null for a key
        // made of one picture.
        if (info.topKey != nullptr)
            info.topKey->RemoveListener(this);
        if (info.bottomKey != nullptr)
            info.bottomKey->RemoveListener(this);
    }
}

// The caller gets a raw pointer and owns the keyboard. Only "drag-margin" and "only-200p-images"
// are also looked up in the predefined style; the other attributes must stand on the element
// itself.
Keyboard* Keyboard::CreateFromXML(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const PictureKeyboardElement element =
        ReadPictureKeyboardElement(node, name, shared, "Keyboard", kKeyboardSource);
    const std::string context = "Keyboard " + name;
    Settings settings;
    settings.firstParamId = element.firstParamId;
    settings.midiFirst = element.midiFirst;
    settings.nbKeys = element.nbKeys;
    settings.keyPosScale = element.keyPosScale;
    settings.transparency = element.transparency;
    if (const XmlAttribute* adjust = XMLUtils::GetAttribute("adjust-spacing", node, nullptr))
        settings.adjustSpacing = ParseLeadingInt32(ValueOf(adjust), context + ": adjust-spacing") > 0;
    settings.minimalSpacing = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "minimal-spacing", node, nullptr, 0, shared.mNumericConstants, std::numeric_limits<int32_t>::max());
    // The value is cut to a whole number and clamped before the cast, because converting a double
    // that doesn't fit an int32_t is undefined. So 12.9 gives 12 and 5e9 gives 1000000.
    if (const XmlAttribute* margin = XMLUtils::GetAttribute("drag-margin", node, style))
        settings.dragMargin = static_cast<int32_t>(
            std::clamp(std::trunc(XMLUtils::EvaluateWithConstants(shared, ValueOf(margin))), -1.0e6, 1.0e6));
    bool only200p = true;
    if (const XmlAttribute* only = XMLUtils::GetAttribute("only-200p-images", node, style))
        only200p = XMLUtils::StringToBoolWithConstants(ValueOf(only), "only-200p-images", "keyboard",
                                                       shared.mNumericConstants);

    // Held by a unique_ptr until the end, so that an exception from the folder search or from
    // ReadKeyFolder frees the keyboard.
    auto keyboard = std::make_unique<Keyboard>(name, shared.mGenerator, settings);

    BrenvikImageManager& images = *BrenvikImageManager::GetInstance();
    const std::string relative = ReplaceAll(element.imagePath, "__SIZE__", images.GetSize());
    std::string found;
    if (!Resources::GetInstance()->FindFile(relative, found, true))
        throw CException(context + ": key picture folder not found: " + relative, kKeyboardSource, __LINE__);
    // The pictures follow a later change of size folder when their paths
    // keep the placeholder.
    std::string stored = found;
    // Puts the placeholder back by swapping the tail of the found path, which is taken to end with
    // the relative path. With size "big", "/res/kbd/big/keys" becomes "/res/kbd/__SIZE__/keys". By
    // default only200p is true and the found path is stored as it is.
    if (!only200p && found.size() >= relative.size())
        stored = found.substr(0, found.size() - relative.size()) + element.imagePath;
    keyboard->ReadKeyFolder(found, stored);
    return keyboard.release();
}

// Lists the pictures in folder but stores their paths under storedFolder, which may still hold the
// size placeholder. Run it before BuildKeys: clearing the records also drops the key pointers
// through which the destructor removes its listener.
void Keyboard::ReadKeyFolder(const std::string& folder, const std::string& storedFolder)
{
    mKeys.clear();
    mSplitKeys = false;
    const int64_t end = static_cast<int64_t>(mMidiFirst) + mNbKeys;
    for (const std::filesystem::directory_entry& entry : ListKeyboardFolder(folder, kKeyboardSource))
    {
        std::error_code error;
        if (entry.is_directory(error))
            continue;
        const std::string path = entry.path().string();
        std::vector<std::string> parts;
        SplitString(entry.path().stem().string(), parts, "_");
        // "key_up_60_bounds_120_150" splits into six parts, and a "_top" or "_bottom" ending makes
        // seven. Names with fewer than five parts are passed over as unrelated files; longer ones
        // must follow the pattern or the whole load fails.
        if (parts.size() < 5)
            continue;
        const std::string badName = std::string(kKeyboardBadName) + " " + path;
        if (parts[0] != "key" || parts[3] != "bounds")
            throw CException(badName, kKeyboardSource, __LINE__);
        const int32_t note = ParseLeadingInt32(parts[2], badName);
        // Pictures outside the element's range are skipped before a record is made, so one folder
        // can serve keyboards of different ranges.
        if (note < mMidiFirst || note >= end)
            continue;
        const bool down = parts[1] == "down";
        if (!down && parts[1] != "up")
            throw CException(badName, kKeyboardSource, __LINE__);
        const int32_t x = ParseLeadingInt32(parts[4], badName);
        // The first picture of a note creates its record and later ones add to it, so the up,
        // down, top and bottom files of a note end up together.
        KeyInfo& info = mKeys[static_cast<uint32_t>(note)];
        const std::string stored = storedFolder + "/" + entry.path().filename().string();
        bool bottom = false;
        if (parts.size() == 7)
        {
            if (parts[6] != "top" && parts[6] != "bottom")
                throw CException(std::string(kKeyboardBadName) + "_top " + path, kKeyboardSource, __LINE__);
            bottom = parts[6] == "bottom";
            // Only a released picture with an ending turns split mode on; a pressed one alone
            // doesn't.
            if (!down)
                mSplitKeys = true;
        }
        // Truncates toward zero: x 125 with a scale of 0.5 gives 62.
        const auto scaledX = static_cast<int32_t>(mKeyPosScale * static_cast<float>(x));
        // A name without an ending fills the top image, so keys made of one picture use only the
        // top fields.
        if (down)
        {
            (bottom ? info.downBottomImage : info.downTopImage) = stored;
            info.downX = scaledX;
        }
        else
        {
            (bottom ? info.upBottomImage : info.upTopImage) = stored;
            info.upX = scaledX;
        }
    }
    // Counts distinct notes, not files. As notes out of range were skipped, a matching count means
    // that the notes run without a gap from mMidiFirst. BuildKeys relies on this when it numbers
    // the parameters.
    if (static_cast<int32_t>(mKeys.size()) != mNbKeys)
        throw CException("Nb keys in xml (" + std::to_string(mNbKeys) +
                             ") is different of nb resources files (" + std::to_string(mKeys.size()) + ")",
                         kKeyboardSource, __LINE__);
    if (!mKeys.empty() && static_cast<int32_t>(mKeys.begin()->first) != mMidiFirst)
        throw CException("Midi Note found in xml (" + std::to_string(mMidiFirst) + ") is not in the file (" +
                             std::to_string(mKeys.begin()->first) + ")",
                         kKeyboardSource, __LINE__);
}

void Keyboard::InitAsynchronouslyAtTheEnd()
{
    BuildKeys();
}

// Makes the key components from the records and stacks them. It needs records filled by
// ReadKeyFolder, the lowest note included. It can run again: old keys are dropped first, and the x
// shift is then zero because the stored positions already start at 0.
void Keyboard::BuildKeys()
{
    // The pointers are cleared first because the recorded children own the keys, and clearing
    // those would leave the pointers dangling.
    for (auto& [note, info] : mKeys)
        info.topKey = info.bottomKey = nullptr;
    ClearRecordedChildren();
    mPressedNotes.clear();

    // Every key is made before any is recorded: a refused parameter leaves
    // no half-built keyboard.
    struct MadeKeys
    {
        std::unique_ptr<KeyboardKey> top;
        std::unique_ptr<KeyboardKey> bottom;
    };
    std::vector<MadeKeys> made;
    made.reserve(mKeys.size());
    const std::string name = getName().toStdString();
    uint32_t ordinal = 0;
    for (auto& [note, info] : mKeys)
    {
        // The map is ordered by note, so the ordinal is the distance from the lowest note: first
        // id 40 and lowest note 60 give note 62 parameter 42.
        const auto paramId = static_cast<uint32_t>(mFirstParamId) + ordinal++;
        const std::string keyName = name + "_" + std::to_string(note);
        MadeKeys& keys = made.emplace_back();
        keys.top = std::make_unique<KeyboardKey>(keyName, note, mGenerator, paramId);
        keys.top->SetKeyImages(info.upTopImage, info.downTopImage);
        // Both halves get the same note and parameter. A key without a pressed bottom picture, as
        // a black key may be, gets only its top half.
        if (mSplitKeys && !info.downBottomImage.empty())
        {
            keys.bottom = std::make_unique<KeyboardKey>(keyName + "_Bottom", note, mGenerator, paramId);
            keys.bottom->SetKeyImages(info.upBottomImage, info.downBottomImage);
        }
    }

    // The leftmost x of the lowest key becomes the origin. With downX 118 and upX 120 the offset
    // is 118, and the key's positions become 0 and 2.
    const KeyInfo& lowest = mKeys[static_cast<uint32_t>(mMidiFirst)];
    mXOffset = std::min(lowest.downX, lowest.upX);

    const size_t count = mKeys.size();
    size_t index = 0;
    for (auto& [note, info] : mKeys)
    {
        ShiftKeyX(note);
        // In JUCE a z-order of -1 adds a child in front and 0 adds it at the back. With
        // transparency and four keys, the stack from the back is 3, 2, 0, 1, so overlaps mirror
        // around the middle. Without it, each key goes behind the one before.
        const bool front = mTransparency && index < count / 2;
        MadeKeys& keys = made[index++];
        info.topKey = keys.top.get();
        info.bottomKey = keys.bottom.get();
        for (std::unique_ptr<KeyboardKey>* owned : {&keys.top, &keys.bottom})
        {
            KeyboardKey* key = owned->get();
            if (key == nullptr)
                continue;
            key->AddListener(this);
            key->setVisible(true);
            addChildComponent(key, front ? -1 : 0);
            int width = 0;
            int height = 0;
            // The key starts at the size of its released picture. If that size stays 0,
            // UpdateChildrenBounds skips the key.
            key->GetImageSize("img-off", width, height);
            key->setBounds(info.upX, 0, width, height);
            // Ownership passes to the recorded children here; the pointers kept in the record stay
            // valid until those are cleared.
            RegisterChild(owned->release());
        }
    }

    // Restacks split keys from both ends toward the middle. In each step the neighbour's top goes
    // up before the key's own bottom, so the bottom ends in front of the neighbour's top, and keys
    // nearer the middle lie in front of outer ones.
    if (mSplitKeys)
    {
        const int f = mMidiFirst;
        const int n = static_cast<int>(count);
        const auto white = [](int note) { return !IsBlackNote(note); };
        for (int j = 0; j < n / 2; ++j)
        {
            RaiseKey(TopKeyOf(f + j + 1));
            RaiseKey(TopKeyOf(f + n - 2 - j));
            RaiseKey(BottomKeyOf(f + j));
            RaiseKey(BottomKeyOf(f + n - 1 - j));
            // Two white notes in a row, such as 64 and 65, have no black key between them. The
            // neighbour's top is raised again so that it isn't left behind the bottom just raised.
            if (white(f + j) && white(f + j + 1))
                RaiseKey(TopKeyOf(f + j + 1));
            if (white(f + n - 1 - j) && white(f + n - 2 - j))
                RaiseKey(TopKeyOf(f + n - 2 - j));
        }
        if (white(f + n / 2))
            RaiseKey(BottomKeyOf(f + n / 2));
    }

    // Notes already held elsewhere show at once.
    for (auto& [note, info] : mKeys)
        for (KeyboardKey* key : {info.topKey, info.bottomKey})
            if (key != nullptr)
                key->ParamChanged(key->GetParameterController(-1).GetInterfaceParamId());
    // Comes last because it picks each key's geometry from the toggle state, which the loop above
    // may have changed.
    UpdateChildrenBounds();
}

// Gives null for a note outside the keyboard, which RaiseKey ignores, so the stacking code needs
// no checks of its own.
KeyboardKey* Keyboard::TopKeyOf(int note)
{
    const auto found = mKeys.find(static_cast<uint32_t>(note));
    return found != mKeys.end() ? found->second.topKey : nullptr;
}

KeyboardKey* Keyboard::BottomKeyOf(int note)
{
    const auto found = mKeys.find(static_cast<uint32_t>(note));
    return found != mKeys.end() ? found->second.bottomKey : nullptr;
}

void Keyboard::RaiseKey(KeyboardKey* key)
{
    // No focus: the keys take no keystrokes, and building a view must not
    // move the keyboard focus.
    if (key != nullptr)
        key->toFront(false);
}

// Moves both positions by the same amount, which keeps any difference between the pressed and the
// released x.
void Keyboard::ShiftKeyX(uint32_t note)
{
    KeyInfo& info = mKeys[note];
    info.downX -= mXOffset;
    info.upX -= mXOffset;
}

// Works out the pressed and released rectangle of each key from its pictures, then optionally
// evens out the spaces between white keys. Only the top key is measured; UpdateKeyBounds gives a
// bottom half the same rectangle.
void Keyboard::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    const float height = static_cast<float>(getHeight());
    // Each picture is scaled to the keyboard's height.
    const auto scaled = [height](int size, int imageHeight, int& width, int& scaledHeight)
    {
        // Avoids dividing by zero for a missing picture. Otherwise the aspect ratio is kept: a 40
        // by 200 picture on a keyboard 100 high becomes 20 by 100.
        if (imageHeight <= 0)
        {
            width = scaledHeight = 0;
            return;
        }
        const float factor = height / static_cast<float>(imageHeight);
        width = static_cast<int>(static_cast<double>(size) * static_cast<double>(factor));
        scaledHeight = static_cast<int>(static_cast<double>(imageHeight) * static_cast<double>(factor));
    };
    for (auto& [note, info] : mKeys)
    {
        KeyboardKey* key = info.topKey;
        if (key == nullptr || key->getWidth() <= 0)
            continue;
        // Taken after the base class has updated its children, and used for both states; only the
        // widths and heights can differ between them.
        info.onX = info.offX = key->getX();
        int width = 0;
        int imageHeight = 0;
        // The size is reset on failure so that no earlier or partial value reaches the scaling.
        if (!key->GetImageSize("img-on", width, imageHeight))
            width = imageHeight = 0;
        scaled(width, imageHeight, info.onWidth, info.onHeight);
        if (!key->GetImageSize("img-off", width, imageHeight))
            width = imageHeight = 0;
        scaled(width, imageHeight, info.offWidth, info.offHeight);
        UpdateKeyBounds(note, key->GetToggleState());
    }
    if (!mAdjustSpacing)
        return;

    // The space between a white key and the white key before it, stored under the earlier note
    // because that is the key whose width will change.
    struct Gap
    {
        uint32_t previous;
        int32_t gap;
    };
    std::vector<Gap> gaps;
    int32_t target = 1000;
    for (auto& [note, info] : mKeys)
    {
        // Note 65 gives 65 % 12 = 5 and a step of 1, so it is measured from 64. Note 62 gives a
        // step of 2 and is measured from 60, passing over the black 61.
        const int step = kKeyboardPreviousWhite[note % 12];
        if (step == 0 || info.topKey == nullptr || info.topKey->getWidth() <= 0 ||
            note < static_cast<uint32_t>(step))
            continue;
        const auto previous = mKeys.find(note - static_cast<uint32_t>(step));
        if (previous == mKeys.end())
            continue;
        // With keys at 20 and 42 and a width of 20, the gap is 2. Overlapping keys give a negative
        // gap.
        const int32_t gap = info.onX - previous->second.onX - previous->second.onWidth;
        gaps.push_back({previous->first, gap});
        target = std::min(target, gap);
    }
    // The smallest gap sets the target unless the minimal spacing is larger. Gaps of 2, 3 and 2
    // with a minimum of 0 give 2, so one key grows by 1; a minimum of 4 shrinks the keys by 2, 1
    // and 2 instead.
    target = std::max(target, mMinimalSpacing);
    for (const Gap& gap : gaps)
    {
        if (gap.gap == target)
            continue;
        // Only the widths change and the x positions stay, so correcting one gap doesn't disturb
        // the others measured before.
        KeyInfo& previous = mKeys[gap.previous];
        previous.onWidth += gap.gap - target;
        previous.offWidth += gap.gap - target;
        const KeyboardKey* key = previous.topKey;
        UpdateKeyBounds(gap.previous, key != nullptr && key->GetToggleState());
    }
}

// Both halves of a split key share one rectangle, placed at y 0. Unknown notes are ignored.
void Keyboard::UpdateKeyBounds(uint32_t note, bool on)
{
    const auto found = mKeys.find(note);
    if (found == mKeys.end())
        return;
    const KeyInfo& info = found->second;
    const juce::Rectangle<int> bounds =
        on ? juce::Rectangle<int>(info.onX, 0, info.onWidth, info.onHeight)
           : juce::Rectangle<int>(info.offX, 0, info.offWidth, info.offHeight);
    if (info.topKey != nullptr)
        info.topKey->setBounds(bounds);
    if (mSplitKeys && info.bottomKey != nullptr)
        info.bottomKey->setBounds(bounds);
}

// Compares the pointer as well as the note, so a key of another keyboard with the same note isn't
// accepted. The listener methods rely on a non-null result before they static_cast the component.
Keyboard::KeyInfo* Keyboard::FindKeyOf(DeclarativeUI::SmartComponent* component)
{
    const auto* key = dynamic_cast<KeyboardKey*>(component);
    if (key == nullptr)
        return nullptr;
    const auto found = mKeys.find(key->GetNote());
    if (found == mKeys.end() || (found->second.topKey != key && found->second.bottomKey != key))
        return nullptr;
    return &found->second;
}

// A click at y 30 on a black key 100 high is rated as depth 60, like a click at y 60 on a white
// key of that height.
int Keyboard::ComputeVelocity(bool blackKey, bool secondFlag, const int& position, const int& extent)
{
    const float depth =
        blackKey && !secondFlag ? 2.0f * static_cast<float>(position) : static_cast<float>(position);
    return VelocityFromPosition(depth, static_cast<float>(extent));
}

// Starts a press in which the clicked key is both the sounding note and the parent under which the
// press is filed.
void Keyboard::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e)
{
    if (FindKeyOf(component) == nullptr)
        return;
    const auto* key = static_cast<KeyboardKey*>(component);
    const uint32_t note = key->GetNote();
    const int y = e.getPosition().y;
    const int height = key->getHeight();
    NoteOnMouse(note, ComputeVelocity(IsBlackNote(static_cast<int>(note)), false, y, height), note);
    if (mSplitKeys)
    {
        const auto pressed = mPressedNotes.find(note);
        if (pressed != mPressedNotes.end())
        {
            // Kept in the keyboard's coordinates, as the mouse may later be over another key. Only
            // split keyboards use this position, to measure drags.
            pressed->second.lastX = key->getX() + e.getPosition().x;
            pressed->second.lastY = key->getY() + y;
        }
    }
}

// The component is the key where the press began, even after a drag, so its note finds the press
// entry and NoteOffMouse releases whichever note sounds by then.
void Keyboard::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    if (FindKeyOf(component) == nullptr)
        return;
    const uint32_t note = static_cast<KeyboardKey*>(component)->GetNote();
    NoteOffMouse(note);
    if (mSplitKeys)
        mPressedNotes.erase(note);
}

// Moves a held press to the key now under the mouse. JUCE keeps sending drag events to the
// component that was pressed, so the target has to be looked up by position. Outside the keys
// nothing changes and the note goes on sounding.
void Keyboard::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e)
{
    if (FindKeyOf(component) == nullptr)
        return;
    const auto* origin = static_cast<KeyboardKey*>(component);
    const uint32_t originNote = origin->GetNote();
    const juce::Point<int> point = origin->getPosition() + e.getPosition();
    auto* target = dynamic_cast<KeyboardKey*>(getComponentAt(point));
    const auto pressed = mPressedNotes.find(originNote);
    if (target == nullptr || FindKeyOf(target) == nullptr || pressed == mPressedNotes.end())
        return;
    const uint32_t targetNote = target->GetNote();
    const uint32_t current = pressed->second.note;
    if (targetNote == current)
        return;
    if (mSplitKeys)
    {
        // The margin follows the view's scale and is rounded up: 10 at scale 1.25 becomes 13.
        const int margin = static_cast<int>(std::ceil(GetScale() * static_cast<float>(mDragMargin)));
        PressedNote& press = pressed->second;
        const int x = point.x;
        const int y = point.y - target->getY();
        const bool targetBlack = IsBlackNote(static_cast<int>(targetNote));
        const bool currentBlack = IsBlackNote(static_cast<int>(current));
        // Sideways, the mouse must pass the margin in the direction of the new note. From lastX 50
        // with a margin of 10, a higher note starts at x 61 but not at 60, which stops flicker
        // along the edges of keys.
        bool change = (targetNote > current && x > press.lastX + margin) ||
                      (targetNote < current && x < press.lastX - margin);
        // Moving up onto a black key or down onto a white one counts as well, so a change of
        // colour doesn't need sideways travel.
        if (!change && targetBlack && !currentBlack)
            change = y < press.lastY - margin;
        else if (!change && !targetBlack && currentBlack)
            change = y > press.lastY + margin;
        if (!change)
            return;
        // Updated only when the note changes, so slow movement adds up until it passes the margin.
        press.lastX = x;
        press.lastY = point.y;
    }
    BRENVIK_LOG("gui_event", kLogNotice, "Drag kbd - release note ", current);
    // The old note goes off first, since NoteOffMouse finds it through the press entry that
    // NoteOnMouse then rewrites. When keys aren't split this call erases the entry, so neither it
    // nor its iterator may be used afterwards.
    NoteOffMouse(originNote);
    const int velocity =
        VelocityFromPosition(static_cast<float>(e.getPosition().y), static_cast<float>(target->getHeight()));
    BRENVIK_LOG("gui_event", kLogNotice, "Drag event from ", originNote, " to ", targetNote,
                "(velo:", velocity, ")");
    // The parent stays the key where the press began, so the mouse-up from that key can still find
    // the new note.
    NoteOnMouse(targetNote, velocity, originNote);
}

// Pressed and released pictures may differ in size, so the key takes the rectangle of its new
// state.
void Keyboard::onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component)
{
    if (FindKeyOf(component) == nullptr)
        return;
    const auto* key = static_cast<KeyboardKey*>(component);
    UpdateKeyBounds(key->GetNote(), key->GetToggleState());
}

// BeginEdit and EndEdit enclose the write so that it is reported as one complete edit, for a
// release as well as for a press.
void WriteKeyboardNote(ButtonControlled& key, const char* keyboardName, float value)
{
    IParameterController& controller = key.GetParameterController(-1);
    BRENVIK_LOG("gui_event", kLogNotice, keyboardName, " key clicked, param:", controller.GetName(),
                " velocity:", value);
    controller.BeginEdit();
    key.SetNotifiedParamsValue(true, value);
    controller.EndEdit();
}

// Writes through the top key alone, as a bottom half has the same parameter. The top key must
// exist; both callers check this.
void Keyboard::WriteNoteValue(KeyInfo& info, float value)
{
    WriteKeyboardNote(*info.topKey, "Keyboard", value);
}

// Starts inKeyNum and files it under inParentKey, the key that holds the mouse; the two differ
// after a drag. A note without a key is logged and leaves no press entry.
void Keyboard::NoteOnMouse(uint32_t inKeyNum, int velocity, uint32_t inParentKey)
{
    const auto found = mKeys.find(inKeyNum);
    if (found == mKeys.end() || found->second.topKey == nullptr)
    {
        BRENVIK_LOG("midi", kLogError, "Midi Note sent not enabled on Keyboard");
        BRENVIK_LOG("midi", kLogError, "[LOG] ## ", "inKeyNum", " = ", inKeyNum);
        BRENVIK_LOG("midi", kLogError, "[LOG] ## ", "inParentKey", " = ", inParentKey);
        return;
    }
    // Sets only the note, so the last mouse position in an existing entry is kept through a drag.
    mPressedNotes[inParentKey].note = inKeyNum;
    // Scales the velocity to the parameter's range: 127 gives 1.0 and 64 about 0.504.
    WriteNoteValue(found->second, static_cast<float>(velocity) * (1.0f / 127.0f));
}

// Releases the note filed under the parent key by writing 0. A parent without a press is logged
// and changes nothing.
void Keyboard::NoteOffMouse(uint32_t inParentKey)
{
    const auto pressed = mPressedNotes.find(inParentKey);
    const auto found = pressed != mPressedNotes.end() ? mKeys.find(pressed->second.note) : mKeys.end();
    if (found == mKeys.end() || found->second.topKey == nullptr)
    {
        BRENVIK_LOG("midi", kLogError, "Midi Note sent not enabled on Keyboard");
        BRENVIK_LOG("midi", kLogError, "[LOG] ## ", "inParentKey", " = ", inParentKey);
        return;
    }
    WriteNoteValue(found->second, 0.0f);
    // Split keyboards keep the entry because a drag still needs its last position; there the
    // mouse-up erases it.
    if (!mSplitKeys)
        mPressedNotes.erase(pressed);
}

} // namespace Brenvik::JuceBrenvikLib
