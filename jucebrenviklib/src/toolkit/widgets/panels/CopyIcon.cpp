#include "jucebrenviklib/src/toolkit/widgets/panels/CopyIcon.h"

#include <limits>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

CopyIcon::CopyIcon(const std::string& name, uint64_t index, bool hover, bool showOnCopy)
    : SmartComponent(name), mIndex(index), mHover(hover), mShowOnCopy(showOnCopy)
{
    RegisterSlot<void(int, int)>("UpdateStatus", e_void_int_int,
                                 [this](int block, int status) { UpdateStatus(block, status); });
}

CopyIcon::~CopyIcon()
{
    stopTimer();
}

CopyIcon* CopyIcon::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        BRENVIK_THROW("copyicon " + name + ": no element");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // Plain decimal flags, looked up on the node and then on its style.
    const auto flag = [&](const char* attribute)
    {
        const XmlNode* holder = XMLUtils::GetAttribute(attribute, node, nullptr) != nullptr ? node : style;
        return holder != nullptr && XMLUtils::GetAttributeDecimal(attribute, holder, 0) != 0;
    };
    const auto colour = [&](const char* attribute)
    {
        return AColour::GetOptionalColourAttribute(attribute, node, style, shared)
            .value_or(juce::Colour(0x00000000u));
    };

    const auto index = XMLUtils::GetOptionalAttributeWithMax<uint64_t>(
        "index", node, style, 1, shared.mNumericConstants, std::numeric_limits<uint64_t>::max());
    auto icon = std::make_unique<CopyIcon>(name, index, flag("hover"), flag("show-on-copy"));

    Look look;
    look.defaultText = colour("default-color");
    look.selectedText = colour("selected-color");
    look.activeText = colour("active-color");
    look.defaultCircle = colour("default-circle-color");
    look.selectedCircle = look.activeCircle = DarkenActiveCircle(colour("active-circle-color"));
    icon->SetLook(look);

    if (const XmlAttribute* scStyle = XMLUtils::GetAttribute("sc-style", node, style))
        icon->SetScStyle(XMLUtils::StringToBoolWithConstants(ValueOf(scStyle), "sc-style", NameOf(node),
                                                             shared.mNumericConstants));
    icon->SetTooltips(XMLUtils::GetAttributeWithConstants(shared, "tooltip-copy", {}, node, style),
                      XMLUtils::GetAttributeWithConstants(shared, "tooltip-paste", {}, node, style));
    return icon.release();
}

juce::Colour CopyIcon::DarkenActiveCircle(juce::Colour colour)
{
    const auto darken = [](juce::uint8 channel)
    { return static_cast<juce::uint8>(static_cast<double>(channel) * 0.7692308); };
    return juce::Colour(darken(colour.getRed()), darken(colour.getGreen()), darken(colour.getBlue()),
                        colour.getAlpha());
}

void CopyIcon::SetLook(const Look& look)
{
    mLook = look;
}

void CopyIcon::SetTooltips(const std::string& copy, const std::string& paste)
{
    if (copy.empty() || paste.empty())
        return;
    mCopyTooltip = copy;
    mPasteTooltip = paste;
    mTooltipText = copy;
}

void CopyIcon::PostInitFromXML(const XmlNode*, const XmlNode*, DeclarativeUI::SShared&)
{
    // Until a status arrives the look of the element is the one a blink
    // returns to.
    mCurrentText = GetTextColour();
    mCurrentCircle = GetBackground().GetColour();
    if (mShowOnCopy)
        setVisible(false);
}

std::pair<juce::Colour, juce::Colour> CopyIcon::ColoursOf(int status) const
{
    switch (status)
    {
    case kIdle:
        return {mLook.defaultText, mLook.defaultCircle};
    case kSelected:
        return {mLook.selectedText, mLook.selectedCircle};
    case kHighlighted:
        return {mLook.defaultText, mHover ? HoverCircleColour() : mLook.defaultCircle};
    case kCopySource:
        return {mLook.activeText, mLook.activeCircle};
    default:
        return {juce::Colour(0x00000000u), juce::Colour(0x00000000u)};
    }
}

juce::Colour CopyIcon::HoverCircleColour() const
{
    return GetStateColour(StateColour::HoverFill).value_or(juce::Colour(0x00ffffffu));
}

void CopyIcon::Apply(juce::Colour text, juce::Colour circle)
{
    SetDrawableColour(DrawableColour::Text, text);
    SetDrawableColour(DrawableColour::Background, circle);
}

void CopyIcon::ApplyAndStore(int status)
{
    mStatus = status;
    const auto [text, circle] = ColoursOf(status);
    Apply(text, circle);
    mCurrentText = text;
    mCurrentCircle = circle;
    repaint();
}

void CopyIcon::UpdateStatus(int block, int newStatus)
{
    if (static_cast<int64_t>(block) + 1 < 0 ||
        static_cast<uint64_t>(static_cast<int64_t>(block) + 1) != mIndex)
        return;
    if (mShowOnCopy)
    {
        if (newStatus == kCopySource && mStatus != kCopySource)
            setVisible(true);
        else if (newStatus != kCopySource && mStatus == kCopySource && mMode != 1)
            setVisible(false);
    }
    ApplyAndStore(newStatus);
}

void CopyIcon::SetMode(int mode)
{
    if (mode == 0 && !mCopyTooltip.empty())
    {
        if (mShowOnCopy && mMode != 1 && mStatus == kCopySource)
            setVisible(false);
        ApplyAndStore(kIdle);
        mTooltipText = mCopyTooltip;
    }
    else if (mode == 1 && !mPasteTooltip.empty())
    {
        mTooltipText = mStatus == kCopySource ? std::string(kCancelTooltip) : mPasteTooltip;
    }
    mMode = mode;
}

void CopyIcon::StartBlink()
{
    mAnimating = true;
    startTimer(kBlinkIntervalMs);
}

void CopyIcon::timerCallback()
{
    DeclarativeUI::GuardCallback(
        "CopyIcon::timerCallback",
        [this]
        {
            if (!mAnimating)
            {
                stopTimer();
                return;
            }
            float t = static_cast<float>(mBlinkStep) * 0.04f;
            ++mBlinkStep;
            if (t >= 1.0f)
            {
                mBlinkStep = 0;
                ++mBlinkCycles;
                t = 1.0f;
            }
            const bool source = mStatus == kCopySource;
            Apply((source ? mLook.selectedText : mCurrentText).interpolatedWith(mLook.activeText, t),
                  (source ? mLook.selectedCircle : mCurrentCircle).interpolatedWith(mLook.activeCircle, t));
            if (mBlinkCycles >= kBlinkCycles)
            {
                stopTimer();
                mBlinkCycles = 0;
                Apply(mCurrentText, mCurrentCircle);
                if (mShowOnCopy && mStatus != kCopySource && mMode != 1)
                    setVisible(false);
            }
            repaint();
        });
}

void CopyIcon::mouseEnter(const juce::MouseEvent& e)
{
    if (mHover)
    {
        ApplyAndStore(mStatus);
        SetDrawableColour(DrawableColour::Background, HoverCircleColour());
    }
    SmartComponent::mouseEnter(e);
}

void CopyIcon::mouseExit(const juce::MouseEvent& e)
{
    if (mHover)
        ApplyAndStore(mStatus);
    SmartComponent::mouseExit(e);
}

void CopyIcon::DrawBackground(juce::Graphics& g)
{
    if (mScStyle)
    {
        SmartComponent::DrawBackground(g);
        return;
    }
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    g.setColour(GetCurrentDrawable().GetBackground().GetColour());
    g.fillEllipse(w / 8.0f, h / 8.0f, 3.0f * w / 4.0f, 3.0f * h / 4.0f);
    PaintDrawablePart(g, DrawablePart::Text);
}

} // namespace Brenvik::JuceBrenvikLib
