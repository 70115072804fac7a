#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::JuceBrenvikLib
{

class BrowserToolbarPreset;

// The toolbar's save: save as, and 0 for the whole preset or N for part N.
struct PresetSaveRequest
{
    bool saveAs = false;
    int32_t kind = 0;
};

// The editor's preset toolbar as the browser sees it: attached while an
// editor shows one, with the save flow and the load report it hands in.
// Message thread.
class PresetToolbarLink
{
public:
    // Throws std::runtime_error for a null toolbar.
    void Attach(BrowserToolbarPreset* toolbar);
    // Forgets toolbar when it is the one held: a closed editor's toolbar is
    // never called.
    void Release(const BrowserToolbarPreset* toolbar);
    // Null while no editor shows one.
    BrowserToolbarPreset* Get() const { return mToolbar; }
    // The button of the attached toolbar that opens the preset browser;
    // null without one, and once the button or its toolbar is gone.
    void SetBrowserButton(juce::Component* button) { mBrowserButton = button; }
    juce::Component* GetBrowserButton() const { return mBrowserButton.getComponent(); }

    // The attached toolbar's save flow; empty when no toolbar is attached.
    void SetSave(std::function<void(PresetSaveRequest)> save) { mSave = std::move(save); }
    // Hands the request to the save flow, when there is one.
    void RequestSave(PresetSaveRequest request) const;
    // The attached toolbar's report of an asynchronous load's end (0 loaded,
    // 1 file missing, 2 refused).
    void SetLoadFinished(std::function<void(int32_t)> report) { mLoadFinished = std::move(report); }
    void NotifyLoadFinished(int32_t status) const;
    // The attached toolbar's heart, shown afresh when the playing preset's
    // like changed elsewhere (the list's heart, a shortcut, a controller).
    void SetLikeChanged(std::function<void()> show) { mLikeChanged = std::move(show); }
    void NotifyLikeChanged() const;
    // The attached toolbar's display of the current preset, shown afresh
    // after a load or a browsing step.
    void SetRefresh(std::function<void()> refresh) { mRefresh = std::move(refresh); }
    void Refresh() const;
    // Whether one of the attached toolbar's text fields has the keyboard
    // focus, as the toolbar answers; false without a toolbar or an answer.
    void SetTextFieldFocus(std::function<bool()> focused) { mTextFieldFocus = std::move(focused); }
    bool IsTextFieldFocused() const { return mToolbar != nullptr && mTextFieldFocus && mTextFieldFocus(); }
    // Whether the attached toolbar's pop-up (its save dialog) shows, as the
    // toolbar answers; false without an answer.
    void SetPopupShowing(std::function<bool()> showing) { mPopupShowing = std::move(showing); }
    bool IsPopupShowing() const { return mPopupShowing && mPopupShowing(); }

private:
    BrowserToolbarPreset* mToolbar = nullptr;
    juce::Component::SafePointer<juce::Component> mBrowserButton;
    std::function<void(PresetSaveRequest)> mSave;
    std::function<void(int32_t)> mLoadFinished;
    std::function<void()> mLikeChanged;
    std::function<void()> mRefresh;
    std::function<bool()> mTextFieldFocus;
    std::function<bool()> mPopupShowing;
};

} // namespace Brenvik::JuceBrenvikLib
