#include <limits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftBar.h"

// The soft bar's attributes: read once from the view, and by name afterwards.
namespace Brenvik::JuceBrenvikLib
{

SoftBar::ShadowPosition SoftBar::ParseShadowPosition(const std::string& text, const std::string& context)
{
    if (text == "all")
        return ShadowPosition::All;
    if (text == "foreground")
        return ShadowPosition::Foreground;
    if (text == "background")
        return ShadowPosition::Background;
    throw CException(context + ": unknown shadow position : '" + text + "'", "SoftBar", __LINE__);
}

void SoftBar::SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    using XMLUtils::GetAttribute;
    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyleNode(shared, GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    constexpr float kMaxFloat = std::numeric_limits<float>::max();
    constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
    const auto readInt = [&](const char* name)
    { return XMLUtils::GetOptionalAttributeWithMax<int32_t>(name, node, style, 0, constants, kMaxInt); };
    const auto readFloat = [&](const char* name, float& member) {
        member =
            XMLUtils::GetOptionalAttributeWithMax<float>(name, node, style, member, constants, kMaxFloat);
    };
    const auto readBool = [&](const char* name, bool absent)
    { return XMLUtils::GetAttributeBool(name, node, style, absent, constants); };
    const auto readColour = [&](const char* name, juce::Colour& member)
    {
        if (const std::optional<juce::Colour> colour =
                AColour::GetOptionalColourAttribute(name, node, style, shared))
            member = *colour;
    };
    // A size in pixels, or a margin kept negative until the children are
    // loaded; giving both cannot mean anything.
    const auto readSize = [&](const char* sizeName, const char* marginName, float& member)
    {
        const int32_t size = readInt(sizeName);
        const int32_t margin = readInt(marginName);
        if (size != 0 && margin != 0)
            throw CException(std::string("Can't have both ") + sizeName + " and " + marginName +
                                 " for slider " + getName().toStdString(),
                             "SoftBar", __LINE__);
        if (size != 0)
            member = static_cast<float>(size);
        else if (margin != 0)
            member = -static_cast<float>(margin);
    };

    readSize("inner-width", "margin-width", mInnerWidth);
    readSize("inner-height", "margin-height", mInnerHeight);
    readFloat("marker-size", mMarkerSize);
    readFloat("main-param-handle-size", mMainParamHandleSize);
    readFloat("span-thickness", mSpanThickness);
    readFloat("span-gap", mSpanGap);
    mBipolar = readBool("bipolar", false);
    mBipolarEqualThickness = readBool("bipolar-equal-thickness", false);
    mFullPosition = readBool("full-position", true);
    mInnerCenter = readBool("inner-center", false);
    readFloat("center-thickness", mCenterThickness);
    readColour("bar-hover-color", mBarHoverColour);
    readColour("center-color", mCenterColour);
    readColour("border-hover-color", mBorderHoverColour);
    mHoverBehavior = readInt("hover-behavior");
    mReverseBarDrawing = readBool("reverse-bar-drawing", false);
    const std::string context(NameOf(node));
    mInnerShadowPosition = ParseShadowPosition(
        XMLUtils::GetAttributeWithConstants(shared, "bar-inner-shadow-position", "", node, style, "all"),
        context);
    mDropShadowPosition = ParseShadowPosition(
        XMLUtils::GetAttributeWithConstants(shared, "bar-drop-shadow-position", "", node, style, "all"),
        context);
    ShadowEffect::InitFromXML(mInnerShadow, node, style, shared, "bar-inner-");
    ShadowEffect::InitFromXML(mDropShadow, node, style, shared, "bar-drop-");
    mConstants = &shared;
}

const DeclarativeUI::AttributesMap& SoftBar::GetAttributesMap() const
{
    using DeclarativeUI::AttributesHolder;
    using DeclarativeUI::AttributesMap;
    static const AttributesMap map = [this]
    {
        AttributesMap result("softbar", ISlider::GetAttributesMap());
        const juce::Colour none(0x00ffffffu);
        result.DefReadWrite("inner-width", &SoftBar::mInnerWidth, 1.0f)
            .DefReadWrite("inner-height", &SoftBar::mInnerHeight, 1.0f)
            .DefReadWrite("bipolar", &SoftBar::mBipolar, false)
            .DefReadWrite("bipolar-equal-thickness", &SoftBar::mBipolarEqualThickness, false)
            .DefReadWrite("bar-hover-color", &SoftBar::mBarHoverColour, none)
            .DefReadWrite("center-color", &SoftBar::mCenterColour, none)
            .DefReadWrite("inner-center", &SoftBar::mInnerCenter, false)
            .DefReadWrite("center-thickness", &SoftBar::mCenterThickness, 1.0f)
            .DefReadWrite("full-position", &SoftBar::mFullPosition, true)
            .DefReadWrite("span-thickness", &SoftBar::mSpanThickness, 1.0f)
            .DefReadWrite("border-hover-color", &SoftBar::mBorderHoverColour, none)
            .DefReadWrite("hover-behavior", &SoftBar::mHoverBehavior, 0)
            .DefReadWrite("reverse-bar-drawing", &SoftBar::mReverseBarDrawing, false);
        const auto parsePosition = [](const std::string& text, const std::string& context)
        { return static_cast<int>(ParseShadowPosition(text, context)); };
        result.DefReadWrite("bar-inner-shadow-position", &SoftBar::mInnerShadowPosition, 0, parsePosition)
            .DefReadWrite("bar-drop-shadow-position", &SoftBar::mDropShadowPosition, 0, parsePosition);
        const auto shadow = [&result](ShadowEffect SoftBar::*member, std::string_view prefix)
        {
            ShadowEffect::AddAttributesToMapImpl(
                result,
                [member](AttributesHolder& h) -> ShadowEffect&
                { return DeclarativeUI::detail::HolderAs<SoftBar>(h).*member; },
                [member](const AttributesHolder& h) -> const ShadowEffect&
                { return DeclarativeUI::detail::HolderAs<SoftBar>(h).*member; },
                prefix);
        };
        shadow(&SoftBar::mDropShadow, "bar-drop-");
        shadow(&SoftBar::mInnerShadow, "bar-inner-");
        return result;
    }();
    return map;
}

} // namespace Brenvik::JuceBrenvikLib
