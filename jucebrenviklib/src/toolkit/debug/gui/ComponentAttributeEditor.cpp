/*
 * Builds the label-and-field rows of the debug panels and tracks the component they describe. A
 * panel derived from DebugComponentEditor adds its rows with AddAttributeEditor; AttachComponent
 * then moves the listener registration and calls the panel's own UpdateFromComponent. Rows are
 * looked up by component name, so that name is the key for both writing and reading a field.
 * mAttached is null whenever nothing is attached, including after a deletion notice.
 */
#include "jucebrenviklib/src/toolkit/debug/gui/ComponentAttributeEditor.h"

#include <cmath>
#include <limits>

#include "basictools/math/ArithmeticExpression.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"

namespace Brenvik::JuceBrenvikLib::Debug
{

using DeclarativeUI::SmartComponent;

ComponentAttributeEditor::ComponentAttributeEditor(const std::string& name)
    : SmartComponent(name), mLabel(std::make_unique<SmartComponent>(name + "_label")),
      mField(std::make_unique<juce::TextEditor>())
{
    const juce::Colour text = CSingleton<AColour>::GetInstance()->GetColour("popupmenu-text");
    mLabel->GetTextPart().SetJustification(juce::Justification::left);
    mLabel->setBounds(0, 0, 100, 40);
    mLabel->SetTextColour(text);
    mLabel->SetText(name);
    addAndMakeVisible(mLabel.get());
    // Starts where the 100-wide label ends; 10 down and 20 high centres the field in the 40-high
    // row.
    mField->setBounds(100, 10, 250, 20);
    addAndMakeVisible(mField.get());
}

ComponentAttributeEditor::~ComponentAttributeEditor()
{
    mField.reset();
    mLabel.reset();
}

DebugComponentEditor::DebugComponentEditor(const std::string& name)
    : ISmartComponentListener(name), SmartComponent(name)
{
}

DebugComponentEditor::~DebugComponentEditor()
{
    // Detaches by hand and not through DetachComponent: that would call UpdateFromComponent, which
    // is pure virtual here, and the derived panel is already gone.
    if (mAttached != nullptr)
        mAttached->RemoveListener(this);
    mAttached = nullptr;
    for (const auto& row : mRows)
        row->GetField().removeListener(this);
    while (!mRows.empty())
        mRows.pop_back();
}

void DebugComponentEditor::AttachComponent(SmartComponent* component)
{
    // The old component must drop this listener before the pointer moves on, or it would go on
    // notifying a panel that no longer describes it.
    if (mAttached != nullptr && mAttached != component)
        mAttached->RemoveListener(this);
    mAttached = component;
    if (mAttached != nullptr)
        mAttached->AddListener(this);
    UpdateFromComponent();
}

void DebugComponentEditor::onSmartComponentDeleted(SmartComponent* component)
{
    if (component != mAttached)
        return;
    // Cleared without RemoveListener, since the component is being destroyed. The refill then runs
    // with a null mAttached, which every UpdateFromComponent has to accept.
    mAttached = nullptr;
    UpdateFromComponent();
}

ComponentAttributeEditor* DebugComponentEditor::FindAttributeEditor(const std::string& name) const
{
    for (const auto& row : mRows)
    {
        if (row->getName().toStdString() == name)
            return row.get();
    }
    return nullptr;
}

void DebugComponentEditor::SetAttributeText(const std::string& name, const std::string& text)
{
    // A name without a row is ignored.
    if (ComponentAttributeEditor* row = FindAttributeEditor(name))
        row->GetField().setText(juce::String::fromUTF8(text.c_str()), true);
}

int32_t DebugComponentEditor::GetAttributeValue(const std::string& name) const
{
    const ComponentAttributeEditor* row = FindAttributeEditor(name);
    if (row == nullptr)
        return 0;
    const std::string text = row->GetField().getText().toStdString();
    if (text.empty())
        return 0;
    const double value = ArithmeticExpression::Evaluate(text, VariableMap());
    // The evaluator refuses results that are not finite.
    const double truncated = std::trunc(value);
    // Clamping comes before the cast, because converting an out-of-range double to an integer is
    // undefined. Both limits are exact as doubles. A result of 3000000000 gives 2147483647, and
    // -2.7 gives -2.
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(truncated < lowest ? lowest : (truncated > highest ? highest : truncated));
}

ComponentAttributeEditor& DebugComponentEditor::AddAttributeEditor(const std::string& name)
{
    mRows.push_back(std::make_unique<ComponentAttributeEditor>(name));
    // The row lives on the heap, so this reference stays good when later rows make the vector
    // grow.
    ComponentAttributeEditor& row = *mRows.back();
    row.GetField().addListener(this);
    addAndMakeVisible(&row);
    return row;
}

// The parent shows the label but does not own it; the caller keeps it alive.
void SetupTitleLabel(SmartComponent& label, juce::Component& parent, const std::string& text)
{
    const juce::Colour colour = CSingleton<AColour>::GetInstance()->GetColour("popupmenu-text");
    label.GetTextPart().SetJustification(juce::Justification::left);
    label.SetTextColour(colour);
    // The text part keeps sizes in design units: 16 divided by the scale.
    label.GetTextPart().SetFontSize(16.0f);
    label.SetText(text);
    label.setVisible(true);
    parent.addAndMakeVisible(&label);
}

} // namespace Brenvik::JuceBrenvikLib::Debug
