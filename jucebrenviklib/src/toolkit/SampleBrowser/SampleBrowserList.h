#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class Button;
class MessagePopup;
class ZoomableComponent;

// How the rows of a sample browser list are drawn; the list owns it and its
// rows read it.
struct SampleBrowserItemStyle
{
    juce::Font font;
    juce::Colour textColour{juce::Colours::white};
    juce::Colour selectedTextColour{juce::Colours::white};
    int32_t justification = juce::Justification::left;
    int32_t textInset = 0;
    // Transparent white: no hover colour.
    juce::Colour hoverColour{juce::Colours::transparentWhite};
    float borderThickness = 0.0f;
    juce::Colour borderColour{juce::Colours::transparentWhite};
    juce::Colour selectedBorderColour{juce::Colours::transparentWhite};
    float cornerRadius = 0.0f;
    // Rows show file names with their extension.
    bool keepExtensions = true;
};

// What the old and the new sample browser lists share.
namespace SampleBrowserLists
{

// The list drawable's metrics, scaled: its text font, the x of its text
// area, its border thickness (0 without border, at least 0.1 with one) and
// its corner radius.
struct Metrics
{
    juce::Font font;
    int32_t textInset = 0;
    float borderThickness = 0.0f;
    float cornerRadius = 0.0f;
};
Metrics ReadMetrics(const DeclarativeUI::SmartComponent& list);
// The list's border thickness at the editor's scale: 0 without border, at
// least 0.1 with one.
float BorderThickness(const DeclarativeUI::SmartComponent& list);
// The drawable's metrics into style.
void ReadStyleMetrics(const DeclarativeUI::SmartComponent& list, SampleBrowserItemStyle& style);
// The whole look of the list's drawable into style, with its hover colour.
void ReadListLook(const DeclarativeUI::SmartComponent& list, std::optional<juce::Colour> hover,
                  SampleBrowserItemStyle& style);

// Adds row at the end of rows, shown and listened to by list; with
// container, its removal reaches container.
template <typename Row, typename List, typename Container>
Row& AddRow(List& list, std::vector<std::unique_ptr<Row>>& rows, std::unique_ptr<Row> row,
            Container* container)
{
    Row& added = *row;
    row->AddListener(&list);
    if (container != nullptr)
        row->SetContainer(container);
    list.addAndMakeVisible(*row);
    rows.push_back(std::move(row));
    return added;
}
// Takes the rows off list, then destroys them from the last.
template <typename Row> void ClearRows(juce::Component& list, std::vector<std::unique_ptr<Row>>& rows)
{
    for (auto& row : rows)
        list.removeChildComponent(row.get());
    while (!rows.empty())
        rows.pop_back();
}
// The nearest smart ancestor, which must scroll the list; throws
// std::runtime_error otherwise.
ZoomableComponent& FindScrollingParent(juce::Component& list);
// Scrolls a chosen row at the edge into view, and gives list the keyboard
// focus when it is on screen, remembering whether it wanted it.
void RevealAndFocus(juce::Component& list, ZoomableComponent* scroller, juce::Component& row,
                    bool& wantedFocusBefore);
// Gives list the keyboard focus unless it has it; losing the focus gives
// back whether it wanted it (and was enabled) before.
template <typename List> void TakeListFocus(List& list)
{
    if (list.hasKeyboardFocus(false))
        return;
    list.SetWantedFocusBefore(list.getWantsKeyboardFocus() && list.isEnabled());
    list.setWantsKeyboardFocus(true);
    if (list.isShowing())
        list.grabKeyboardFocus();
}
// The brand icon font, and glyph in it; fallback (UTF-8) when the font is
// not installed, so that no empty box shows.
juce::Font IconFont();
std::string IconText(const std::string& glyph, const juce::Font& font, const char* fallback);
// Asks question in popup with "Ok" (runs remove while list exists) and
// "Cancel"; nothing is removed before the answer.
void AskForRemoval(MessagePopup& popup, const std::string& question, juce::Component& list,
                   std::function<void()> remove);
// Tells in popup (when there is one) that a sample did not load, and why.
void ShowLoadingFailed(MessagePopup* popup, const std::string& reason);
// Shows shown and hides the other lists, each with its containers up to
// (not including) browser.
void ShowOnlyList(const juce::Component& browser, std::initializer_list<juce::Component*> lists,
                  const juce::Component* shown);
// Asks in list's popup before row goes; the list removes it with the
// answer. Nothing without a row or a popup.
template <typename List> void AskForRowRemoval(List& list, const juce::Component* row)
{
    MessagePopup* popup = list.GetMessagePopup();
    if (row == nullptr || popup == nullptr)
        return;
    const std::string name = row->getName().toStdString();
    AskForRemoval(*popup, list.GetRemovalQuestion(name), list, [&list, name] { list.RemoveItem(name); });
}

} // namespace SampleBrowserLists

// What both browsers' list bases keep alike: the folder they show, the
// selection by name and position, the scrolling container, the editor's
// popup and whether their layout waits.
class SampleBrowserListState
{
public:
    const std::string& GetSelectedName() const { return mSelectedName; }
    void SetFolderPath(const std::string& path) { mFolderPath = path; }
    const std::string& GetFolderPath() const { return mFolderPath; }
    void SetLayoutFrozen(bool frozen) { mLayoutFrozen = frozen; }
    ZoomableComponent* GetZoomableParent() const { return mZoomableParent; }
    // None until linked, or once the popup is gone.
    MessagePopup* GetMessagePopup() const;
    // What losing the keyboard focus gives back.
    void SetWantedFocusBefore(bool wanted) { mWantedFocusBefore = wanted; }

protected:
    ~SampleBrowserListState() = default;

    std::string mFolderPath;
    std::string mSelectedName;
    int64_t mSelectedIndex = -1;
    // Whether the list wanted the keyboard focus before a row took it.
    bool mWantedFocusBefore = false;
    // The word for what a row is, in removal questions.
    std::string mItemKind;
    ZoomableComponent* mZoomableParent = nullptr;
    bool mLayoutFrozen = false;
    // The editor's popup, which may go before the list.
    juce::Component::SafePointer<juce::Component> mMessagePopup;
};

// What the rows of both browsers' lists share: a remove button at the right
// end, square icons sized to the row, the hover fill and the list's frame.
class SampleBrowserRow : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    explicit SampleBrowserRow(const std::string& name);
    ~SampleBrowserRow() override;

    // Transparent white: no hover colour, and no repaints on mouse activity.
    void SetRowHoverColour(juce::Colour colour);
    Button* GetRemoveButton() const { return mRemoveButton.get(); }
    // Someone else destroys the button: forget it without destroying it.
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

protected:
    // Named name + "_Remove", listened to; shown from the start or not.
    void MakeRemoveButton(const juce::Font& iconFont, bool visible);
    // The remove button in colour, its off state with offAlpha.
    void SetRemoveButtonColours(juce::Colour colour, juce::uint8 offAlpha);
    // The list's border thickness and corner radius, in pixels.
    void ApplyFrame(float borderThickness, float cornerRadius);
    // The text starts after leading pixels and textInset and ends before
    // the remove button.
    void PlaceText(int leading, int textInset);
    // bounds for child, its glyph textHeight of the row height.
    void PlaceIcon(DeclarativeUI::SmartComponent& child, juce::Rectangle<int> bounds,
                   float textHeight = 0.6f);

    std::unique_ptr<Button> mRemoveButton;
};

// One row of a sample browser list: a bank folder or a sample file by name,
// with a remove button at its right end shown while the mouse is over the
// row, and a factory logo at its left end. Message thread only.
class SampleBrowserItem : public SampleBrowserRow, public MouseEnterGroup
{
public:
    using ItemStyle = SampleBrowserItemStyle;

    // Told when the user asks to remove an item.
    class Container
    {
    public:
        virtual ~Container() = default;
        virtual void onItemRemoved(SampleBrowserItem* item) = 0;
    };

    SampleBrowserItem(const std::string& name, bool readOnly, bool showLogo, const ItemStyle& style,
                      bool isAdditionalElement);
    ~SampleBrowserItem() override;

    // Normal or selected look.
    void SetColours(juce::Colour text, juce::Colour border);
    // The list's style, once the row's bounds are set.
    void ApplyStyle(const ItemStyle& style);

    void SetContainer(Container* container) { mContainer = container; }
    bool IsReadOnly() const { return mReadOnly; }
    bool IsAdditionalElement() const { return mIsAdditionalElement; }
    DeclarativeUI::SmartComponent* GetLogo() const { return mLogo.get(); }
    // The shown name: the file name, without extension unless kept.
    static std::string DisplayName(const std::string& name, bool keepExtension);

    void UpdateChildrenBounds() override;
    void focusLost(FocusChangeType cause) override;
    bool IsHovered() const override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    void OnMouseEnterGroup(const juce::MouseEvent& e) override;
    void OnMouseExitGroup(const juce::MouseEvent& e) override;

private:
    bool mWantedFocusBefore = false;
    bool mReadOnly;
    bool mIsAdditionalElement;
    bool mGroupHovered = false;
    std::unique_ptr<DeclarativeUI::SmartComponent> mLogo;
    Container* mContainer = nullptr;
};

// The common base of the old sample browser's bank and sample lists: a
// column of rows inside a scrolling container, one selected by name, and
// the removal of a row after the user confirmed it in the editor's message
// popup. The derived lists say which rows exist and what selecting and
// removing mean. Message thread only.
class SampleBrowserList : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public SampleBrowserItem::Container,
                          public SampleBrowserListState
{
public:
    using ItemStyle = SampleBrowserItemStyle;

    explicit SampleBrowserList(const std::string& name);
    ~SampleBrowserList() override;

    // Highlights the row whose key (file name, or stem without kept
    // extensions) is name; empty clears the selection.
    void SelectItemByName(const std::string& name);

    void UpdateAfterChildrenLoading() override;
    // Throws when the message popup or the scrolling container is missing.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics&) override {}
    void focusLost(FocusChangeType cause) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& e) override;
    // Asks the user before anything is removed.
    void onItemRemoved(SampleBrowserItem* item) override;

    // Places the rows; returns the content height.
    virtual int32_t LayoutItems() = 0;
    virtual void Populate(bool readOnly, bool withAdditionalElement) = 0;
    virtual void RemoveItem(const std::string& name) = 0;
    virtual void SelectItem(SampleBrowserItem* item) = 0;
    virtual std::string GetRemovalQuestion(const std::string& name) = 0;
    // The rows again from the folder, placed; keeps the selection's name.
    // Returns the content height.
    int32_t Rebuild(bool readOnly, bool withAdditionalElement);

    int64_t GetSelectedIndex() const { return mSelectedIndex; }
    const std::vector<std::unique_ptr<SampleBrowserItem>>& GetItems() const { return mItems; }
    ItemStyle& GetStyle() { return mStyle; }

protected:
    // Adds a row at the end, listened to; with container, its removal
    // reaches the list.
    SampleBrowserItem& AddItem(std::unique_ptr<SampleBrowserItem> item, bool container);
    void ClearItems();

    std::vector<std::unique_ptr<SampleBrowserItem>> mItems;
    std::string mAdditionalElementName;
    boost::signals2::signal<void(int)> mAdditionalElementSignal;
    ItemStyle mStyle;
};

} // namespace Brenvik::JuceBrenvikLib
