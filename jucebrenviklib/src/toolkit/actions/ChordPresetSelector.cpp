/*
 * Translates between a chord choice and the key parameters, in both directions. ParamChanged sorts
 * a change by its role: the chord parameter leads to ApplyPreset, which writes the keys, a key
 * leads to KeyChanged, which edits or rebuilds the custom pattern, and the loading parameter leads
 * to CaptureKeys. mCustom is the state these paths share; ApplyPreset reads it and leaves it
 * unchanged, so the custom chord outlives a visit to a preset. The limit is applied from the
 * lowest key up.
 */
#include "jucebrenviklib/src/toolkit/actions/ChordPresetSelector.h"

#include <algorithm>
#include <limits>

#include "basictools/CException.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/WidgetRoleLists.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Key 24 first, key 0 last.
constexpr const char* kChordTwoOctaves[ChordPresetSelector::kPresetCount] = {
    "0000000000001000000000001", "0000010000001000010000001", "0000010100001000010100001",
    "0000010001001000010001001", "0010010001000010010001001", "0010010000100000010001001",
    "0010010100100010000101001", "0000010010001000010010001", "0100010010001100010010001",
    "0100010000100000010010001", "0100010100100100000110001",
};
// The name does not bound the keys: preset 10 here is 0, 4, 7, 11, 14 and 18, which passes key 12.
constexpr const char* kChordOneOctave[ChordPresetSelector::kPresetCount] = {
    "0000000000001000000000001", "0000000000000000010000001", "0000000000000000010100001",
    "0000000000000000010001001", "0000000000000010010001001", "0000000000100010010001001",
    "0000000100100010010001001", "0000000000000000010010001", "0000000000000100010010001",
    "0000000000100100010010001", "0000001000100100010010001",
};

} // namespace

ChordPresetSelector::ChordPresetSelector(DeclarativeUI::IParameterControllerGenerator* generator,
                                         const std::vector<uint32_t>& ids,
                                         const std::vector<std::string>& names, uint32_t maxVoices,
                                         bool oneOctaveOnly)
    : ISmartComponentListener(),
      IViewControlledWithParamList(
          generator,
          GetParamIdsFromNames(nullptr, kRoleCount, WidgetRoleLists::ChordSelectorRoles(), ids, names),
          nullptr),
      mMaxVoices(maxVoices), mOneOctaveOnly(oneOctaveOnly)
{
    // Checked here as well as in Create because the constructor is public and can be called
    // without it.
    if (maxVoices > kMaxVoicesLimit)
        BRENVIK_THROW("attribute max-voices-limit too big: " + std::to_string(maxVoices) + " (max " +
                      std::to_string(kMaxVoicesLimit) + ")");
    for (int32_t i = 0; i < kPresetCount; ++i)
    {
        // std::bitset takes the leftmost character as its highest bit, which is why the strings
        // start with key 24. A character other than 0 or 1 would throw.
        mTwoOctaves.emplace_back(kChordTwoOctaves[i]);
        mOneOctave.emplace_back(kChordOneOctave[i]);
    }
    // The lock role is left out of these checks because Locked copes without it.
    CheckRequiredParam("", kChordSelected);
    CheckRequiredParam("", kPresetLoading);
    for (size_t k = 0; k < kKeyCount; ++k)
        CheckRequiredParam("", kFirstKey + k);
    mCustom.set(0);
}

ChordPresetSelector::~ChordPresetSelector() = default;

ChordPresetSelector* ChordPresetSelector::Create(const XmlNode* node, const std::string& name,
                                                 DeclarativeUI::SShared& shared)
{
    // A null result means the element is another kind, while a fault in a matching element throws.
    if (node == nullptr || std::string_view(NameOf(node)) != "chordpresetselector")
        return nullptr;
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const bool oneOctave = XMLUtils::GetAttributeBool("one-octave-only", node, style, false, constants);
    // Read in 64 bits and compared before the cast below, so a large number is rejected instead of
    // being shortened into a small limit.
    const auto maxVoices = XMLUtils::GetOptionalAttributeWithMax<uint64_t>(
        "max-voices-limit", node, style, kMaxVoicesLimit, constants, std::numeric_limits<uint32_t>::max());
    if (maxVoices > kMaxVoicesLimit)
        BRENVIK_THROW("attribute max-voices-limit too big: " + std::to_string(maxVoices) + " (max " +
                      std::to_string(kMaxVoicesLimit) + ")");
    return new ChordPresetSelector(shared.mGenerator, parameters.ids, parameters.names,
                                   static_cast<uint32_t>(maxVoices), oneOctave);
}

const ChordPresetSelector::Pattern& ChordPresetSelector::GetPresetPattern(int32_t preset) const
{
    const std::vector<Pattern>& table = mOneOctaveOnly ? mOneOctave : mTwoOctaves;
    // The clamp maps the custom index 11 to preset 10, so callers have to handle custom before
    // asking for a pattern.
    return table[static_cast<size_t>(std::clamp(preset, 0, kPresetCount - 1))];
}

int32_t ChordPresetSelector::SelectedIndex()
{
    // A parameter with more values than the table: the extra ones are custom.
    return std::clamp(GetParameterControllerAt(kChordSelected).GetDiscreteIndex(), 0, kCustomIndex);
}

bool ChordPresetSelector::Locked()
{
    // A view without a lock parameter counts as unlocked.
    const IParameterController* lock = FindControllerAt(kChordPresetLocked);
    return lock != nullptr && lock->GetDiscreteIndex() != 0;
}

// The callers rely on these writes not coming back through ParamChanged: while ApplyPreset writes
// a preset, KeyChanged would take them for key presses and switch to custom.
void ChordPresetSelector::SetKey(size_t k, float value)
{
    SetParamValue(static_cast<int32_t>(mParamIds[kFirstKey + k]), false, value);
}

void ChordPresetSelector::ParamChanged(uint32_t paramId)
{
    // Both values of the loading parameter lead here; CaptureKeys itself decides whether the
    // change matters. Ids with no branch, such as the lock, change nothing by themselves.
    if (paramId == mParamIds[kPresetLoading])
        CaptureKeys();
    else if (paramId == mParamIds[kChordSelected])
        ApplyPreset();
    else if (std::find(mParamIds.begin() + kFirstKey, mParamIds.end(), paramId) != mParamIds.end())
        KeyChanged(paramId);
}

void ChordPresetSelector::RebuildCustom(bool busy)
{
    mCustom.reset();
    mCustom.set(0);
    for (size_t k = 0; k < kKeyCount; ++k)
    {
        // Keys are taken from the lowest up. With a limit of 3 and keys 0, 3, 7 and 9 on, the
        // first three fill the pattern, and keys 8 to 24 are then written off.
        if (mCustom.count() < mMaxVoices)
        {
            mCustom.set(k, Key(k).GetValue() > 0.5f);
        }
        else
        {
            mCustom.reset(k);
            if (!busy)
                SetKey(k, 0.0f);
        }
    }
}

void ChordPresetSelector::CaptureKeys()
{
    // With a preset chosen the keys belong to that preset, and a locked chord must not be replaced
    // by what a load brought.
    if (GetParameterControllerAt(kChordSelected).IsBusy() || SelectedIndex() != kCustomIndex || Locked())
        return;
    RebuildCustom(false);
}

void ChordPresetSelector::ApplyPreset()
{
    // A locked chord is applied again while a preset loads.
    if (GetParameterControllerAt(kChordSelected).IsBusy() && !Locked())
        return;
    const int32_t index = SelectedIndex();
    const Pattern& pattern = index == kCustomIndex ? mCustom : GetPresetPattern(index);
    uint32_t count = 0;
    // Writes all 25 keys, so those outside the chord are turned off. Preset 8 over two octaves
    // with a limit of 3 leaves 0, 4 and 7.
    for (size_t k = 0; k < kKeyCount; ++k)
    {
        const bool on = pattern.test(k) && count < mMaxVoices;
        SetKey(k, on ? 1.0f : 0.0f);
        if (on)
            ++count;
    }
}

void ChordPresetSelector::KeyChanged(uint32_t paramId)
{
    const auto k = static_cast<size_t>(std::find(mParamIds.begin() + kFirstKey, mParamIds.end(), paramId) -
                                       (mParamIds.begin() + kFirstKey));
    const bool busy = Key(k).IsBusy();
    if (SelectedIndex() == kCustomIndex)
    {
        const bool on = Key(k).GetValue() > 0.5f;
        // At the limit the key is cleared whichever way it moved. With 0, 5 and 7 held and a limit
        // of 3, pressing 9 turns it off again, while releasing 7 frees a place.
        if (mCustom.count() < mMaxVoices)
        {
            mCustom.set(k, on);
        }
        else
        {
            mCustom.reset(k);
            if (!busy)
                SetKey(k, 0.0f);
        }
        return;
    }
    if (!busy)
    {
        IParameterController& selected = GetParameterControllerAt(kChordSelected);
        // A discrete index i of n values is stored as i / (n - 1): with 12 values custom is 11 /
        // 11 = 1.0. The test on n avoids a division by zero.
        const int32_t n = selected.GetItemCount();
        SetParamValue(static_cast<int32_t>(mParamIds[kChordSelected]), false,
                      n > 1 ? static_cast<float>(kCustomIndex) / static_cast<float>(n - 1) : 0.0f);
    }
    // Runs after the selection was written and collects the keys as they now stand, including the
    // one just changed. While busy it updates the pattern and writes no key.
    RebuildCustom(busy);
}

} // namespace Brenvik::JuceBrenvikLib
