#include "jucebrenviklib/src/widgets/SCList.h"

#include <algorithm>
#include <cmath>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/graphics/AColour.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

// The rows' fills are their protected drawable state.
struct SCListFillAccess : SmartComponent
{
    static constexpr auto kSetColour = &SCListFillAccess::SetDrawableColour;
    static constexpr auto kFill = &SCListFillAccess::GetBackgroundFillColour;
    using Colour = SmartComponent::DrawableColour;
};

} // namespace

SCList::SCList(const std::string& name, bool wantsKeyboardFocus)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    setWantsKeyboardFocus(wantsKeyboardFocus);
    RegisterSignal("SCList_LastActive", e_void_string_int, &mLastActiveSignal);
    RegisterSignal("SCList_CleanItem", e_void_string_int, &mCleanItemSignal);
    const juce::Component::SafePointer<SCList> self(this);
    RegisterSlot("SCList_UpdateLastActive", e_void_int,
                 std::function<void(int)>(
                     [self](int index)
                     {
                         if (self == nullptr)
                             return;
                         self->ClearSelection();
                         self->SetActive(index, true);
                     }));
}

SCList::~SCList()
{
    for (SmartComponent* row : mRows)
    {
        row->RemoveListener(this);
        if (SmartComponent* clean = GetCleanChild(*row))
            clean->RemoveListener(this);
        if (row->getParentComponent() == this)
            removeChildComponent(row);
    }
    mRows.clear();
    mSelection.clear();
}

SCList* SCList::Create(const XmlNode* element, const std::string& name, SShared& shared)
{
    auto list = std::make_unique<SCList>(name, true);
    const NumericConstants& constants = shared.GetNumericConstants();
    const auto flag = [&](const char* attribute, bool absent)
    { return XMLUtils::GetAttributeBool(attribute, element, nullptr, absent, constants); };
    list->mFitOnChildResize = flag("fit-on-child-resize", false);
    list->mAllowEmptySelection = flag("allow-empty-selection", true);
    list->mAllowMultipleSelection = flag("allow-multiple-selection", true);
    list->mSelectionOrderMode = flag("multi-select-order", false) ? 0 : 1;
    // Read from the element alone, as the booleans.
    list->mActiveColour = AColour::GetOptionalColourAttribute("active-color", element, nullptr, shared)
                              .value_or(juce::Colour(0u));
    list->mHasActiveColour = list->mActiveColour.getARGB() != 0u;
    return list.release();
}

SmartComponent* SCList::GetCleanChild(SmartComponent& row)
{
    return row.GetChild(row.getName().toStdString() + "_Clean", false);
}

// ---- Selection ----

void SCList::SetRowFill(int index, juce::Colour colour)
{
    SmartComponent* row = mRows[static_cast<size_t>(index)];
    if (((*row).*SCListFillAccess::kFill)() != colour)
        ((*row).*SCListFillAccess::kSetColour)(SCListFillAccess::Colour::Background, colour);
    row->repaint();
}

void SCList::EmitLastActive()
{
    // A list wired to itself would answer its own signal without end.
    if (mEmitting > 0)
        return;
    ++mEmitting;
    const juce::Component::SafePointer<SCList> self(this);
    mLastActiveSignal(getName().toStdString(), mActiveIndex);
    if (self != nullptr)
        --mEmitting;
}

void SCList::SetActive(int index, bool notify)
{
    const int count = static_cast<int>(mRows.size());
    if (index >= 0 && mHasActiveColour && index < count)
    {
        if (mSavedFillColour.getARGB() == 0u)
            mSavedFillColour = ((*mRows[static_cast<size_t>(index)]).*SCListFillAccess::kFill)();
        SetRowFill(index, mActiveColour);
    }
    mActiveIndex = index < 0 || count == 0 ? -1 : std::min(index, count - 1);
    mSelection.push_back(mActiveIndex);
    if (notify)
        EmitLastActive();
}

void SCList::ClearSelection()
{
    for (int index : mSelection)
        if (index >= 0 && mHasActiveColour && index < static_cast<int>(mRows.size()))
            SetRowFill(index, mSavedFillColour);
    mSelection.clear();
    mActiveIndex = -1;
}

// ---- Mouse and keys ----

void SCList::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<SCList> self(this);
    for (size_t r = 0; r < mRows.size() && self != nullptr; ++r)
    {
        const int i = static_cast<int>(r);
        SmartComponent* row = mRows[r];
        if (component != nullptr && component == GetCleanChild(*row))
        {
            mCleanItemSignal(getName().toStdString(), i);
            continue;
        }
        if (component != row)
            continue;
        const bool command = e.mods.isCommandDown();
        if (!command || !mAllowMultipleSelection)
        {
            const int anchor = mActiveIndex;
            if (e.mods.isShiftDown() && mAllowMultipleSelection && anchor >= 0)
            {
                ClearSelection();
                for (int j = std::min(i, anchor); j <= std::max(i, anchor); ++j)
                    if (j != anchor)
                        SetActive(j, false);
                SetActive(anchor, true);
            }
            else
            {
                ClearSelection();
                SetActive(i, true);
            }
            continue;
        }
        const auto found = std::find(mSelection.begin(), mSelection.end(), i);
        if (found == mSelection.end())
        {
            if (mSelectionOrderMode == 1)
                SetActive(i, true);
            else
            {
                mSelection.push_back(i);
                EmitLastActive();
            }
            continue;
        }
        const auto selected =
            std::count_if(mSelection.begin(), mSelection.end(), [](int k) { return k >= 0; });
        if (selected == 1 && !mAllowEmptySelection)
            continue;
        if (mHasActiveColour)
            SetRowFill(i, mSavedFillColour);
        mSelection.erase(found);
        if (std::none_of(mSelection.begin(), mSelection.end(), [](int k) { return k >= 0; }))
        {
            ClearSelection();
            continue;
        }
        if (mActiveIndex == i || mSelectionOrderMode == 1)
            mActiveIndex = mSelection.back();
        EmitLastActive();
    }
}

bool SCList::Navigate(int keyCode)
{
    const int a = mActiveIndex;
    const uint64_t rows = mRows.size();
    const uint64_t counted = static_cast<uint64_t>(mVisibleRowCount);
    const int count = static_cast<int>(std::min(rows, counted));
    const int step = static_cast<int>(std::ceil(static_cast<float>(count) * 0.1f));
    int index = 0;
    const char* text = nullptr;
    if (keyCode == juce::KeyPress::upKey)
    {
        index = std::max(a, 1) - 1;
        text = "Upkey pressed on SCList ";
    }
    else if (keyCode == juce::KeyPress::downKey)
    {
        index = std::min(a + 1, count - 1);
        text = "Downkey pressed on SCList ";
    }
    else if (keyCode == juce::KeyPress::pageUpKey)
    {
        index = std::max(a - step, 0);
        text = "pageUpKey pressed on SCList ";
    }
    else if (keyCode == juce::KeyPress::pageDownKey)
    {
        index = std::min(a + step, count - 1);
        text = "pageDownKey pressed on SCList ";
    }
    else
        return false;
    ClearSelection();
    SetActive(index, true);
    BRENVIK_LOG("gui", kLogNotice, text, getName(), ", current idx = ", mActiveIndex);
    return true;
}

bool SCList::keyStateChanged(bool)
{
    // Once per change of the keyboard's state, never on repeats.
    for (int key : {juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::pageUpKey,
                    juce::KeyPress::pageDownKey})
        if (juce::KeyPress::isKeyCurrentlyDown(key))
            return Navigate(key);
    return false;
}

// ---- Rows ----

void SCList::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const std::string prefix = getName().toStdString() + "_Item_";
    for (int n = 1;; ++n)
    {
        SmartComponent* row = GetChild(prefix + std::to_string(n), false);
        if (row == nullptr)
            break;
        mRows.push_back(row);
        ++mVisibleRowCount;
        row->AddListener(this);
        if (SmartComponent* clean = GetCleanChild(*row))
            clean->AddListener(this);
    }
}

void SCList::UpdateChildrenBounds()
{
    if (!mFitOnChildResize)
    {
        SmartComponent::UpdateChildrenBounds();
        return;
    }
    for (SmartComponent* row : mRows)
        row->setBounds(row->getX(), row->getY(), getWidth(), row->getHeight());
    UpdateDrawableBounds();
    if (mHeightChangedSignal != nullptr)
        (*mHeightChangedSignal)(getHeight());
    if (mWidthChangedSignal != nullptr)
        (*mWidthChangedSignal)(getWidth());
}

void SCList::ReorganizeToFit(int firstIndex)
{
    if (firstIndex < 0 || mReorganizing)
        return;
    mReorganizing = true;
    mVisibleRowCount = 0;
    int top = 0;
    if (firstIndex > 0)
    {
        if (static_cast<size_t>(firstIndex - 1) >= mRows.size())
        {
            BRENVIK_LOG("gui", kLogError, "SCList: ReorganizeToFit called with invalid index ", firstIndex,
                        " (size = ", mRows.size(), ")");
            mReorganizing = false;
            return;
        }
        top = mRows[static_cast<size_t>(firstIndex - 1)]->getBottom();
    }
    for (size_t i = static_cast<size_t>(firstIndex); i < mRows.size(); ++i)
    {
        SmartComponent* row = mRows[i];
        if (!row->isVisible())
            continue;
        ++mVisibleRowCount;
        if (row->getY() != top)
            row->setTopLeftPosition(row->getX(), top);
        top += row->getHeight();
    }
    setBounds(getX(), getY(), getWidth(), top);
    mReorganizing = false;
}

void SCList::onSmartComponentResized(SmartComponent* component)
{
    if (component == nullptr || !mFitOnChildResize || mReorganizing)
        return;
    const auto found = std::find(mRows.begin(), mRows.end(), component);
    if (found != mRows.end())
        ReorganizeToFit(static_cast<int>(found - mRows.begin()));
}

bool SCList::onSmartComponentVisibilityChanging(SmartComponent* component, bool visible)
{
    if (component == nullptr || component->isVisible() == visible)
        return true;
    mVisibleRowCount += visible ? 1 : -1;
    return true;
}

void SCList::onSmartComponentDeleted(SmartComponent*)
{
    mRows.clear();
    mSelection.clear();
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
