/*
 * Builds an on-screen keyboard from a folder of key pictures and keeps each key's bounds matched
 * to its pressed or released picture. CreateFromXML reads the settings and has ReadKeyFolder fill
 * mKeys, one record per note, before a single component exists. BuildKeys later turns those
 * records into key components, shifts them so that the lowest key starts at 0, and ends with a
 * layout. UpdateChildrenBounds stores a pressed and a released geometry in each record, and a
 * key's state change only picks one of the two through UpdateKeyBounds.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/Keyboard.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kKeyboardSource = "jucebrenviklib/src/toolkit/widgets/Keyboard";
constexpr const char* kKeyboardBadName =
    "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND";
// Semitones back to the previous white note, by note mod 12; 0 for black
// notes.
constexpr int kKeyboardPreviousWhite[12] = {1, 0, 2, 0, 2, 1, 0, 2, 0, 2, 0, 2};

} // namespace

KeyboardKey::KeyboardKey(const std::string& name, int32_t note,
                         DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                         const std::string& released, const std::string& pressed)
    : PictureKeyboardKey(name, note, generator, paramId, "Keyboard")
{
    SetPositionMode(DeclarativeUI::kPositionScaled);
    // The hover pictures are the same as the plain ones, so a pointer passing over a key does not
    // change its look.
    SetImagePath("img-on", pressed, false);
    SetImagePath("img-hover-on", pressed, false);
    SetImagePath("img-off", released, false);
    SetImagePath("img-hover-off", released, false);
}

Keyboard::Keyboard(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const Settings& settings)
    : PictureKeyboard(name, "Keyboard"), mGenerator(generator), mFirstParamId(settings.firstParamId),
      mMidiFirst(settings.midiFirst), mNbKeys(settings.nbKeys), mTransparency(settings.transparency),
      mAdjustSpacing(settings.adjustSpacing), mMinimalSpacing(settings.minimalSpacing),
      mKeyPosScale(settings.keyPosScale), mDragMargin(settings.dragMargin)
{
}

Keyboard::~Keyboard()
{
    // The keys go with the component base, after this listener.
    for (auto& [note, info] : mKeys)
    {
        // A record read from the folder holds null pointers until BuildKeys has run, and its
        // bottomKey stays null when the note has a single picture.
        if (info.topKey != nullptr)
            info.topKey->RemoveListener(this);
        if (info.bottomKey != nullptr)
            info.bottomKey->RemoveListener(this);
    }
}

Keyboard* Keyboard::CreateFromXML(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const PictureKeyboardElement element =
        ReadPictureKeyboardElement(node, name, shared, "Keyboard", kKeyboardSource);
    const std::string context = "Keyboard " + name;
    Settings settings{element};
    // Any leading number above 0 turns the adjustment on; 0 and negative numbers leave it off.
    // This attribute and minimal-spacing are looked up on the element alone, while drag-margin and
    // only-200p-images also get the predefined style.
    if (const XmlAttribute* adjust = XMLUtils::GetAttribute("adjust-spacing", node, nullptr))
        settings.adjustSpacing = ParseLeadingInt32(ValueOf(adjust), context + ": adjust-spacing") > 0;
    settings.minimalSpacing = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "minimal-spacing", node, nullptr, 0, shared.mNumericConstants, std::numeric_limits<int32_t>::max());
    // Drops the fraction towards zero (10.9 gives 10, -3.7 gives -3). The clamp comes before the
    // cast because converting a double beyond the int32 range is undefined.
    if (const XmlAttribute* margin = XMLUtils::GetAttribute("drag-margin", node, style))
        settings.dragMargin = static_cast<int32_t>(
            std::clamp(std::trunc(XMLUtils::EvaluateWithConstants(shared, ValueOf(margin))), -1.0e6, 1.0e6));
    bool only200p = true;
    if (const XmlAttribute* only = XMLUtils::GetAttribute("only-200p-images", node, style))
        only200p = XMLUtils::StringToBoolWithConstants(ValueOf(only), "only-200p-images", "keyboard",
                                                       shared.mNumericConstants);

    // The unique_ptr frees the keyboard if the folder lookup or ReadKeyFolder throws; ownership
    // passes to the caller only at the release.
    auto keyboard = std::make_unique<Keyboard>(name, shared.mGenerator, settings);

    BrenvikImageManager& images = *BrenvikImageManager::GetInstance();
    const std::string relative = ReplaceAll(element.imagePath, "__SIZE__", images.GetSize());
    std::string found;
    if (!Resources::GetInstance()->FindFile(relative, found, Resources::LookupLog::kMissAsWarning))
        throw CException(context + ": key picture folder not found: " + relative, kKeyboardSource, __LINE__);
    // The pictures follow a later change of size folder when their paths
    // keep the placeholder.
    std::string stored = found;
    // Swaps the tail of the found path for the attribute's own text, placeholder included. With
    // size 200, "/res/img/200/keys" found for "img/200/keys" is stored as
    // "/res/img/__SIZE__/keys". The length test keeps the unsigned subtraction from wrapping.
    if (!only200p && found.size() >= relative.size())
        stored = found.substr(0, found.size() - relative.size()) + element.imagePath;
    // The first path is the real folder to list; the second is only the prefix written into the
    // picture paths of the records.
    keyboard->ReadKeyFolder(found, stored);
    return keyboard.release();
}

void Keyboard::ReadKeyFolder(const std::string& folder, const std::string& storedFolder)
{
    // Clearing drops the key pointers held in the records, so the folder is read before the keys
    // are built.
    mKeys.clear();
    mSplitKeys = false;
    // One past the last note, in 64 bits so that the sum cannot overflow: a first note of 36 with
    // 61 keys accepts 36 to 96.
    const int64_t end = static_cast<int64_t>(mMidiFirst) + mNbKeys;
    for (const std::filesystem::directory_entry& entry : ListKeyboardFolder(folder, kKeyboardSource))
    {
        // With an error code the query does not throw; an entry that cannot be examined reports
        // false and goes on to the name check.
        std::error_code error;
        if (entry.is_directory(error))
            continue;
        const std::string path = entry.path().string();
        // "key_up_60_bounds_120_150" splits into six parts: 0 the word key, 1 the state, 2 the
        // note, 3 the word bounds, 4 the left x, 5 the right x, which is not read. A seventh part
        // names the half of the key.
        std::vector<std::string> parts;
        SplitString(entry.path().stem().string(), parts, "_");
        // Files with fewer than five parts are taken as unrelated and skipped; from five parts on,
        // a wrong name throws.
        if (parts.size() < 5)
            continue;
        const std::string badName = std::string(kKeyboardBadName) + " " + path;
        if (parts[0] != "key" || parts[3] != "bounds")
            throw CException(badName, kKeyboardSource, __LINE__);
        const int32_t note = ParseLeadingInt32(parts[2], badName);
        // Notes outside the range are skipped before their state and x are checked, so a folder
        // drawn for a larger keyboard can serve a smaller one.
        if (note < mMidiFirst || note >= end)
            continue;
        const bool down = parts[1] == "down";
        if (!down && parts[1] != "up")
            throw CException(badName, kKeyboardSource, __LINE__);
        const int32_t x = ParseLeadingInt32(parts[4], badName);
        // The first picture met for a note creates its record; the others fill in the same one, in
        // whatever order the folder lists them.
        KeyInfo& info = mKeys[static_cast<uint32_t>(note)];
        const std::string stored = storedFolder + "/" + entry.path().filename().string();
        bool bottom = false;
        if (parts.size() == 7)
        {
            if (parts[6] != "top" && parts[6] != "bottom")
                throw CException(std::string(kKeyboardBadName) + "_top " + path, kKeyboardSource, __LINE__);
            bottom = parts[6] == "bottom";
            // Only a released half switches the keyboard to split keys. BuildKeys also wants a
            // pressed bottom picture before it makes the second component of a note.
            if (!down)
                mSplitKeys = true;
        }
        // The cast truncates: at scale 0.5 an x of 121 becomes 60.
        const auto scaledX = static_cast<int32_t>(mKeyPosScale * static_cast<float>(x));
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
    // The map is ordered by note, so its first record is the lowest note found.
    CheckKeyFolderCount(mKeys.size(), mKeys.empty() ? 0 : static_cast<int32_t>(mKeys.begin()->first), mNbKeys,
                        mMidiFirst, kKeyboardSource);
}

void Keyboard::InitAsynchronouslyAtTheEnd()
{
    BuildKeys();
}

void Keyboard::BuildKeys()
{
    // The recorded children own the keys. The pointers are cleared before those children go, so
    // UpdateKeyBounds finds null instead of a destroyed key.
    for (auto& [note, info] : mKeys)
        info.topKey = info.bottomKey = nullptr;
    ClearRecordedChildren();
    ForgetPressedNotes();

    // Every key is made before any is recorded: a refused parameter leaves
    // no half-built keyboard.
    // The first part is the top one, the second the bottom one.
    std::vector<MadeKeyParts<KeyboardKey>> made = MakeKeyParts<KeyboardKey>(
        mKeys, mFirstParamId, getName().toStdString(),
        [this](uint32_t note, const KeyInfo& info, uint32_t paramId, const std::string& keyName,
               MadeKeyParts<KeyboardKey>& keys)
        {
            const auto key = static_cast<int32_t>(note);
            keys.first = std::make_unique<KeyboardKey>(keyName, key, mGenerator, paramId, info.upTopImage,
                                                       info.downTopImage);
            if (mSplitKeys && !info.downBottomImage.empty())
                keys.second = std::make_unique<KeyboardKey>(keyName + "_Bottom", key, mGenerator, paramId,
                                                            info.upBottomImage, info.downBottomImage);
        });

    const KeyInfo& lowest = mKeys[static_cast<uint32_t>(mMidiFirst)];
    // Taken before the loop, which changes the lowest record as well. With a pressed x of 118 and
    // a released x of 120 the offset is 118, and a key at 150 moves to 32. Afterwards the smaller
    // of the two is 0, so a second build shifts nothing more.
    mXOffset = std::min(lowest.downX, lowest.upX);

    const size_t count = mKeys.size();
    size_t index = 0;
    for (auto& [note, info] : mKeys)
    {
        ShiftKeyX(note);
        // With the transparency setting, the lower half of the notes gets the front flag; of 61
        // keys these are indices 0 to 29, as the division drops the remainder.
        const bool front = mTransparency && index < count / 2;
        MadeKeyParts<KeyboardKey>& keys = made[index++];
        // The raw pointers are copied before the owning ones are handed to RecordKeyParts, since
        // the children list takes the keys over.
        info.topKey = keys.first.get();
        info.bottomKey = keys.second.get();
        RecordKeyParts<KeyboardKey>(*this, *this, front, {&keys.first, &keys.second},
                                    [x = info.upX](KeyboardKey& key)
                                    {
                                        int width = 0;
                                        int height = 0;
                                        // Starts the key at its released picture's own size. A
                                        // width that stays 0 makes UpdateChildrenBounds pass the
                                        // key over.
                                        key.GetImageSize("img-off", width, height);
                                        key.setBounds(x, 0, width, height);
                                    });
    }

    if (mSplitKeys)
        RaiseKeyParts(mMidiFirst, static_cast<int>(count));

    // Notes already held elsewhere show at once.
    for (auto& [note, info] : mKeys)
        for (KeyboardKey* key : {info.topKey, info.bottomKey})
            if (key != nullptr)
                key->ParamChanged(key->GetParameterController(-1).GetInterfaceParamId());
    UpdateChildrenBounds();
}

void Keyboard::ShiftKeyX(uint32_t note)
{
    // Both x values move by the same amount, which keeps the distance between the pressed and
    // released positions. mXOffset must already be set.
    KeyInfo& info = mKeys[note];
    info.downX -= mXOffset;
    info.upX -= mXOffset;
}

void Keyboard::UpdateChildrenBounds()
{
    // Comes first because the x of each key is read back from its component below.
    SmartComponent::UpdateChildrenBounds();
    const float height = static_cast<float>(getHeight());
    // Each picture is scaled to the keyboard's height.
    const auto scaled = [height](int size, int imageHeight, int& width, int& scaledHeight)
    {
        if (imageHeight <= 0)
        {
            width = scaledHeight = 0;
            return;
        }
        // For a keyboard 100 pixels high, a 31 by 200 picture has factor 0.5 and becomes 15 by
        // 100, fractions dropped.
        const float factor = height / static_cast<float>(imageHeight);
        width = static_cast<int>(static_cast<double>(size) * static_cast<double>(factor));
        scaledHeight = static_cast<int>(static_cast<double>(imageHeight) * static_cast<double>(factor));
    };
    for (auto& [note, info] : mKeys)
    {
        KeyboardKey* key = info.topKey;
        if (key == nullptr || key->getWidth() <= 0)
            continue;
        // Pressed and released bounds share the x the component has now; only their sizes come
        // from the two pictures.
        info.onX = info.offX = key->getX();
        int width = 0;
        int imageHeight = 0;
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

    // The space between a white key and the white key before it, kept with the earlier note
    // because that is the key whose width gets corrected.
    struct Gap
    {
        uint32_t previous;
        int32_t gap;
    };
    std::vector<Gap> gaps;
    int32_t target = 1000;
    for (auto& [note, info] : mKeys)
    {
        const int step = kKeyboardPreviousWhite[note % 12];
        // Skips black notes and keys without a width. The last test prevents an unsigned wrap:
        // note 0 would look one semitone below itself.
        if (step == 0 || info.topKey == nullptr || info.topKey->getWidth() <= 0 ||
            note < static_cast<uint32_t>(step))
            continue;
        const auto previous = mKeys.find(note - static_cast<uint32_t>(step));
        if (previous == mKeys.end())
            continue;
        // Measured with the pressed width. The released width later receives the same correction,
        // so a difference in width between the two pictures remains.
        const int32_t gap = info.onX - previous->second.onX - previous->second.onWidth;
        gaps.push_back({previous->first, gap});
        target = std::min(target, gap);
    }
    // The smallest gap wins, but never below the minimal spacing: gaps of 3 and 1 with a minimum
    // of 2 give 2.
    target = std::max(target, mMinimalSpacing);
    for (const Gap& gap : gaps)
    {
        if (gap.gap == target)
            continue;
        KeyInfo& previous = mKeys[gap.previous];
        // With a target of 1, a key at 0 that is 20 wide before a key at 23 has a gap of 3 and
        // grows to 22. Only widths change, so the gaps measured for other pairs stay valid.
        previous.onWidth += gap.gap - target;
        previous.offWidth += gap.gap - target;
        const KeyboardKey* key = previous.topKey;
        UpdateKeyBounds(gap.previous, key != nullptr && key->GetToggleState());
    }
}

void Keyboard::UpdateKeyBounds(uint32_t note, bool on)
{
    const auto found = mKeys.find(note);
    if (found == mKeys.end())
        return;
    const KeyInfo& info = found->second;
    // Both halves of a split key get these same bounds.
    const juce::Rectangle<int> bounds =
        on ? juce::Rectangle<int>(info.onX, 0, info.onWidth, info.onHeight)
           : juce::Rectangle<int>(info.offX, 0, info.offWidth, info.offHeight);
    if (info.topKey != nullptr)
        info.topKey->setBounds(bounds);
    if (mSplitKeys && info.bottomKey != nullptr)
        info.bottomKey->setBounds(bounds);
}

std::array<PictureKeyboardKey*, 2> Keyboard::PartsOf(int32_t note)
{
    // A negative note turns into a huge unsigned key that the map does not hold, so it yields two
    // null pointers like an unknown note.
    const auto found = mKeys.find(static_cast<uint32_t>(note));
    if (found == mKeys.end())
        return {};
    return {found->second.topKey, found->second.bottomKey};
}

int Keyboard::ComputeVelocity(bool blackKey, bool secondFlag, const int& position, const int& extent)
{
    // On a key 100 pixels high, a click at 30 counts as 60 on a black key and gives 76, against 38
    // on a white one. From the middle of a black key down the result is 127.
    const float depth =
        blackKey && !secondFlag ? 2.0f * static_cast<float>(position) : static_cast<float>(position);
    return VelocityFromPosition(depth, static_cast<float>(extent));
}

int Keyboard::DragVelocity(const PictureKeyboardKey& key, int y)
{
    // Halfway down a key gives 63 for black and white alike, and a y above the key's top gives 1.
    return VelocityFromPosition(static_cast<float>(y), static_cast<float>(key.getHeight()));
}

std::optional<int> Keyboard::DragMargin() const
{
    if (!mSplitKeys)
        return std::nullopt;
    // Rounded up, so a margin of 10 at scale 1.25 becomes 13 pixels.
    return static_cast<int>(std::ceil(GetScale() * static_cast<float>(mDragMargin)));
}

void Keyboard::onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component)
{
    // The two pictures of a key may differ in size, so each change of state sets the bounds again.
    if (const PictureKeyboardKey* key = KeyOf(component))
        UpdateKeyBounds(static_cast<uint32_t>(key->GetNote()), key->GetToggleState());
}

} // namespace Brenvik::JuceBrenvikLib
