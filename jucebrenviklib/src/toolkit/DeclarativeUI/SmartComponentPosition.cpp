// Where the position attributes of a view node place a widget in its parent.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/SmartComponentNames.h"
#include "jucebrenviklib/src/model/basics/ViewLayoutNames.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

constexpr const char* kSource = "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent";
constexpr std::string_view kScale = SmartComponentNames::kScaleKeyword;

[[noreturn]] void Fail(const std::string& message, int line)
{
    throw CException(message, kSource, line);
}

// Six decimals, as the messages print every computed number.
std::string Fixed(double value)
{
    return std::to_string(value);
}

double Variable(const NumericConstants& variables, std::string_view name)
{
    const auto found = variables.find(name);
    return found != variables.end() ? found->second : 0.0;
}

// From position to the parent's far edge, or twice the distance from a
// centre to the nearer edge.
double RoomToFill(double parentSize, double position, bool centred)
{
    const double room = centred ? 2.0 * std::min(parentSize - position, position) : parentSize - position;
    return std::max(room, 0.0);
}

bool Fits(double value)
{
    return std::isfinite(value) && value > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
           value < static_cast<double>(std::numeric_limits<int>::max()) + 1.0;
}

} // namespace

void SmartComponent::PublishParentVariables(SShared& shared)
{
    NumericConstants& variables = shared.mNumericConstants;
    const std::string name = getName().toStdString();
    juce::Component* parent = getParentComponent();
    if (parent != nullptr)
    {
        variables.insert_or_assign(std::string(ViewLayoutNames::ParentWidthVar), parent->getWidth());
        variables.insert_or_assign(std::string(ViewLayoutNames::ParentHeightVar), parent->getHeight());
    }
    if (auto* smartParent = dynamic_cast<SmartComponent*>(parent);
        smartParent != nullptr && !smartParent->mRecordedChildren.empty())
    {
        // Names need not be unique: the sibling recorded last is meant.
        SmartComponent* previous = nullptr;
        const std::vector<RecordedChild>& records = smartParent->mRecordedChildren;
        for (auto record = records.rbegin(); record != records.rend(); ++record)
        {
            if (record->name == smartParent->mLastChildName)
            {
                previous = record->child.get();
                break;
            }
        }
        if (previous == nullptr)
            Fail("Error when getting previous component of component " + name, __LINE__);
        const juce::Rectangle<int> b = previous->getBounds();
        variables.insert_or_assign(std::string(ViewLayoutNames::PrevLeftVar), b.getX());
        variables.insert_or_assign(std::string(ViewLayoutNames::PrevRightVar), b.getX() + b.getWidth());
        variables.insert_or_assign(std::string(ViewLayoutNames::PrevCentreXVar), b.getX() + b.getWidth() / 2);
        variables.insert_or_assign(std::string(ViewLayoutNames::PrevTopVar), b.getY());
        variables.insert_or_assign(std::string(ViewLayoutNames::PrevBottomVar), b.getY() + b.getHeight());
        variables.insert_or_assign(std::string(ViewLayoutNames::PrevCentreYVar),
                                   b.getY() + b.getHeight() / 2);
    }
}

XmlPlacement SmartComponent::ComputeXmlPlacement(const XmlNode* node, const XmlNode* style, SShared& shared,
                                                 juce::Point<double> reference)
{
    NumericConstants& variables = shared.mNumericConstants;
    const std::string name = getName().toStdString();
    const auto attribute = [&](std::string_view attributeName)
    { return XMLUtils::GetAttribute(attributeName, node, style); };
    const auto evaluate = [&](const XmlAttribute* value)
    { return ArithmeticExpression::Evaluate(ValueOf(value), variables); };

    PublishParentVariables(shared);

    // Offsets: relative to the previous sibling, whose size is the default.
    const XmlAttribute* offsetX = attribute(SmartComponentNames::kOffsetX);
    const XmlAttribute* offsetY = attribute(SmartComponentNames::kOffsetY);
    std::optional<double> x;
    std::optional<double> y;
    double defaultWidth = reference.x;
    double defaultHeight = reference.y;
    if (offsetX != nullptr || offsetY != nullptr)
    {
        x = offsetX != nullptr ? evaluate(offsetX) + Variable(variables, ViewLayoutNames::PrevRightVar)
                               : Variable(variables, ViewLayoutNames::PrevLeftVar);
        y = offsetY != nullptr ? evaluate(offsetY) + Variable(variables, ViewLayoutNames::PrevBottomVar)
                               : Variable(variables, ViewLayoutNames::PrevTopVar);
        defaultWidth = Variable(variables, ViewLayoutNames::PrevRightVar) -
                       Variable(variables, ViewLayoutNames::PrevLeftVar);
        defaultHeight = Variable(variables, ViewLayoutNames::PrevBottomVar) -
                        Variable(variables, ViewLayoutNames::PrevTopVar);
    }

    const XmlAttribute* explicitX = attribute("x");
    const XmlAttribute* explicitY = attribute("y");
    const XmlAttribute* centreXAttribute = attribute(SmartComponentNames::kCenterX);
    const XmlAttribute* centreYAttribute = attribute(SmartComponentNames::kCenterY);
    const bool centreX = centreXAttribute != nullptr && offsetX == nullptr && explicitX == nullptr;
    const bool centreY = centreYAttribute != nullptr && offsetY == nullptr && explicitY == nullptr;
    if (centreX)
        x = evaluate(centreXAttribute);
    if (!x)
        XMLUtils::RequireAttribute(explicitX, kSource, __LINE__, "x", name);
    if (explicitX != nullptr)
        x = evaluate(explicitX);
    if (centreY)
        y = evaluate(centreYAttribute);
    if (!y)
        XMLUtils::RequireAttribute(explicitY, kSource, __LINE__, "y", name);
    if (explicitY != nullptr)
        y = evaluate(explicitY);

    const double parentWidth = Variable(variables, ViewLayoutNames::ParentWidthVar);
    const double parentHeight = Variable(variables, ViewLayoutNames::ParentHeightVar);
    // A component placed beyond its parent has no room left, not a negative one.
    variables.insert_or_assign(std::string(ViewLayoutNames::FillVar), RoomToFill(parentWidth, *x, centreX));
    const XmlAttribute* w = attribute("w");
    if (defaultWidth < 0.0)
        XMLUtils::RequireAttribute(w, kSource, __LINE__, "w", name);
    const bool widthFromScale = w != nullptr && ValueOf(w) == kScale;
    double width = defaultWidth;
    if (w != nullptr && !widthFromScale)
        width = evaluate(w);

    variables.insert_or_assign(std::string(ViewLayoutNames::FillVar), RoomToFill(parentHeight, *y, centreY));
    const XmlAttribute* h = attribute("h");
    if (defaultHeight < 0.0)
        XMLUtils::RequireAttribute(h, kSource, __LINE__, "h", name);
    // Without a background image the reference is only the current size.
    const bool hasImage = attribute(SmartComponentNames::kBgImage) != nullptr;
    const auto requireReference = [&]
    {
        if (!hasImage || !(reference.x > 0.0 && reference.y > 0.0))
            Fail(name + ": '" + std::string(kScale) +
                     "' is available only when using an image to deduce the size.",
                 __LINE__);
    };
    const auto heightMessage = [&](double value)
    { return "Height is negative or null for component " + name + " (h=" + Fixed(value) + ")"; };
    const auto widthMessage = [&](double value)
    { return "Width is negative or null for component " + name + " (w=" + Fixed(value) + ")"; };
    double height = defaultHeight;
    if (h != nullptr && ValueOf(h) == kScale)
    {
        requireReference();
        if (widthFromScale)
            Fail(name + ": can't use '" + std::string(kScale) + "' for both w and h.", __LINE__);
        height = reference.y * width / reference.x;
        if (height <= 0.0)
            Fail(heightMessage(height), __LINE__);
    }
    else
    {
        if (h != nullptr)
            height = evaluate(h);
        if (height <= 0.0)
            Fail(heightMessage(height), __LINE__);
    }
    if (widthFromScale)
    {
        requireReference();
        width = height * reference.x / reference.y;
    }
    if (width <= 0.0)
        Fail(widthMessage(width), __LINE__);

    XmlPlacement placement;
    placement.left = *x - (centreX ? width / 2.0 : 0.0);
    placement.top = *y - (centreY ? height / 2.0 : 0.0);
    placement.width = width;
    placement.height = height;
    return placement;
}

void SmartComponent::ApplyXmlPlacement(const XmlPlacement& placement, SShared& shared)
{
    const std::string name = getName().toStdString();
    const double left = placement.left;
    const double top = placement.top;
    const double width = placement.width;
    const double height = placement.height;
    const juce::Component* parent = getParentComponent();
    if (shared.mPositionCheck && mCheckBounds && parent != nullptr)
    {
        if (left < 0.0)
            Fail("Position X is negative for component " + name + " (x=" + Fixed(left) + ")", __LINE__);
        if (top < 0.0)
            Fail("Position Y is negative for component " + name + " (y=" + Fixed(top) + ")", __LINE__);
        const std::string parentName = parent->getName().toStdString();
        if (left + width > parent->getWidth())
            Fail("Horizontal Bounds Failure: " + name + " (x:" + Fixed(left) + ",w:" + Fixed(width) +
                     ",right:" + Fixed(left + width) + ") Parent : " + parentName +
                     " (w:" + std::to_string(parent->getWidth()) + ")\n",
                 __LINE__);
        if (top + height > parent->getHeight())
            Fail("Vertical Bounds Failure: " + name + " (y:" + Fixed(top) + ",h:" + Fixed(height) +
                     ",bot:" + Fixed(top + height) + ") Parent : " + parentName +
                     " (h:" + std::to_string(parent->getHeight()) + ")\n",
                 __LINE__);
    }
    // Values an int cannot hold would make the conversion undefined.
    if (!Fits(left) || !Fits(top) || !Fits(width) || !Fits(height) || !Fits(left + width) ||
        !Fits(top + height))
        Fail("Position or size out of range for component " + name + " (x=" + Fixed(left) +
                 ",y=" + Fixed(top) + ",w=" + Fixed(width) + ",h=" + Fixed(height) + ")",
             __LINE__);
    mXmlBounds = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                  static_cast<int>(height)};
    setBounds(mXmlBounds);
    shared.mNumericConstants.insert_or_assign(std::string(SmartComponentNames::kThisWidthVar), getWidth());
    shared.mNumericConstants.insert_or_assign(std::string(SmartComponentNames::kThisHeightVar), getHeight());
}

void SmartComponent::EndXmlPlacement(SShared& shared, const XmlPlacement& placement, bool hasGraphics)
{
    NumericConstants& variables = shared.mNumericConstants;
    variables.erase(std::string(SmartComponentNames::kThisWidthVar));
    variables.erase(std::string(SmartComponentNames::kThisHeightVar));
    if (!hasGraphics)
        return;
    // The drawables of the widget are placed relative to the widget itself.
    variables.insert_or_assign(std::string(ViewLayoutNames::ParentWidthVar), placement.width);
    variables.insert_or_assign(std::string(ViewLayoutNames::ParentHeightVar), placement.height);
    for (const std::string_view name :
         {ViewLayoutNames::PrevLeftVar, ViewLayoutNames::PrevRightVar, ViewLayoutNames::PrevCentreXVar,
          ViewLayoutNames::PrevTopVar, ViewLayoutNames::PrevBottomVar, ViewLayoutNames::PrevCentreYVar,
          ViewLayoutNames::FillVar})
        variables.erase(std::string(name));
}

juce::Point<double> SmartComponent::GetXmlReferenceSize(const XmlNode* node, const XmlNode* style)
{
    const XmlAttribute* image = XMLUtils::GetAttribute(SmartComponentNames::kBgImage, node, style);
    if (image == nullptr)
        return {static_cast<double>(getWidth()), static_cast<double>(getHeight())};
    const std::string_view path = ValueOf(image);
    if (path.size() >= 4 && path.substr(path.size() - 4) == ".svg")
    {
        if (const juce::Drawable* svg = GetSvgDrawable(std::string(path)))
        {
            const juce::Rectangle<float> bounds = svg->getDrawableBounds();
            return {bounds.getWidth(), bounds.getHeight()};
        }
        return {-1.0, -1.0};
    }
    int width = 0;
    int height = 0;
    if (GetImageSize("bg-image", width, height))
        return {static_cast<double>(width), static_cast<double>(height)};
    return {-1.0, -1.0};
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
