/*
 * Shows one parameter's value as a row of on/off cells and lays a grid with a pointer highlight
 * over a stack of such rows. A row reads the parameter afresh for each paint and press, flips one
 * bit on a press and writes the whole value back. After loading, a row may register its parent as
 * listener; the container then learns of enter, exit and move events and works out the column and
 * row to highlight. Both classes depend on their bounds update, which fills the spacing and
 * positions that painting and hit tests use.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/MatrixLine.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"

namespace Brenvik::JuceBrenvikLib
{

MatrixLine::MatrixLine(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       uint32_t paramId, uint32_t columnMask, int32_t columnCount, bool mouseToParent)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this), mParamId(paramId),
      mColumnMask(MaskColumns(static_cast<long>(columnMask), columnCount)), mColumnCount(columnCount),
      mMouseToParent(mouseToParent)
{
}

MatrixLine::~MatrixLine() = default;

// Nine columns give (1 << 9) - 1 = 0x1FF. Counts of 24 and more take the fixed mask, which also
// keeps the shift below the width of the type; zero or fewer columns leave no bits.
uint32_t MatrixLine::MaskColumns(long mask, int32_t columnCount)
{
    if (columnCount <= 0)
        return 0;
    if (columnCount >= kMaxColumns)
        return static_cast<uint32_t>(mask) & 0xFFFFFFu;
    return static_cast<uint32_t>(mask) & ((1u << columnCount) - 1u);
}

// Drops the fraction, so 5.7 reads as 5, and caps at 24 set bits. A float holds every whole number
// below 2^24 exactly, so a bit field of 24 columns survives the trip to a float and back.
uint32_t MatrixLine::BitsOf(float value)
{
    // A float cast of NaN or of a value out of range is undefined.
    if (!(value >= 1.0f))
        return 0;
    if (value >= 16777216.0f)
        return 0xFFFFFFu;
    return static_cast<uint32_t>(value);
}

MatrixLine* MatrixLine::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // A negative id means that no single parameter was given; the first of the list then serves.
    int32_t id = parameters.id;
    if (id < 0 && !parameters.ids.empty())
        id = static_cast<int32_t>(parameters.ids.front());
    if (id < 0)
        BRENVIK_THROW("matrixline " + name + ": a parameter is required (param)");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));

    const std::string base = XMLUtils::GetAttributeWithConstants(shared, "img-path", {}, node, style);
    // An explicit img-on or img-off wins over the name built from img-path: "cell" gives
    // "cellOn.png" and "cellOff.png". With none of them the path stays empty and the row has no
    // picture for that state.
    const std::string onPath = XMLUtils::GetAttributeWithConstants(shared, kImageOnKey, {}, node, style,
                                                                   base.empty() ? "" : base + "On.png");
    const std::string offPath = XMLUtils::GetAttributeWithConstants(shared, kImageOffKey, {}, node, style,
                                                                    base.empty() ? "" : base + "Off.png");

    // Read from the element alone, with no style behind it, unlike the mask. Text that is not a
    // number becomes 0 and fails the range check.
    int32_t columnCount = kMaxColumns;
    if (const XmlAttribute* count = XMLUtils::GetAttribute("nb-column", node, nullptr); count != nullptr)
        columnCount = std::atoi(std::string(ValueOf(count)).c_str());
    // One column would divide the spacing by zero; past 24 there is no bit.
    if (columnCount < 2 || columnCount > kMaxColumns)
        BRENVIK_THROW("matrixline " + name + ": nb-column must be between 2 and 24, not " +
                      std::to_string(columnCount));

    // Without a mask attribute this stays 0, silently: the row then has no column to draw or
    // click.
    long mask = 0;
    if (const XmlAttribute* maskAttribute = XMLUtils::GetAttribute("mask", node, style);
        maskAttribute != nullptr)
    {
        const std::string text(ValueOf(maskAttribute));
        // Base 0 lets the prefix choose: "0x1FF" is hexadecimal, "010" is octal 8 and "511" is
        // decimal. Text that does not parse gives 0 and so does a literal "0", so both are logged.
        mask = std::strtol(text.c_str(), nullptr, 0);
        if (mask == 0)
            BRENVIK_LOG("description", kLogWarning, "unknown mask :", text);
    }

    bool mouseToParent = true;
    if (const XmlAttribute* toParent = XMLUtils::GetAttribute("mouse-to-parent", node, style);
        toParent != nullptr)
        mouseToParent = ParseBoolAttributeValue(ValueOf(toParent), "mouse-to-parent", name);

    // Held by a unique_ptr because the image checks below may throw; release() hands the finished
    // row to the caller.
    auto line = std::make_unique<MatrixLine>(name, shared.mGenerator, static_cast<uint32_t>(id),
                                             MaskColumns(mask, columnCount), columnCount, mouseToParent);
    line->GetParameterController(static_cast<int32_t>(id));
    if (!onPath.empty() && !line->SetImagePath(kImageOnKey, onPath, false))
        BRENVIK_THROW("Can't find image " + onPath + " for matrixline " + name);
    if (!offPath.empty() && !line->SetImagePath(kImageOffKey, offPath, false))
        BRENVIK_THROW("Can't find image " + offPath + " for matrixline " + name);
    line->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    ParamTooltipManager::AddComponent(line.get(), *line, shared.mParamTooltipManager, parameters);
    return line.release();
}

// Runs once the row has its parent. A parent that is not a listener is skipped without an error,
// and the row then works alone.
void MatrixLine::UpdateAfterChildrenLoading()
{
    if (!mMouseToParent)
        return;
    if (auto* parent = dynamic_cast<DeclarativeUI::ISmartComponentListener*>(getParentComponent()))
        AddListener(parent);
}

// Sets the height and spacing that DrawBackground and ColumnAt rely on; until then the spacing is
// 0 and presses hit no column. For 180 x 20 with nine columns the spacing is (180 - 20) / 8 = 20,
// so the last cell starts at 160 and ends at the right edge. The divisor is why a row needs at
// least two columns.
void MatrixLine::UpdateChildrenBounds()
{
    mLineHeight = getHeight();
    const int32_t half = mLineHeight / 2;
    mColumnSpacing = static_cast<float>(getWidth() - 2 * half) / static_cast<float>(mColumnCount - 1);
    ParamChanged(mParamId);
}

// The id is not needed: nothing of the value is cached, so a repaint picks up the new one.
void MatrixLine::ParamChanged(uint32_t)
{
    repaint();
}

void MatrixLine::DrawBackground(juce::Graphics& g)
{
    const uint32_t value = BitsOf(GetParameterController(static_cast<int32_t>(mParamId)).GetValue());
    const int32_t width = getWidth();
    for (int32_t i = 0; i < mColumnCount; ++i)
    {
        if ((mColumnMask & (1u << i)) == 0)
            continue;
        const juce::Image& image = GetImage((value & (1u << i)) != 0 ? kImageOnKey : kImageOffKey);
        // A state without a picture leaves a gap, but its column still reacts to presses.
        if (!image.isValid())
            continue;
        const auto x = static_cast<int32_t>(static_cast<float>(i) * mColumnSpacing);
        // The last cell is squeezed into what is left, not clipped.
        const int32_t w = x + mLineHeight > width ? width - x : mLineHeight;
        if (w <= 0)
            continue;
        g.drawImage(image, x, 0, w, mLineHeight, 0, 0, image.getWidth(), image.getHeight(), false);
    }
}

// The hit zones start a quarter of the row height left of the cells. With height and spacing 20, x
// = 14 gives 19 / 20 and column 0, while x = 15 gives 20 / 20 and column 1.
int32_t MatrixLine::ColumnAt(float x) const
{
    if (!(mColumnSpacing > 0.0f))
        return -1;
    const float column = (static_cast<float>(mLineHeight / 4) + x) / mColumnSpacing;
    // The negated test also turns away NaN, and both bounds are checked before the cast, which
    // would cut -0.5 to column 0.
    if (!(column >= 0.0f) || column >= static_cast<float>(mColumnCount))
        return -1;
    return static_cast<int32_t>(column);
}

// A disabled row swallows the press, base call included, unless it is set to react anyway.
// Otherwise the base gets the press even when no bit changed, so listeners hear of clicks on
// masked columns too.
void MatrixLine::mouseDown(const juce::MouseEvent& e)
{
    if (!GetReactToMouseWhenDisabled() && !isEnabled())
        return;
    const int32_t column = ColumnAt(static_cast<float>(e.x));
    // The test for -1 must come first, since shifting by a negative count is undefined.
    if (column >= 0 && (mColumnMask & (1u << column)) != 0)
    {
        const auto id = static_cast<int32_t>(mParamId);
        const uint32_t value = BitsOf(GetParameterController(id).GetValue());
        // XOR flips the pressed bit and keeps the others, those outside the mask included: 5 ^ 2 =
        // 7, and 7 ^ 2 = 5 again.
        SetParamValue(id, true, static_cast<float>(value ^ (1u << column)));
    }
    SmartComponent::mouseDown(e);
}

void MatrixLine::mouseEnter(const juce::MouseEvent& e)
{
    if (mMouseToParent)
        SmartComponent::mouseEnter(e);
}

void MatrixLine::mouseExit(const juce::MouseEvent& e)
{
    if (mMouseToParent)
        SmartComponent::mouseExit(e);
}

// Asks JUCE directly, so the answer does not hinge on mouseEnter and mouseExit, which may skip the
// base class.
bool MatrixLine::IsHovered() const
{
    return isMouseOver(false);
}

// The column list gets its final length here and is filled by UpdateChildrenBounds. The count must
// not be negative, as it is cast to size_t; Create checks that.
MatrixHighlight::MatrixHighlight(const std::string& name, const Options& options)
    : SmartComponent(name), ISmartComponentListener(name), mColumnCount(options.columnCount),
      mColumnX(static_cast<size_t>(options.columnCount), 0), mGridColour(options.gridColour),
      mHighlightColour(options.highlightColour)
{
}

MatrixHighlight* MatrixHighlight::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    Options options;
    if (const XmlAttribute* columns = XMLUtils::GetAttribute("columns", node, nullptr); columns != nullptr)
        options.columnCount = std::atoi(std::string(ValueOf(columns)).c_str());
    // No columns draws no grid; one would divide the spacing by zero.
    if (options.columnCount < 0 || options.columnCount == 1 || options.columnCount > MatrixLine::kMaxColumns)
        BRENVIK_THROW("matrixhighlight " + name + ": columns must be 0 or between 2 and 24, not " +
                      std::to_string(options.columnCount));
    // A colour that is not given stays 0, which is fully transparent.
    if (const XmlAttribute* colour = XMLUtils::GetAttribute("hl-color", node, nullptr); colour != nullptr)
        options.highlightColour = AColour::GetColourFromAttribute(colour, shared).getARGB();
    if (const XmlAttribute* colour = XMLUtils::GetAttribute("color", node, nullptr); colour != nullptr)
        options.gridColour = AColour::GetColourFromAttribute(colour, shared).getARGB();
    return new MatrixHighlight(name, options);
}

// The rows are counted here, once loaded. The bounds are then worked out again, because an earlier
// pass had no row entries to fill.
void MatrixHighlight::UpdateAfterChildrenLoading()
{
    mRowCount = static_cast<int32_t>(GetRecordedChildren().size());
    mRowY.resize(static_cast<size_t>(mRowCount), 0);
    UpdateChildrenBounds();
}

// Takes the grid from the first row: its left edge, width and height stand for all rows, so rows
// should share them. Just the y is read from each one. Without rows the old geometry stays.
void MatrixHighlight::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    const auto& children = GetRecordedChildren();
    if (children.empty() || children.front().child == nullptr)
        return;
    const juce::Component& first = *children.front().child;
    mGridLeft = first.getX();
    mRowHeight = first.getHeight();
    mHalfRowHeight = mRowHeight / 2;
    mColumnSpacing = mColumnCount > 1 ? static_cast<float>(first.getWidth() - mRowHeight) /
                                            static_cast<float>(mColumnCount - 1)
                                      : 0.0f;
    for (size_t i = 0; i < mRowY.size() && i < children.size(); ++i)
        mRowY[i] = children[i].child != nullptr ? children[i].child->getY() : 0;
    // For a row at x = 20, 20 high with spacing 20, the centres are 20 + 10 + i * 20, so 30, 50,
    // 70 and on.
    for (size_t i = 0; i < mColumnX.size(); ++i)
        mColumnX[i] =
            mGridLeft + mHalfRowHeight + static_cast<int32_t>(static_cast<float>(i) * mColumnSpacing);
}

int32_t MatrixHighlight::ColumnAt(int32_t x) const
{
    // The limit is inclusive, so a point midway between two centres matches both and the loop
    // returns the left one. With centres 20 apart, 10 is the furthest a hit may lie from its
    // centre.
    const float tolerance = std::round(mColumnSpacing) * 0.5f;
    for (size_t i = 0; i < mColumnX.size(); ++i)
        if (std::abs(static_cast<float>(x - mColumnX[i])) <= tolerance)
            return static_cast<int32_t>(i);
    return -1;
}

void MatrixHighlight::SetHovered(bool hovered)
{
    // Moving from the grid onto a row exits the grid first: without a
    // repaint here the highlight would stay in its hidden colour.
    if (hovered == mHovered)
        return;
    mHovered = hovered;
    repaint();
}

void MatrixHighlight::mouseEnter(const juce::MouseEvent& e)
{
    SetHovered(true);
    SmartComponent::mouseEnter(e);
}

void MatrixHighlight::mouseExit(const juce::MouseEvent& e)
{
    SetHovered(false);
    SmartComponent::mouseExit(e);
}

void MatrixHighlight::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
    SetHovered(true);
}

void MatrixHighlight::onSmartComponentMouseExit(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
    SetHovered(false);
}

// Follows the pointer whether or not the matrix counts as hovered, and repaints just when the
// column or row changes. Column -1 is stored too; the column line then vanishes while the row line
// stays.
void MatrixHighlight::onSmartComponentMouseMove(DeclarativeUI::SmartComponent* row, const juce::MouseEvent& e)
{
    if (row == nullptr)
        return;
    // The event is in the row's coordinates; the columns are in ours.
    const juce::Point<int> origin = getLocalPoint(row, juce::Point<int>());
    const int32_t column = ColumnAt(origin.x + e.x);
    if (column != mHighlightedColumn || origin.y != mHighlightedRowY)
    {
        mHighlightedColumn = column;
        mHighlightedRowY = origin.y;
        repaint();
    }
    // The base expects coordinates of this component, hence the converted event.
    SmartComponent::mouseMove(e.getEventRelativeTo(this));
}

void MatrixHighlight::DrawBackground(juce::Graphics& g)
{
    if (mColumnX.empty() || mRowY.empty())
        return;
    const auto h = static_cast<float>(getHeight());
    const auto w = static_cast<float>(getWidth());
    // Column lines end at the last row's centre: rows at 0, 20 and 40, each 20 high, give 10 + 40
    // = 50.
    const auto bottom = static_cast<float>(mHalfRowHeight + mRowY.back());
    const auto rowCentre = static_cast<float>(mRowHeight / 2);
    g.setColour(juce::Colour(mGridColour));
    for (const int32_t x : mColumnX)
        g.drawLine(static_cast<float>(x), 0.0f, static_cast<float>(x), bottom, 0.005f * h);
    for (const int32_t y : mRowY)
        g.drawLine(0.0f, static_cast<float>(y) + rowCentre, w, static_cast<float>(y) + rowCentre, 0.005f * h);
    // Drawn after the grid so that it covers the thin lines. When not hovered the same lines are
    // drawn fully transparent, and the stored place is kept.
    g.setColour(mHovered ? juce::Colour(mHighlightColour) : juce::Colour(0x00FFFFFFu));
    if (mHighlightedColumn >= 0 && mHighlightedColumn < static_cast<int32_t>(mColumnX.size()))
    {
        const auto x = static_cast<float>(mColumnX[static_cast<size_t>(mHighlightedColumn)]);
        g.drawLine(x, 0.0f, x, bottom, 0.01f * h);
    }
    const float y = static_cast<float>(mHighlightedRowY) + rowCentre;
    g.drawLine(0.0f, y, w, y, 0.01f * h);
}

} // namespace Brenvik::JuceBrenvikLib
