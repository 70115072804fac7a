#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace juce
{
class Component;
}

namespace Brenvik::WrapperLib
{
class PresetManager;
}

namespace Brenvik::JuceBrenvikLib
{
class MidiConfigManager;
}

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// Builds a slot's editor from its view description. So far it keeps what the
// editor and the controller read of it: the error text of its last failed
// build and the editor sizes with the current one.
class UIBuilder
{
public:
    // One editor size, named by its percentage ("90%").
    struct Resolution
    {
        std::string name;
        std::string imageFolder;
        int32_t width = 0;
        int32_t height = 0;
    };

    // None of the pointers is owned.
    UIBuilder(WrapperLib::PresetManager* presetManager, MidiConfigManager* midiAssignmentManager,
              juce::Component* rootComponent, int32_t slotIndex);
    virtual ~UIBuilder();
    UIBuilder(const UIBuilder&) = delete;
    UIBuilder& operator=(const UIBuilder&) = delete;

    virtual WrapperLib::PresetManager* GetPresetManager() const { return mPresetManager; }
    MidiConfigManager* GetMidiAssignmentManager() const { return mMidiAssignmentManager; }
    juce::Component* GetRootComponent() const { return mRootComponent; }
    // 0 for the product's own editor.
    int32_t GetSlotIndex() const { return mSlotIndex; }

    // Empty until a build fails; the base view paints it in place of the GUI.
    const std::string& GetLastError() const { return mLastError; }
    void SetLastError(std::string error) { mLastError = std::move(error); }

    // The sizes in document order; the last is the reference.
    const std::vector<Resolution>& GetResolutions() const { return mResolutions; }
    void SetResolutions(std::vector<Resolution> resolutions) { mResolutions = std::move(resolutions); }
    const std::string& GetCurrentResolution() const { return mCurrentResolution; }
    // Makes the named size current (the name may match no entry).
    virtual void SetResolution(const std::string& name);
    // The size after the current one; false, with nothing changed, at the
    // last entry or for a current name that is not in the list.
    bool SelectNextResolution();
    // The size before the current one; false at the first entry. A current
    // name that is not in the list applies the last entry.
    bool SelectPreviousResolution();

private:
    // The index of the current size, or -1.
    int32_t FindCurrentResolution() const;

    std::string mLastError;
    juce::Component* mRootComponent;
    std::vector<Resolution> mResolutions;
    std::string mCurrentResolution;
    bool mSettingResolution = false;
    int32_t mSlotIndex;
    WrapperLib::PresetManager* mPresetManager;
    MidiConfigManager* mMidiAssignmentManager;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
