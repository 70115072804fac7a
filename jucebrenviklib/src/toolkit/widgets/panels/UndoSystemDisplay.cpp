/*
 * Shows the undo history in two ways: a panel whose child buttons undo and redo, and a list whose
 * rows are the states of the history. Both listen to the undo system through the getter and
 * rebuild what they show in OnUndoSystemChanged, which they also call once during setup. User
 * input goes the other way, from a click to Undo or Redo and from a selected row to
 * GoToTransaction. Without a getter both stay passive.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/UndoSystemDisplay.h"

#include <algorithm>
#include <climits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/Undo/IUndoSystemGetter.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The buttons' tooltips are their protected state.
struct UndoTooltipAccess : DeclarativeUI::SmartComponent
{
    // Naming the member through the derived struct is what makes the access legal. The pointer
    // still has the type of the base class that declares the member, so it can be applied to a
    // Button.
    static constexpr auto kTooltip = &UndoTooltipAccess::mTooltipText;
};

// Without a preset manager the getter is null, which both views accept.
IUndoSystemGetter* UndoGetterOf(const DeclarativeUI::UIBuilder& builder)
{
    WrapperLib::PresetManager* manager = builder.GetPresetManager();
    return manager != nullptr ? manager->GetUndoSystemGetter() : nullptr;
}

// A missing child and a child that is not a Button both come out of the cast as null, so both
// throw.
Button* UndoButtonChild(DeclarativeUI::SmartComponent& display, const char* name)
{
    auto* button = dynamic_cast<Button*>(display.GetChild(name, false));
    if (button == nullptr)
        BRENVIK_THROW(display.getName().toStdString() + ": needs a button child '" + name + "'");
    return button;
}

} // namespace

// Lengths are in bytes, and a text exactly as long as the maximum is already cut. With maximum 150
// and keep 147, a text of 200 bytes becomes its first 147 plus the ellipsis; if the byte at index
// 147 continues a UTF-8 character, the cut moves back to that character's start. A maximum below 4
// turns shortening off.
std::string ShortenUndoTooltip(const std::string& text, size_t maximum, size_t keep,
                               const std::string& ellipsis)
{
    if (maximum < 4 || text.size() < maximum)
        return text;
    // An end equal to the size is allowed below: indexing a string there gives the null character,
    // which is no continuation byte.
    size_t end = std::min(keep, text.size());
    // Never inside a character: back off over continuation bytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u)
        --end;
    return text.substr(0, end) + ellipsis;
}

// ---- The buttons ----

UndoSystemDisplay::UndoSystemDisplay(const std::string& name, IUndoSystemGetter* getter)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mGetter(getter)
{
}

UndoSystemDisplay::~UndoSystemDisplay()
{
    // The flag is set only after the listener was added, so a build that failed earlier removes
    // nothing and a null getter is not used.
    if (mRegistered)
        mGetter->RemoveUndoSystemListener(this);
    for (Button* button : {mUndoButton, mRedoButton, mHistoryButton})
        if (button != nullptr)
            button->RemoveListener(this);
}

UndoSystemDisplay* UndoSystemDisplay::Create(const XmlNode* element, const std::string& name,
                                             DeclarativeUI::SShared& shared,
                                             DeclarativeUI::UIBuilder& builder)
{
    // Held by a unique pointer so that a throw while reading the attribute frees it; release hands
    // it to the caller.
    auto display = std::make_unique<UndoSystemDisplay>(name, UndoGetterOf(builder));
    display->SetTooltipMaxLength(
        WidgetAttributeReader(element, shared).Integer("tooltip-max-length", 150, INT_MAX));
    return display.release();
}

void UndoSystemDisplay::SetTooltipMaxLength(int maximum)
{
    // A maximum of 150 keeps 147, leaving three bytes for the ellipsis; 5 would keep 2, so the
    // floor of 3 applies. Zero and negative maximums become 0, which ShortenUndoTooltip takes as
    // no limit.
    mTooltipMaxLength = maximum < 1 ? 0 : static_cast<size_t>(maximum);
    mKeptLength = std::max<size_t>(mTooltipMaxLength > 3 ? mTooltipMaxLength - 3 : 0, 3);
}

void UndoSystemDisplay::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Without a getter the three buttons are not even required.
    if (mGetter == nullptr)
        return;
    mUndoButton = UndoButtonChild(*this, "Undo");
    mRedoButton = UndoButtonChild(*this, "Redo");
    mHistoryButton = UndoButtonChild(*this, "ShowHistory");
    for (Button* button : {mUndoButton, mRedoButton, mHistoryButton})
        button->AddListener(this);
    // Comes after the button checks, so a throw for a missing child leaves no listener behind in
    // the undo system.
    mGetter->AddUndoSystemListener(this);
    mRegistered = true;
    OnUndoSystemChanged();
}

void UndoSystemDisplay::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent&)
{
    // A click on the "ShowHistory" button ends here.
    if (mGetter == nullptr || component == nullptr || (component != mUndoButton && component != mRedoButton))
        return;
    auto* button = static_cast<Button*>(component);
    // An undo or redo may lead to the button being deleted, so it is touched afterwards only if
    // this pointer still holds.
    const juce::Component::SafePointer<Button> safe(button);
    if (component == mUndoButton)
        mGetter->GetUndoSystem().Undo();
    else
        mGetter->GetUndoSystem().Redo();
    if (safe != nullptr)
        button->SetToggleState(false);
}

void UndoSystemDisplay::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                                   const juce::MouseEvent&)
{
    // Rebuilds the tooltips as the pointer arrives, so that they name the present transactions.
    if (component != nullptr &&
        (component == mUndoButton || component == mRedoButton || component == mHistoryButton))
        OnUndoSystemChanged();
}

void UndoSystemDisplay::OnUndoSystemChanged()
{
    if (mGetter == nullptr || mUndoButton == nullptr || mRedoButton == nullptr)
        return;
    const IUndoSystem& undo = mGetter->GetUndoSystem();
    const int32_t current = undo.GetCurrentTransactionNumber();
    mUndoButton->setEnabled(undo.CanUndo());
    mRedoButton->setEnabled(undo.CanRedo());
    // Undo names the current transaction and redo the one after it: at state 2, undo quotes name 2
    // and redo name 3. The verb stands alone when the step is not possible or
    // GetTooltipDisplayOnlyParamName is true.
    const auto tooltip = [&](Button& button, bool can, const char* verb, int32_t state)
    {
        const std::string text = can && !button.GetTooltipDisplayOnlyParamName()
                                     ? std::string(verb) + " \"" + undo.GetTransactionName(state) + "\""
                                     : std::string(verb);
        button.*UndoTooltipAccess::kTooltip =
            ShortenUndoTooltip(text, mTooltipMaxLength, mKeptLength, mEllipsis);
    };
    tooltip(*mUndoButton, undo.CanUndo(), "Undo", current);
    tooltip(*mRedoButton, undo.CanRedo(), "Redo", current + 1);
}

// ---- The history list ----

UndoSystemDisplayList::UndoSystemDisplayList(const std::string& name, IUndoSystemGetter* getter,
                                             const SResultListInfos& infos)
    : ResultList(name, infos, *this, ""), mGetter(getter), mRows(1)
{
    if (mGetter != nullptr)
        mGetter->AddUndoSystemListener(this);
    // A single column spans the full width, because a row is just a transaction name.
    SResultListColumn column;
    column.widthRatio = 1.0f;
    column.insetRatio = 0.005f;
    column.justification = juce::Justification::centredLeft;
    mColumns.push_back(column);
    mExtraRows = 0;
    SetMarqueeEnabled(true);
    // Fills the rows at once; without a getter mRows keeps the single entry it was created with.
    OnUndoSystemChanged();
}

UndoSystemDisplayList::~UndoSystemDisplayList()
{
    if (mGetter != nullptr)
        mGetter->RemoveUndoSystemListener(this);
}

UndoSystemDisplayList* UndoSystemDisplayList::Create(const XmlNode* element, const std::string& name,
                                                     DeclarativeUI::SShared& shared,
                                                     DeclarativeUI::UIBuilder& builder)
{
    const SResultListInfos infos = ResultListStyle::InitFromXML(element, name, shared);
    auto list = std::make_unique<UndoSystemDisplayList>(name, UndoGetterOf(builder), infos);
    list->SetTextGradient(WidgetAttributeReader(element, shared).Flag("text-gradient", true));
    return list.release();
}

std::string UndoSystemDisplayList::GetCellText(int row, int) const
{
    return row >= 0 && row < GetRowCount() ? mRows[static_cast<size_t>(row)] : std::string();
}

void UndoSystemDisplayList::OnRowsChanged()
{
    // The hovered index may now point at a different row, so it is dropped.
    mHoveredRow = -1;
    LayOutNewRows();
    repaint();
    EmitListChanged();
}

void UndoSystemDisplayList::NotifySelectionChanged(const std::vector<int>& selection)
{
    // Code run by the base notification may delete this list, so members are read only after this
    // pointer is checked.
    const juce::Component::SafePointer<UndoSystemDisplayList> self(this);
    ResultList::NotifySelectionChanged(selection);
    // A selection of several rows, or of none, names no state to go to.
    if (self == nullptr || mGetter == nullptr || selection.size() != 1)
        return;
    IUndoSystem& undo = mGetter->GetUndoSystem();
    // The row already current moves nothing.
    if (selection.front() != undo.GetCurrentTransactionNumber())
        undo.GoToTransaction(selection.front());
}

void UndoSystemDisplayList::AdjustRowColours(int row, juce::Colour& primary, juce::Colour&) const
{
    if (!mTextGradient)
        return;
    const int rows = GetRowCount();
    // The factor climbs from 0.6 at the first row to 1.0 at the last: of five rows, row 2 gets
    // 0.8. A row on its own takes 1.0, which avoids dividing by zero.
    const float factor =
        rows > 1 ? 0.6f + 0.4f * static_cast<float>(row) / static_cast<float>(rows - 1) : 1.0f;
    primary = primary.withBrightness(std::min(1.0f, primary.getBrightness() * factor));
}

void UndoSystemDisplayList::OnUndoSystemChanged()
{
    if (mGetter == nullptr)
        return;
    const IUndoSystem& undo = mGetter->GetUndoSystem();
    const int32_t current = undo.GetCurrentTransactionNumber();
    const int32_t count = std::max(0, undo.GetNumberOfTransactions());
    mRows.clear();
    // Both ends are included, so three transactions give four rows, 0 to 3, and a row's index is
    // the number GoToTransaction takes. A count of zero still gives row 0.
    for (int32_t i = 0; i <= count; ++i)
        mRows.push_back(undo.GetTransactionName(i));
    // Set directly and not through NotifySelectionChanged, so a refresh does not itself ask for a
    // jump in the history.
    mSelection = {current};
    mHoveredRow = -1;
    LayOutNewRows();
    repaint();
    EmitListChanged();
    if (GetZoomable() == nullptr)
        return;
    // The current state shows as the third visible row.
    const int first = current >= 3 ? current - 2 : 0;
    // At transaction 5 the top row is 3, so 5 comes third; up to transaction 2 the list starts at
    // row 0. It also goes to the top when the wanted first row does not exist.
    SetScrollY(GetRowCount() > first ? first * GetRowHeight() : 0);
}

void UndoSystemDisplayList::EmitListChanged()
{
    // The signal is optional; without one the change is simply not announced.
    if (mListChangedSignal != nullptr)
        (*mListChangedSignal)();
}

} // namespace Brenvik::JuceBrenvikLib
