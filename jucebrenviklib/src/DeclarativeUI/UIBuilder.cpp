#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

UIBuilder::UIBuilder(WrapperLib::PresetManager* presetManager, MidiConfigManager* midiAssignmentManager,
                     juce::Component* rootComponent, int32_t slotIndex)
    : mRootComponent(rootComponent), mSlotIndex(slotIndex), mPresetManager(presetManager),
      mMidiAssignmentManager(midiAssignmentManager)
{
}

UIBuilder::~UIBuilder() = default;

void UIBuilder::SetResolution(const std::string& name)
{
    if (mSettingResolution)
        return;
    mSettingResolution = true;
    mCurrentResolution = name;
    mSettingResolution = false;
}

int32_t UIBuilder::FindCurrentResolution() const
{
    for (size_t i = 0; i < mResolutions.size(); ++i)
    {
        if (mResolutions[i].name == mCurrentResolution)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool UIBuilder::SelectNextResolution()
{
    const int32_t index = FindCurrentResolution();
    if (index < 0 || index + 1 >= static_cast<int32_t>(mResolutions.size()))
        return false;
    SetResolution(mResolutions[static_cast<size_t>(index) + 1].name);
    return true;
}

bool UIBuilder::SelectPreviousResolution()
{
    if (mResolutions.empty())
        return false;
    const int32_t index = FindCurrentResolution();
    if (index == 0)
        return false;
    const size_t target = index < 0 ? mResolutions.size() - 1 : static_cast<size_t>(index) - 1;
    SetResolution(mResolutions[target].name);
    return true;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
