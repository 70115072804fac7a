#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{
class IParameterController;
class IParameterControllerGenerator;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class IResolutionListener;
class SmartComponent;

// The display an editor's root is on: its usable area and pixel density.
class IEditorDisplay
{
public:
    virtual ~IEditorDisplay() = default;
    // The display that shows root's top-left corner; false without one.
    virtual bool GetUsableArea(const juce::Component* root, int32_t& usableWidth, int32_t& usableHeight,
                               float& scale) const = 0;
};

// The sizes an editor comes in, as its build context lists them: the one in
// force, the size parameter that stores the user's choice, how a size sizes
// and scales the root, the image folder that suits the display, and who is
// told of a change. Message thread only.
class UIResolutions
{
public:
    using Resolution = ResolutionEntry;

    // The size parameter's controller comes from generator on first use.
    UIResolutions(SShared& shared, IParameterControllerGenerator& generator);
    ~UIResolutions();
    UIResolutions(const UIResolutions&) = delete;
    UIResolutions& operator=(const UIResolutions&) = delete;

    // The sizes in document order; the last is the reference.
    const std::vector<Resolution>& GetResolutions() const { return mShared.mResolutions; }
    void SetResolutions(std::vector<Resolution> resolutions)
    {
        mShared.mResolutions = std::move(resolutions);
    }
    const std::string& GetCurrentResolution() const { return mShared.mCurrentResolution; }
    // Throws CException when the sizes are not the size parameter's items;
    // the images start at the reference size's folder.
    void CheckAgainstSizeParameter();

    // Applies the current size to the root: its size, drawing scale and
    // fonts. Never throws.
    void UpdateRootCompSize();
    // Makes the named size current (the name may match no entry), moves the
    // size parameter to it, sizes the root and tells the listeners. Never
    // throws; a call made while it runs is ignored.
    void SetResolution(const std::string& name);
    // The size after the current one; false, with nothing changed, at the
    // last entry or for a current name that is not in the list.
    bool SelectNextResolution();
    // The size before the current one; false at the first entry. A current
    // name that is not in the list applies the last entry.
    bool SelectPreviousResolution();
    // The stored size when it fits the display the root is on, else the
    // last size of the list that fits it (the first when none does).
    void SelectResolutionForScreen();
    void SelectInitialResolution(int32_t usableWidth, int32_t usableHeight, float displayScale);
    // The images of the first size whose folder, at the display's pixel
    // density, is as fine as the current size. Never throws.
    void UpdateImageFolder();

    // Told after every size change, in the order added; not owned.
    void AddResolutionListener(IResolutionListener* listener);
    void RemoveResolutionListener(IResolutionListener* listener);
    // The window resizer buttons built, in order; each size change gives
    // them their extra size again.
    void AddWindowResizer(SmartComponent* resizer);
    const std::vector<juce::Component::SafePointer<SmartComponent>>& GetWindowResizers() const
    {
        return mWindowResizers;
    }
    // The size parameter's controller, made on first use; null without a
    // size parameter.
    IParameterController* GetSizeController();
    // Where the root's display is read; null: the desktop's. Not owned.
    void SetDisplay(const IEditorDisplay* display) { mDisplay = display; }

private:
    bool GetRootDisplay(int32_t& usableWidth, int32_t& usableHeight, float& scale) const;
    // The index of the current size, or -1.
    int32_t FindCurrentResolution() const;
    void ApplyResolution(size_t index);

    SShared& mShared;
    IParameterControllerGenerator& mGenerator;
    const IEditorDisplay* mDisplay = nullptr;
    // Kept once created: it tells the current size on every later build.
    std::unique_ptr<IParameterController> mSizeController;
    bool mSettingResolution = false;
    std::vector<IResolutionListener*> mResolutionListeners;
    std::vector<juce::Component::SafePointer<SmartComponent>> mWindowResizers;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
