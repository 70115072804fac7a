/*
 * Builds a list whose rows are made at run time by copying one hidden template child. Reading the
 * element yields plain settings; once the children are loaded the template is looked up and the
 * first rows are made, and later slots add or remove rows at the back. New rows pass through
 * AddRow, which clones the template, hands the copy to the component tree, wires its connections
 * and lays out. mRows holds plain pointers, in row order, to children the tree owns. A layout
 * changes the list's own height and so can set off another, which mLayingOut stops.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/DynaList.h"

#include <climits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"
#include "jucebrenviklib/src/toolkit/graphics/Shadower.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Spinner.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

// Checks that the attribute is there before reading it, since the read alone would give an empty
// default. The context leads the error text, as in "connect: Attribute (dest) required not
// defined".
std::string DynaListRequiredText(const XmlNode* element, const XmlNode* style, SShared& shared,
                                 const char* name, const std::string& context)
{
    XMLUtils::RequireAttribute(XMLUtils::GetAttribute(name, element, style), __FILE__, __LINE__, name,
                               context);
    return XMLUtils::GetAttributeWithConstants(shared, name, "", element, style);
}

// The row itself is a candidate, not just what lies below it: a connection that names the template
// means the row's root, such as 0T in row 0.
SmartComponent* DynaListFind(SmartComponent& row, const std::string& name)
{
    return row.getName().toStdString() == name ? &row : row.GetChild(name, true);
}

} // namespace

DynaList::DynaList(const std::string& name, DynaListAttributes attributes)
    : Flex(name), DynaListAttributes(std::move(attributes))
{
    // This is the inherited member, already filled from the moved argument. A grid leaves the flex
    // settings alone because LayoutRows places its rows by hand.
    if (display != DynaListDisplay::Vertical)
        return;
    SetDirection(juce::FlexBox::Direction::column);
    mFlexBox.alignContent = juce::FlexBox::AlignContent::stretch;
    mFlexBox.alignItems = juce::FlexBox::AlignItems::stretch;
    mFlexBox.justifyContent = juce::FlexBox::JustifyContent::spaceAround;
    mFillWidth = true;
}

DynaListAttributes DynaList::GetDynaListAttributes(const XmlNode* element, const std::string& name,
                                                   SShared& shared)
{
    const WidgetAttributeReader read(element, shared);
    DynaListAttributes attributes;
    attributes.templateName = DynaListRequiredText(element, read.Style(), shared, "template-comp", name);
    if (const XmlAttribute* count = read.Find("initial-nb-elem"))
    {
        const double value = XMLUtils::EvaluateWithConstants(shared, ValueOf(count));
        // Written as a negated comparison so that NaN is refused along with negative numbers. A
        // fraction is dropped by the cast below: 2.5 gives 2 rows.
        if (!(value >= 0.0))
            BRENVIK_THROW(name + ": initial-nb-elem must be a count (" + std::string(ValueOf(count)) + ")");
        attributes.initialRowCount =
            value >= static_cast<double>(kMaxRows) ? kMaxRows + 1 : static_cast<uint64_t>(value);
    }
    attributes.spacing = read.Integer("padding", 0, INT_MAX);
    // The match is exact: "Grid" or an unknown word gives the vertical list without an error.
    attributes.display =
        read.Text("display", "vertical") == "grid" ? DynaListDisplay::Grid : DynaListDisplay::Vertical;
    // Connections are kept as names here, because the rows they join do not exist yet. A missing
    // attribute therefore fails while reading, even for a list with no rows, but a name that
    // matches no component fails only when a row is made.
    if (const XMLUtils::FoundNode signals = XMLUtils::FindChildNode(element, "signals"))
        UIBuilderUtils::ForEachChildNode(
            signals.node, shared, "connect",
            [&](const XmlNode* connect)
            {
                DynaListConnection connection;
                connection.src = DynaListRequiredText(connect, nullptr, shared, "src", "connect");
                connection.signal = DynaListRequiredText(connect, nullptr, shared, "signal", "connect");
                connection.dest = DynaListRequiredText(connect, nullptr, shared, "dest", "connect");
                connection.slot = DynaListRequiredText(connect, nullptr, shared, "slot", "connect");
                attributes.connections.push_back(std::move(connection));
            },
            0);
    return attributes;
}

// Returns a plain pointer whose ownership passes to the caller. If the attributes are bad the
// exception leaves before a list exists.
DynaList* DynaList::Create(const XmlNode* element, const std::string& name, SShared& shared)
{
    return new DynaList(name, GetDynaListAttributes(element, name, shared));
}

// ---- Rows ----

void DynaList::ResizeRows(uint64_t count)
{
    // Too large a count is refused whole, not cut to the limit, and the rows stay as they are.
    if (count > kMaxRows)
    {
        BRENVIK_LOG("gui", kLogError, getName(), ": refused ", count, " rows (at most ", kMaxRows, ")");
        return;
    }
    if (mTemplate == nullptr)
        return;
    if (count < mRows.size())
    {
        while (mRows.size() > count)
        {
            // The row leaves mRows before it is deleted, so that a layout set off by the deletion
            // cannot reach a dying component.
            SmartComponent* row = mRows.back();
            mRows.pop_back();
            DeleteChild(row);
        }
        // Starting at the last row left is enough: the ones before it have not moved, and the
        // height is fitted again. With no rows left, 0 leads to the empty list's height.
        LayoutRows(count > 0 ? static_cast<size_t>(count - 1) : 0);
        return;
    }
    mRows.reserve(static_cast<size_t>(count));
    // AddRow returns without adding when there is no template or the limit is reached. Both were
    // ruled out above; otherwise this loop would not end.
    while (mRows.size() < count)
        AddRow();
}

void DynaList::AddRow()
{
    // No template: nothing to copy (unbound, or its binding failed).
    if (mTemplate == nullptr || mRows.size() >= kMaxRows)
        return;
    // The number is the current row count, so names stay gapless and a removed row's number is
    // used again: after 0T and 1T comes 2T.
    const size_t index = mRows.size();
    const std::string indexText = std::to_string(index);
    std::unique_ptr<SmartComponent> made = CloneComponent(*mTemplate, indexText);
    SmartComponent* row = made.get();
    // The template is hidden and addChildComponent does not make a component visible, so the copy
    // has to be shown explicitly.
    row->setVisible(true);
    addChildComponent(row, -1);
    mRows.push_back(row);
    // Ownership passes to the list's child records here; until then made would free the copy if
    // something threw. The pointer in mRows owns nothing.
    RegisterChild(made.release());
    row->UpdateAfterChildrenLoading();
    row->InheritRenderContext();

    for (const DynaListConnection& connection : connections)
    {
        // CloneComponent gave every component in the row the same prefix, so in row 2 the name Btn
        // is found as 2Btn. The search stays inside the new row, which keeps its signals from
        // reaching another row.
        const std::string source = indexText + connection.src;
        const std::string destination = indexText + connection.dest;
        SmartComponent* from = DynaListFind(*row, source);
        if (from == nullptr)
            BRENVIK_THROW(getName().toStdString() + ": can't find signal src " + source);
        SmartComponent* to = DynaListFind(*row, destination);
        if (to == nullptr)
            BRENVIK_THROW(getName().toStdString() + ": can't find signal dest " + destination);
        SignalConnector(*from, *to).Connect(connection.signal, connection.slot);
    }
    // Earlier rows keep their places in a grid, so only the new one needs placing.
    LayoutRows(index);
}

// Harmless on an empty list: nothing is deleted and the layout just fits the height again.
void DynaList::RemoveLastRow()
{
    if (!mRows.empty())
    {
        SmartComponent* row = mRows.back();
        mRows.pop_back();
        DeleteChild(row);
    }
    LayoutRows(mRows.empty() ? 0 : mRows.size() - 1);
}

// Null makes CloneComponent fall back to a plain SmartComponent. An override needs to return only
// a bare component of the right type with the given name, because CloneComponent then fills in
// bounds, attributes, drawables and children.
std::unique_ptr<SmartComponent> DynaList::CreateCustomClone(SmartComponent&, const std::string&)
{
    return nullptr;
}

// Copies a component tree from the root down: it picks the type, then copies bounds, attributes
// and drawables, then calls itself for each child. A dynamic_cast also matches derived types, so a
// new kind must be tested before the branch of its base class. The result is not attached to a
// parent; the caller does that.
std::unique_ptr<SmartComponent> DynaList::CloneComponent(SmartComponent& original,
                                                         const std::string& indexText)
{
    const std::string name = indexText + original.getName().toStdString();
    std::unique_ptr<SmartComponent> copy;
    bool flexCopy = false;
    if (auto* button = dynamic_cast<Button*>(&original))
        copy = std::make_unique<Button>(name, !button->IsMonostable());
    else if (auto* shadower = dynamic_cast<Shadower*>(&original))
    {
        // Measured at the original's height: the copy keeps pixels.
        Shadower::Settings settings = shadower->GetSettings();
        settings.offsetX = static_cast<float>(shadower->GetShadowOffset().x);
        settings.offsetY = static_cast<float>(shadower->GetShadowOffset().y);
        settings.radius = static_cast<float>(shadower->GetShadowRadius());
        settings.clipShadow = false;
        settings.toggleMode = 1;
        copy = std::make_unique<Shadower>(name, settings);
    }
    else if (dynamic_cast<ProgressBar*>(&original) != nullptr)
        copy = std::make_unique<ProgressBar>(name);
    else if (auto* spinner = dynamic_cast<Spinner*>(&original))
    {
        // The period the original was made with, back from its step.
        constexpr double kTurnTicks = 125.66370614359172;
        const double step = spinner->GetStep();
        // Inverts the step: a step of about 0.1257 gives a period of 1, and half that step a
        // period of 2.
        copy = std::make_unique<Spinner>(name, static_cast<float>(kTurnTicks / (1000.0 * step)));
    }
    else if (dynamic_cast<SmartComponentMouseGroup*>(&original) != nullptr)
        copy = std::make_unique<SmartComponentMouseGroup>(name);
    else if (dynamic_cast<Flex*>(&original) != nullptr)
    {
        copy = std::make_unique<Flex>(name);
        flexCopy = true;
    }
    else
    {
        copy = CreateCustomClone(original, name);
        if (copy == nullptr)
            copy = std::make_unique<SmartComponent>(name);
    }

    copy->setBounds(original.getBounds());
    copy->CopyAttributesFrom(original);
    for (const std::unique_ptr<IDrawable>& drawable : original.GetExtraDrawables())
        copy->AddExtraDrawable(CopyDrawable(drawable.get()));

    for (const RecordedChild& record : original.GetRecordedChildren())
    {
        if (record.child == nullptr)
            continue;
        // The same prefix goes down unchanged at every depth, so a grandchild in row 2 also starts
        // with 2 and can be found by a connection.
        std::unique_ptr<SmartComponent> child = CloneComponent(*record.child, indexText);
        SmartComponent* added = child.get();
        copy->addChildComponent(added, -1);
        copy->RegisterChild(child.release());
        added->UpdateAfterChildrenLoading();
        added->InheritRenderContext();
    }
    if (flexCopy)
    {
        // Ready as a built flex, with no root view: it never animates.
        SShared shared;
        copy->InitAfterAllGUILoaded(shared);
    }
    return copy;
}

// ---- Layout ----

void DynaList::LayoutRows(size_t first)
{
    // Before its children are built the list keeps its declared size, which
    // the template must fit in.
    if (mTemplate == nullptr)
        return;
    // The spacing is scaled and then cut to whole pixels: 5 at a scale of 1.5 gives 7, not 7.5.
    const int gap = static_cast<int>(static_cast<float>(spacing) * GetScale());
    if (first == 0 && mRows.empty())
    {
        FitHeight(gap);
        return;
    }
    // Moving rows or changing the height can come back here through UpdateChildrenBounds or
    // onSmartComponentResized. Without the flag the layout would start again in the middle of
    // itself.
    if (mLayingOut || first >= mRows.size())
        return;
    mLayingOut = true;
    if (display == DynaListDisplay::Vertical)
    {
        // The sum runs over all rows whatever first is: a gap on top, then a gap and the height
        // for each visible row. With a gap of 4 and three rows of 20 that is 4 + 3 * 24 = 76.
        int height = gap;
        for (SmartComponent* row : mRows)
            if (row->isVisible())
                height += gap + row->getHeight();
        FitHeight(height < 2 ? 1 : height);
        // Runs after the height is fitted, so that the flex layout shares out the new height and
        // not the old one.
        UpdateLayout();
    }
    else
    {
        const int w = mTemplate != nullptr ? mTemplate->getWidth() : 0;
        int x = gap;
        int y = gap;
        if (first > 0)
        {
            // Goes on from the row before first, so the rows ahead of it need not be placed again.
            x = mRows[first - 1]->getX() + w + gap;
            y = mRows[first - 1]->getY();
        }
        for (size_t i = first; i < mRows.size(); ++i)
        {
            SmartComponent* row = mRows[i];
            // A row that would cross the right edge starts a new line under the one before it. At
            // a width of 110, with rows 30 wide and a gap of 5, x runs 5, 40, 75; at 110 the
            // fourth row no longer fits and goes back to 5. Row 0 stays on the first line even if
            // it is too wide.
            if (i > 0 && x + w > getWidth())
            {
                y = mRows[i - 1]->getY() + gap + mRows[i - 1]->getHeight();
                x = gap;
            }
            // x is left as it is, so the next visible row takes the hidden one's place.
            if (!row->isVisible())
                continue;
            if (row->getPosition() != juce::Point<int>(x, y))
                row->setTopLeftPosition(x, y);
            x = row->getX() + w + gap;
        }
        const int height = gap + mRows.back()->getY() + mRows.back()->getHeight();
        FitHeight(height < 2 ? 1 : height);
    }
    mLayingOut = false;
}

void DynaList::FitHeight(int height)
{
    // The parent's relative layout must not undo the fitted height.
    SaveBoundsToParentRecord(getBounds().withHeight(height));
    SetHeight(height);
}

// ---- Hooks ----

bool DynaList::RegisterSlotImpl(const std::string& name)
{
    // The slots may be called after the list is gone. A SafePointer turns null when its component
    // is deleted, which each slot tests first.
    const juce::Component::SafePointer<DynaList> self(this);
    if (name == "Resize")
    {
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>(
                         [self](int count)
                         {
                             if (self == nullptr)
                                 return;
                             // Tested before the cast, which would turn -1 into a huge unsigned
                             // count; this way the log shows the number as it was sent.
                             if (count < 0)
                             {
                                 BRENVIK_LOG("gui", kLogError, self->getName(), ": refused ", count, " rows");
                                 return;
                             }
                             self->RunFromSlot("Resize",
                                               [&] { self->ResizeRows(static_cast<uint64_t>(count)); });
                         }));
        return true;
    }
    if (name == "EmplaceBack" || name == "DeleteBack")
    {
        // One lambda serves both slots. The flag is captured by value because the lambda outlives
        // this call.
        const bool add = name == "EmplaceBack";
        RegisterSlot(name, e_void_void,
                     std::function<void()>(
                         [self, add]
                         {
                             if (self != nullptr)
                                 self->RunFromSlot(add ? "EmplaceBack" : "DeleteBack",
                                                   [&] { add ? self->AddRow() : self->RemoveLastRow(); });
                         }));
        return true;
    }
    return Flex::RegisterSlotImpl(name);
}

// AddRow throws when a connection's end is not found. Code that calls AddRow or ResizeRows
// directly still gets that exception; through a slot it ends as a log line.
void DynaList::RunFromSlot(const char* slot, const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const CException& error)
    {
        BRENVIK_LOG("gui", kLogError, getName(), " ", slot, ": ", error.what());
    }
}

void DynaList::UpdateAfterChildrenLoading()
{
    Flex::UpdateAfterChildrenLoading();
    // Only a direct child counts, and the children must be loaded by now. LayoutRows and
    // ResizeRows do nothing useful until this pointer is set.
    mTemplate = GetChild(templateName, false);
    if (mTemplate == nullptr)
        BRENVIK_THROW(getName().toStdString() + ": can't find template_comp '" + templateName +
                      "'. Must be a direct child of " + getName().toStdString() + ".");
    mTemplate->setVisible(false);
    // ResizeRows would merely log such a count; throwing here makes the bad declaration fail the
    // view's loading.
    if (initialRowCount > kMaxRows)
        BRENVIK_THROW(getName().toStdString() + ": initial-nb-elem above " + std::to_string(kMaxRows));
    // With 0 rows no layout runs here; InitAfterAllGUILoaded fits the empty list later.
    ResizeRows(initialRowCount);
}

void DynaList::InitAfterAllGUILoaded(SShared& shared)
{
    // A grid places its rows itself: the flex layout, never ready, would
    // line them up and shrink them.
    if (display == DynaListDisplay::Grid)
        SmartComponent::InitAfterAllGUILoaded(shared);
    else
        Flex::InitAfterAllGUILoaded(shared);
    LayoutRows(0);
}

void DynaList::InitAsynchronouslyAtTheEnd()
{
    Flex::InitAsynchronouslyAtTheEnd();
    LayoutRows(0);
}

void DynaList::UpdateChildrenBounds()
{
    // Comes first, so that the drawables and the height signal below use the fitted height.
    LayoutRows(0);
    UpdateDrawableBounds();
    if (mHeightChangedSignal != nullptr)
        (*mHeightChangedSignal)(getHeight());
    if (mWidthChangedSignal != nullptr)
        (*mWidthChangedSignal)(getWidth());
}

void DynaList::onSmartComponentResized(SmartComponent* component)
{
    if (component == nullptr || mLayingOut)
        return;
    for (size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i] == component)
        {
            // Rows before the resized one keep their places, so the layout starts at its index.
            // Children that are not rows, such as the template, match nothing and are ignored.
            LayoutRows(i);
            return;
        }
}

void DynaList::onSmartComponentShowingChanged(SmartComponent* component, bool showing)
{
    // A row shown or hidden changes the list's height and, in a grid, the
    // places of the rows after it.
    Flex::onSmartComponentShowingChanged(component, showing);
    // The template takes no room, so hiding it must not start a layout.
    if (mTemplate != nullptr && component != mTemplate)
        LayoutRows(0);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
