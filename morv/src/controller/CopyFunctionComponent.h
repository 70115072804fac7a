#pragma once

#include <array>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{
class IPresetUndoHooks;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib::Morv
{

// The toggle button of one of the four function generators. While it is on,
// a popup-menu click offers to copy the function to each of the three
// others; the choice is only announced, through "CopyTo" (the target's
// number, 1 to 4) and then "CopyTo<n>", to whatever the view connects. What
// the connected copier writes is one undo step. Message thread.
class CopyFunctionComponent : public Button
{
public:
    // index: the function, 0 to 3; any other value behaves as 3.
    // undoHooks may be null: the copy then opens no undo step of its own.
    CopyFunctionComponent(const std::string& name, int index, IPresetUndoHooks* undoHooks = nullptr);
    ~CopyFunctionComponent() override;

    int GetFunctionIndex() const { return mFunctionIndex; }
    // The function numbers the menu offers, in item order (ids 1 to 3).
    std::array<int, 3> GetTargets() const;
    juce::PopupMenu BuildMenu() const;
    // The menu's answer: 1 to 3 announces the item's target; anything else
    // (0: dismissed) nothing.
    void OnMenuResult(int result);

    void mouseDown(const juce::MouseEvent& e) override;

protected:
    bool RegisterSignalImpl(const std::string& name) override;

private:
    // Shown at the button; the choice arrives later through OnMenuResult.
    void ShowMenu();

    int mFunctionIndex;
    IPresetUndoHooks* mUndoHooks = nullptr;
    std::unique_ptr<boost::signals2::signal<void(int)>> mCopyToSignal;
    // "CopyTo1" to "CopyTo4".
    std::array<std::unique_ptr<boost::signals2::signal<void()>>, 4> mCopyToTargetSignals;
};

} // namespace Brenvik::JuceBrenvikLib::Morv
