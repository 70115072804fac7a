#include "jucebrenviklib/src/toolkit/debug/gui/SmartComponentMover.h"

#include <algorithm>
#include <cstdio>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

namespace Brenvik::JuceBrenvikLib::Debug
{

using DeclarativeUI::SmartComponent;

namespace
{

constexpr const char* kMoverRows[] = {"title", "x", "y", "w", "h"};
constexpr const char* kParamRows[] = {"param", "val", "display_name"};

// Rows at x 50, 40 high, at least 350 wide, one below the other.
void PlaceRows(const std::vector<std::unique_ptr<ComponentAttributeEditor>>& rows)
{
    int y = 50;
    for (const auto& row : rows)
    {
        row->setBounds(50, y, std::max(350, row->getWidth()), 40);
        y += row->getHeight();
    }
}

} // namespace

void UpdateLayoutEntries(SmartComponent& parent, const SmartComponent& child)
{
    const double width = parent.getWidth();
    const double height = parent.getHeight();
    const double scale = parent.GetScale() > 0.0f ? parent.GetScale() : 1.0f;
    // The parent hands its entries out read-only; they are its own,
    // non-const objects.
    for (const SmartComponent::RecordedChild& entry : parent.GetRecordedChildren())
    {
        if (entry.child.get() != &child)
            continue;
        auto& record = const_cast<SmartComponent::RecordedChild&>(entry);
        if (width > 0.0 && height > 0.0)
        {
            record.relX = child.getX() / width;
            record.relY = child.getY() / height;
            record.relW = child.getWidth() / width;
            record.relH = child.getHeight() / height;
        }
        record.absX = child.getX() / scale;
        record.absY = child.getY() / scale;
        record.absW = child.getWidth() / scale;
        record.absH = child.getHeight() / scale;
    }
}

SmartComponentMover::SmartComponentMover(const std::string& name)
    : DebugComponentEditor(name), mTitle(name + "_title")
{
    for (const char* row : kMoverRows)
        AddAttributeEditor(row);
    SetupTitleLabel(mTitle, *this, "Component Mover");
}

SmartComponentMover::~SmartComponentMover()
{
    for (const auto& row : GetRows())
        row->GetField().removeListener(this);
}

void SmartComponentMover::onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent& e)
{
    SmartComponent* component = GetAttachedComponent();
    if (component == nullptr)
        return;
    if (e.mods.isShiftDown())
    {
        setWantsKeyboardFocus(true);
        // Only a panel on screen can take the focus.
        if (isShowing())
            grabKeyboardFocus();
        mDragStart = component->getPosition();
    }
    else
    {
        // Passes the focus on to a child or an ancestor.
        setWantsKeyboardFocus(false);
        if (hasKeyboardFocus(false))
            grabKeyboardFocus();
    }
    UpdateFromComponent();
}

void SmartComponentMover::onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent& e)
{
    SmartComponent* component = GetAttachedComponent();
    if (component == nullptr || !e.mods.isShiftDown())
        return;
    if (auto* parent = dynamic_cast<SmartComponent*>(component->getParentComponent()))
    {
        int x = mDragStart.x + e.getDistanceFromDragStartX();
        int y = mDragStart.y + e.getDistanceFromDragStartY();
        x = std::max(0, std::min(x, parent->getWidth() - component->getWidth()));
        y = std::max(0, std::min(y, parent->getHeight() - component->getHeight()));
        component->setTopLeftPosition(x, y);
        UpdateLayoutEntries(*parent, *component);
    }
    UpdateFromComponent();
}

void SmartComponentMover::UpdateFromComponent()
{
    const SmartComponent* component = GetAttachedComponent();
    if (component == nullptr)
    {
        for (const char* row : kMoverRows)
            SetAttributeText(row, "");
        return;
    }
    SetAttributeText("title", component->getName().toStdString());
    SetAttributeText("x", std::to_string(component->getX()));
    SetAttributeText("y", std::to_string(component->getY()));
    SetAttributeText("w", std::to_string(component->getWidth()));
    SetAttributeText("h", std::to_string(component->getHeight()));
}

bool SmartComponentMover::keyPressed(const juce::KeyPress& key)
{
    SmartComponent* component = GetAttachedComponent();
    if (component == nullptr)
        return false;
    int x = component->getX();
    int y = component->getY();
    const int w = component->getWidth();
    const int h = component->getHeight();
    const juce::Component* parent = component->getParentComponent();
    const juce::Rectangle<int> area = parent != nullptr
                                          ? parent->getLocalBounds()
                                          : juce::Desktop::getInstance().getDisplays().getTotalBounds(true);
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey)
        y = std::max(0, std::min(y - 1, area.getHeight() - h));
    else if (code == juce::KeyPress::downKey)
        y = std::max(0, std::min(y + 1, area.getHeight() - h));
    else if (code == juce::KeyPress::leftKey)
        x = std::max(0, std::min(x - 1, area.getWidth() - w));
    else if (code == juce::KeyPress::rightKey)
        x = std::max(0, std::min(x + 1, area.getWidth() - w));
    else
        return false;
    component->setTopLeftPosition(x, y);
    if (auto* smartParent = dynamic_cast<SmartComponent*>(component->getParentComponent()))
        UpdateLayoutEntries(*smartParent, *component);
    return true;
}

void SmartComponentMover::textEditorReturnKeyPressed(juce::TextEditor& field)
{
    SmartComponent* component = GetAttachedComponent();
    const auto& rows = GetRows();
    const bool ours = std::any_of(rows.begin(), rows.end(),
                                  [&field](const auto& row) { return &row->GetField() == &field; });
    if (component == nullptr || !ours)
        return;
    try
    {
        const juce::Rectangle<int> bounds(GetAttributeValue("x"), GetAttributeValue("y"),
                                          GetAttributeValue("w"), GetAttributeValue("h"));
        component->setBounds(bounds);
    }
    catch (const CException& e)
    {
        BRENVIK_LOG("gui", kLogError, "[Component Mover] ", e.what());
    }
}

void SmartComponentMover::UpdateChildrenBounds()
{
    mTitle.setBounds(25, 0, getWidth(), 50);
    PlaceRows(GetRows());
}

SmartComponentParamEditor::SmartComponentParamEditor(const std::string& name)
    : DebugComponentEditor(name), mTitle(name + "_title")
{
    for (const char* row : kParamRows)
        AddAttributeEditor(row);
    // Only the display name is heard.
    for (const auto& row : GetRows())
    {
        if (row->getName() != "display_name")
            row->GetField().removeListener(this);
    }
    SetupTitleLabel(mTitle, *this, "Param Editor");
}

SmartComponentParamEditor::~SmartComponentParamEditor()
{
    for (const auto& row : GetRows())
        row->GetField().removeListener(this);
}

void SmartComponentParamEditor::UpdateFromComponent()
{
    auto* widget = dynamic_cast<IViewControlled*>(GetAttachedComponent());
    if (widget == nullptr || !widget->HasController())
    {
        for (const char* row : kParamRows)
            SetAttributeText(row, "");
        return;
    }
    const std::string name = widget->GetParamName();
    const auto stored = mDisplayNames.find(name);
    const std::string displayName =
        stored != mDisplayNames.end() ? stored->second : widget->GetParamDisplayName();
    char value[64];
    std::snprintf(value, sizeof value, "%.4f",
                  static_cast<double>(widget->GetParameterController().GetValue()));
    mCurrentParamName = name;
    SetAttributeText("param", name);
    SetAttributeText("val", value);
    SetAttributeText("display_name", displayName);
}

void SmartComponentParamEditor::UpdateChildrenBounds()
{
    mTitle.setBounds(25, 0, getWidth(), 50);
    for (const auto& row : GetRows())
        addAndMakeVisible(row.get());
    PlaceRows(GetRows());
}

void SmartComponentParamEditor::textEditorReturnKeyPressed(juce::TextEditor& field)
{
    StoreDisplayName(field);
}

void SmartComponentParamEditor::textEditorFocusLost(juce::TextEditor& field)
{
    StoreDisplayName(field);
}

void SmartComponentParamEditor::StoreDisplayName(juce::TextEditor& field)
{
    if (GetAttachedComponent() == nullptr || mCurrentParamName.empty())
        return;
    mDisplayNames.emplace(mCurrentParamName, field.getText().toStdString());
}

} // namespace Brenvik::JuceBrenvikLib::Debug
