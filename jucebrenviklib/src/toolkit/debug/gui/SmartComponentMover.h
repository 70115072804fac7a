#pragma once

#include <map>
#include <string>

#include "jucebrenviklib/src/toolkit/debug/gui/ComponentAttributeEditor.h"

namespace Brenvik::JuceBrenvikLib::Debug
{

// Shows the selected component's name, position and size and moves or
// resizes it: by typed values (Return), by a Shift-drag on the component,
// or by the arrow keys after a Shift-press. Message thread only.
class SmartComponentMover : public DebugComponentEditor
{
public:
    explicit SmartComponentMover(const std::string& name);
    ~SmartComponentMover() override;

    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& e) override;
    void UpdateFromComponent() override;
    bool keyPressed(const juce::KeyPress& key) override;
    // Applies "x", "y", "w" and "h"; a text that is no expression is logged
    // and leaves the component as it is.
    void textEditorReturnKeyPressed(juce::TextEditor& field) override;
    void UpdateChildrenBounds() override;

    DeclarativeUI::SmartComponent& GetTitle() { return mTitle; }

private:
    DeclarativeUI::SmartComponent mTitle;
    juce::Point<int> mDragStart;
};

// Shows the name, value and display name of the selected widget's current
// parameter and remembers a display name typed for it, once per parameter.
class SmartComponentParamEditor : public DebugComponentEditor
{
public:
    explicit SmartComponentParamEditor(const std::string& name);
    ~SmartComponentParamEditor() override;

    void UpdateFromComponent() override;
    void UpdateChildrenBounds() override;
    void textEditorReturnKeyPressed(juce::TextEditor& field) override;
    void textEditorFocusLost(juce::TextEditor& field) override;

    const std::string& GetCurrentParamName() const { return mCurrentParamName; }
    const std::map<std::string, std::string>& GetDisplayNames() const { return mDisplayNames; }
    DeclarativeUI::SmartComponent& GetTitle() { return mTitle; }

private:
    void StoreDisplayName(juce::TextEditor& field);

    std::string mCurrentParamName;
    std::map<std::string, std::string> mDisplayNames;
    DeclarativeUI::SmartComponent mTitle;
};

// Records child's bounds in every layout entry that parent keeps for it:
// fractions of the parent's size (kept when the parent has none) and design
// pixels (the bounds over the parent's scale).
void UpdateLayoutEntries(DeclarativeUI::SmartComponent& parent, const DeclarativeUI::SmartComponent& child);

} // namespace Brenvik::JuceBrenvikLib::Debug
