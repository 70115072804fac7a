/*
 * Lets the user copy one function to another from a popup menu on a toggle button. A click leads
 * from mouseDown through ShowMenu to OnMenuResult, which turns the chosen item into a target
 * number and emits signals inside one undo transaction. The copying itself is left to the handlers
 * connected to those signals. A signal exists only once RegisterSignalImpl has been asked for its
 * name, so emission skips the null ones.
 */
#include "morv/src/controller/CopyFunctionComponent.h"

#include <algorithm>
#include <exception>
#include <string>

#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib::Morv
{

namespace
{

constexpr const char* kCopyToSignal = "CopyTo";

// The member owns the signal and the table gets its raw pointer. Asking for a name twice destroys
// the first signal, and its connections with it.
template <typename Sig>
bool MakeSignal(Signals& table, std::unique_ptr<boost::signals2::signal<Sig>>& member,
                const std::string& name, SignalType type)
{
    // A new request replaces the old signal; the table must not keep
    // pointing at it.
    if (member != nullptr)
        table.mSignals.erase(name);
    member = std::make_unique<boost::signals2::signal<Sig>>();
    table.RegisterSignal(name, type, member.get());
    return true;
}

} // namespace

// undoHooks may be null: the copy then runs without an undo transaction.
CopyFunctionComponent::CopyFunctionComponent(const std::string& name, int index, IPresetUndoHooks* undoHooks)
    : Button(name, /*toggleable=*/true), mFunctionIndex(index), mUndoHooks(undoHooks)
{
}

CopyFunctionComponent::~CopyFunctionComponent()
{
    // The signals go before the button, last registered first.
    for (auto signal = mCopyToTargetSignals.rbegin(); signal != mCopyToTargetSignals.rend(); ++signal)
        signal->reset();
    mCopyToSignal.reset();
}

// The index counts from 0 but targets count from 1: index 1 is Function 2, so it offers 1, 3 and
// 4. An index outside 0 to 2 gets the targets of Function 4.
std::array<int, 3> CopyFunctionComponent::GetTargets() const
{
    switch (mFunctionIndex)
    {
    case 0:
        return {2, 3, 4};
    case 1:
        return {1, 3, 4};
    case 2:
        return {1, 2, 4};
    default:
        return {1, 2, 3};
    }
}

juce::PopupMenu CopyFunctionComponent::BuildMenu() const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    const std::array<int, 3> targets = GetTargets();
    // Item ids start at 1 because JUCE reports 0 for a menu dismissed without a choice.
    for (size_t item = 0; item < targets.size(); ++item)
        menu.addItem(static_cast<int>(item) + 1, "Copy to Function " + juce::String(targets[item]), true,
                     false);
    return menu;
}

void CopyFunctionComponent::OnMenuResult(int result)
{
    if (result < 1 || result > 3)
        return;
    // With index 1, result 2 picks the second of {1, 3, 4}: target 3, which emits CopyTo with 3,
    // then CopyTo3 from slot 2.
    const int target = GetTargets()[static_cast<size_t>(result - 1)];
    // Every parameter the copy writes joins one step, and nothing before or
    // after it does; the history is the controller's and outlives the view.
    IUndoSystem* undo = mUndoHooks != nullptr ? mUndoHooks->GetUndoSystem() : nullptr;
    // A transaction someone else opened is theirs to end, so none is begun or ended here.
    if (undo != nullptr && undo->IsTransactionOpen())
        undo = nullptr;
    if (undo != nullptr)
        undo->BeginTransaction("Copy Function " +
                                   std::to_string(std::min(std::max(mFunctionIndex, 0), 3) + 1) +
                                   " to Function " + std::to_string(target),
                               true);
    // Ends the transaction on every way out, including the early return and a throwing handler. It
    // keeps its own copy of the pointer because the button may be deleted by then.
    struct TransactionEnd
    {
        IUndoSystem* undo;
        ~TransactionEnd()
        {
            if (undo != nullptr)
                undo->EndTransaction(false);
        }
    } end{undo};
    const juce::Component::SafePointer<CopyFunctionComponent> self(this);
    if (mCopyToSignal != nullptr)
        (*mCopyToSignal)(target);
    // A handler may have closed the view.
    if (self == nullptr)
        return;
    if (auto& signal = mCopyToTargetSignals[static_cast<size_t>(target - 1)]; signal != nullptr)
        (*signal)();
}

void CopyFunctionComponent::mouseDown(const juce::MouseEvent& e)
{
    if (IgnoresMouse())
        return;
    // The base class handles the click first, so the toggle state tested below is the one after
    // it, and the button may no longer exist.
    const juce::Component::SafePointer<CopyFunctionComponent> self(this);
    Button::mouseDown(e);
    if (self != nullptr && GetToggleState() && IsPopupClick(e))
        ShowMenu();
}

void CopyFunctionComponent::ShowMenu()
{
    // Asynchronous: the host's loop keeps running while the menu is open; a
    // menu whose button went meanwhile announces nothing.
    const juce::Component::SafePointer<CopyFunctionComponent> self(this);
    BuildMenu().showMenuAsync(
        juce::PopupMenu::Options().withTargetComponent(this),
        [self](int result)
        {
            if (self == nullptr)
                return;
            // An exception must not escape into the message loop that runs this callback.
            try
            {
                self->OnMenuResult(result);
            }
            catch (const std::exception& error)
            {
                DeclarativeUI::LogCallbackException("CopyFunctionComponent menu", error.what());
            }
            catch (...)
            {
                DeclarativeUI::LogCallbackException("CopyFunctionComponent menu", "unknown exception");
            }
        });
}

bool CopyFunctionComponent::RegisterSignalImpl(const std::string& name)
{
    if (name == kCopyToSignal)
        return MakeSignal(*this, mCopyToSignal, name, e_void_int);
    for (size_t target = 0; target < mCopyToTargetSignals.size(); ++target)
    {
        if (name == kCopyToSignal + std::to_string(target + 1))
            return MakeSignal(*this, mCopyToTargetSignals[target], name, e_void_void);
    }
    return Button::RegisterSignalImpl(name);
}

} // namespace Brenvik::JuceBrenvikLib::Morv
