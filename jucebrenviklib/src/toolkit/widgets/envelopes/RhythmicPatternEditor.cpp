/*
 * Keeps a 17-byte record, a row of toggle buttons and two parameters in agreement. The constructor
 * checks the parameters and turns the length items into numbers; UpdateAfterChildrenLoading must
 * then run before clicks have any effect, since it finds the buttons and listens to them. Clicks
 * and length changes are stored in mRecord and leave through WriteRecord, while parameter changes
 * enter through ParamChanged, which hands them to PatternChanged or LengthChanged. Because those
 * two can trigger each other, LengthChanged stops when the record already has the chosen length.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/RhythmicPatternEditor.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The order must match the Role enum: the position of a name here is the index used with mParamIds
// and the controllers.
const std::vector<std::string>& PatternRoleNames()
{
    static const std::vector<std::string> names{"pattern", "length"};
    return names;
}

} // namespace

RhythmicPatternEditor::RhythmicPatternEditor(const std::string& name,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             const std::vector<uint32_t>& ids,
                                             const std::vector<std::string>& names)
    : SmartComponent(name),
      IViewControlledWithParamList(
          generator, GetParamIdsFromNames(this, kRoleCount, PatternRoleNames(), ids, names), this)
{
    // Presence is checked first, because the next line fetches the pattern controller without
    // testing that there is one.
    CheckRequiredParam(name, kPattern);
    if (!GetParameterControllerAt(kPattern).IsDataParam())
        BRENVIK_THROW("[RhythmicPatternEditor] " + name + ": needs to have a data parameter");
    IParameterController* length = FindControllerAt(kLength);
    if (length == nullptr || !length->IsDiscrete())
        BRENVIK_THROW("[RhythmicPatternEditor] " + name +
                      ": needs to have a discrete parameter for the pattern length");
    for (const std::string& item : length->GetItems().mNames)
    {
        int value = 0;
        const char* end = item.data() + item.size();
        // from_chars stops at the first character that is no digit, so "8x" parses as 8 but leaves
        // last short of end and is rejected. An empty text reports an error.
        const auto [last, error] = std::from_chars(item.data(), end, value);
        // Lengths are step counts: a byte holds them all.
        if (error != std::errc() || last != end || value < 0 || value > 255)
            BRENVIK_THROW("[RhythmicPatternEditor] " + name +
                          ": the length parameter must have integer discrete values");
        // Entries stay in item order, so a position in mLengths is also the discrete index of the
        // length parameter.
        mLengths.push_back(static_cast<uint8_t>(value));
    }
}

RhythmicPatternEditor::~RhythmicPatternEditor()
{
    // Buttons past the sixteenth were dropped from mButtons before listening began, so this covers
    // exactly the ones that were registered.
    for (Button* button : mButtons)
        button->RemoveListener(this);
}

RhythmicPatternEditor* RhythmicPatternEditor::Create(const XmlNode* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    return new RhythmicPatternEditor(name, shared.mGenerator, parameters.ids, parameters.names);
}

void RhythmicPatternEditor::CollectButtons()
{
    std::vector<Button*> found;
    DeclarativeUI::CollectRecordedDescendants<Button>(*this, found);
    // The record has room for 16 steps; further buttons are no steps.
    if (found.size() > kMaxSteps)
        found.resize(kMaxSteps);
    mButtons = found;
}

void RhythmicPatternEditor::UpdateAfterChildrenLoading()
{
    CollectButtons();
    for (Button* button : mButtons)
        button->AddListener(this);
}

void RhythmicPatternEditor::WriteRecord()
{
    SetParamData(static_cast<int32_t>(mParamIds[kPattern]), mRecord.data(),
                 static_cast<uint32_t>(kRecordSize), false);
}

void RhythmicPatternEditor::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                    const juce::MouseEvent&)
{
    DeclarativeUI::GuardCallback("RhythmicPatternEditor::onSmartComponentClicked",
                                 [&]
                                 {
                                     const auto found =
                                         std::find(mButtons.begin(), mButtons.end(), component);
                                     if (found == mButtons.end())
                                         return;
                                     const auto i = static_cast<size_t>(found - mButtons.begin());
                                     // Byte 0 is the length, so step i is stored at 1 + i: with
                                     // length 8, a click on step 10 sets byte 11 and writes
                                     // nothing.
                                     mRecord[1 + i] = (*found)->GetToggleState() ? 1 : 0;
                                     if (i < mRecord[0])
                                         WriteRecord();
                                 });
}

void RhythmicPatternEditor::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback("RhythmicPatternEditor::ParamChanged",
                                 [&]
                                 {
                                     if (paramId == mParamIds[kPattern])
                                         PatternChanged();
                                     else if (paramId == mParamIds[kLength])
                                         LengthChanged();
                                 });
}

void RhythmicPatternEditor::PatternChanged()
{
    const auto [bytes, size] = GetParameterControllerAt(kPattern).GetData();
    // Never more than the record, whatever size the parameter has.
    const auto copied = static_cast<size_t>(std::min<uint64_t>(bytes != nullptr ? size : 0, kRecordSize));
    std::copy_n(bytes, copied, mRecord.begin());
    // One byte of the copied data is the length, so 3 bytes update two buttons. The test for 0
    // keeps the unsigned subtraction from wrapping.
    const size_t steps = std::min({copied > 0 ? copied - 1 : 0, mButtons.size(), kMaxSteps});
    for (size_t i = 0; i < steps; ++i)
        mButtons[i]->SetToggleState(mRecord[1 + i] == 1);
    IParameterController* length = FindControllerAt(kLength);
    if (length == nullptr)
        return;
    // mRecord[0] already has the new length here, so when the parameter change comes back,
    // LengthChanged finds no difference and does not write the pattern again. With items 4, 8 and
    // 16, length 8 selects index 1.
    const auto found = std::find(mLengths.begin(), mLengths.end(), mRecord[0]);
    if (found != mLengths.end())
        SetParamDiscreteIndex(static_cast<int32_t>(mParamIds[kLength]),
                              static_cast<int32_t>(found - mLengths.begin()), false);
    else
        SetParamValue(static_cast<int32_t>(mParamIds[kLength]), false, 1.0f);
}

void RhythmicPatternEditor::LengthChanged()
{
    IParameterController* length = FindControllerAt(kLength);
    if (length == nullptr || mLengths.empty())
        return;
    // The empty table was ruled out above; otherwise the upper bound would be -1, below the lower
    // one.
    const auto index = static_cast<size_t>(
        std::clamp<int32_t>(length->GetDiscreteIndex(), 0, static_cast<int32_t>(mLengths.size()) - 1));
    const uint8_t entry = mLengths[index];
    if (entry == mRecord[0])
        return;
    // The whole record goes out, including steps clicked earlier beyond the old length.
    mRecord[0] = entry;
    WriteRecord();
    for (size_t i = 0; i < mButtons.size(); ++i)
        mButtons[i]->setEnabled(i < entry);
}

} // namespace Brenvik::JuceBrenvikLib
