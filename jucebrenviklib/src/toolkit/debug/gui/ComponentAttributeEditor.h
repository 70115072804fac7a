#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib::Debug
{

// One row of a debug panel: the row name in a 100 by 40 label, then a
// one-line text field. The owning panel places the row, 40 high.
class ComponentAttributeEditor : public DeclarativeUI::SmartComponent
{
public:
    explicit ComponentAttributeEditor(const std::string& name);
    ~ComponentAttributeEditor() override;

    DeclarativeUI::SmartComponent& GetLabel() { return *mLabel; }
    juce::TextEditor& GetField() { return *mField; }
    const juce::TextEditor& GetField() const { return *mField; }

private:
    std::unique_ptr<DeclarativeUI::SmartComponent> mLabel;
    std::unique_ptr<juce::TextEditor> mField;
};

// The base of the panels that work on one component of the editor: its rows
// and the component they describe. Writing a row never applies it; the
// panels apply rows on Return or on focus loss. Message thread only.
class DebugComponentEditor : public DeclarativeUI::ISmartComponentListener,
                             public DeclarativeUI::SmartComponent,
                             public juce::TextEditor::Listener
{
public:
    explicit DebugComponentEditor(const std::string& name);
    ~DebugComponentEditor() override;

    // Refills the rows from the attached component, or empties them.
    virtual void UpdateFromComponent() = 0;

    // Listens to component (null detaches), then refills the rows.
    void AttachComponent(DeclarativeUI::SmartComponent* component);
    void DetachComponent() { AttachComponent(nullptr); }
    DeclarativeUI::SmartComponent* GetAttachedComponent() const { return mAttached; }

    // The first row of that name; null when none.
    ComponentAttributeEditor* FindAttributeEditor(const std::string& name) const;
    // Writes the field of the named row (with its change notification).
    void SetAttributeText(const std::string& name, const std::string& text);
    // The named row's text as an expression, truncated toward zero and kept
    // within 32 bits; 0 for an empty or missing row. Throws CException when
    // the text is not an expression.
    int32_t GetAttributeValue(const std::string& name) const;

    const std::vector<std::unique_ptr<ComponentAttributeEditor>>& GetRows() const { return mRows; }

    // A destroyed attached component is forgotten.
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

protected:
    // Appends a visible row that the panel listens to.
    ComponentAttributeEditor& AddAttributeEditor(const std::string& name);

private:
    DeclarativeUI::SmartComponent* mAttached = nullptr;
    std::vector<std::unique_ptr<ComponentAttributeEditor>> mRows;
};

// Dresses label as a panel title: left-justified, the popup-menu text
// colour, 16 design units high; shown, with text, as a child of parent.
void SetupTitleLabel(DeclarativeUI::SmartComponent& label, juce::Component& parent, const std::string& text);

} // namespace Brenvik::JuceBrenvikLib::Debug
