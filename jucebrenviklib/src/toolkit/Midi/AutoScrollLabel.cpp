/*
 * Measures a label's text and, while the mouse is over it, shifts the text left from a timer. Text
 * changes, resizes and the end of children loading lead to GetScrollText, which sets the width and
 * the overflow flag. StartScrolling reads both and fixes distance and duration for the run,
 * timerCallback turns the elapsed time into an offset, and MoveText applies it.
 */
#include "jucebrenviklib/src/toolkit/Midi/AutoScrollLabel.h"

#include <algorithm>
#include <limits>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

AutoScrollLabel::AutoScrollLabel(const std::string& name) : SmartComponent(name)
{
}

AutoScrollLabel* AutoScrollLabel::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    auto label = std::make_unique<AutoScrollLabel>(name);
    label->ReadScrollAttributes(node, shared);
    return label.release();
}

void AutoScrollLabel::ReadScrollAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const std::string name = getName().toStdString();
    const auto readTime =
        [&](std::string_view attribute, float& value, float low, float high, const char* what)
    {
        // The reader gets the largest float as its maximum, so the range check below decides and
        // logs. A NaN fails both comparisons and keeps the old value too.
        const float read = XMLUtils::GetOptionalAttributeWithMax<float>(
            attribute, node, style, value, shared.mNumericConstants, std::numeric_limits<float>::max());
        if (read >= low && read <= high)
            value = read;
        else
            BRENVIK_LOG("GUI", kLogWarning, what, " for component : ", name,
                        " is out of range. Using default value of ", value);
    };
    readTime("scroll-period", mScrollPeriod, 10.0f, 1000.0f, "Scroll Period");
    readTime("scroll-delay", mScrollDelay, 0.0f, 2000.0f, "Scroll Delay");
    mReverseScroll =
        XMLUtils::GetAttributeBool("reverse-scroll", node, style, mReverseScroll, shared.mNumericConstants);
}

void AutoScrollLabel::SetText(std::string_view text)
{
    SmartComponent::SetText(text);
    GetScrollText();
}

void AutoScrollLabel::SetDrawableText(std::string_view text)
{
    SmartComponent::SetDrawableText(text);
    GetScrollText();
}

void AutoScrollLabel::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    GetScrollText();
}

void AutoScrollLabel::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    GetScrollText();
}

void AutoScrollLabel::GetScrollText()
{
    const juce::Font font = GetTextPart().GetFont();
    mTextWidth = font.getStringWidthFloat(juce::String::fromUTF8((" " + GetText() + " ").c_str()));
    mNeedsScroll = static_cast<float>(getWidth()) < mTextWidth;
}

void AutoScrollLabel::mouseEnter(const juce::MouseEvent& e)
{
    SmartComponent::mouseEnter(e);
    StartScrolling();
}

void AutoScrollLabel::mouseExit(const juce::MouseEvent& e)
{
    ResetScrolling();
    SmartComponent::mouseExit(e);
}

void AutoScrollLabel::StartScrolling()
{
    if (!mNeedsScroll)
        return;
    // Zero or negative, since the text moves left: a label 60 wide with a text of 260 gives -200.
    mDistance = std::min(static_cast<float>(getWidth()) - mTextWidth, 0.0f);
    mDirection = 1.0f;
    if (mDistance == 0.0f)
        return;
    mElapsed = 0.0f;
    // One pixel per timer period: 200 pixels at a period of 60 ms take 12000 ms.
    mDuration = -mDistance * mScrollPeriod;
    startTimer(static_cast<int>(mScrollPeriod));
}

void AutoScrollLabel::ResetScrolling()
{
    stopTimer();
    MoveText(0.0f);
    mElapsed = 0.0f;
}

void AutoScrollLabel::MoveText(float offset)
{
    mOffset = offset;
    SetTextX(offset);
    // The text area grows by what it moved left, so its right edge stays at the label's: at offset
    // -200 a label 60 wide has a text area of 260.
    SetTextWidth(static_cast<float>(getWidth()) - offset);
    repaint();
}

void AutoScrollLabel::timerCallback()
{
    if (!mNeedsScroll || mDuration <= 0.0f)
        return;
    // During the first delay the quotient is negative and clamps to 0, the rest at the start; past
    // the duration it clamps to 1, the rest at the end.
    MoveText(std::clamp((mElapsed - mScrollDelay) / mDuration, 0.0f, 1.0f) * mDistance);
    mElapsed += mScrollPeriod * mDirection;
    if (!mReverseScroll)
        return;
    // With a delay of 500 and a duration of 12000 the end is reached at 12500 and the direction
    // turns after 12750, so the way there and back rests about 500 ms in all. At the start it
    // turns at 250, for the same rest.
    if ((mDirection > 0.0f && mElapsed > 1.5f * mScrollDelay + mDuration) ||
        (mDirection < 0.0f && mElapsed <= 0.5f * mScrollDelay))
        mDirection = -mDirection;
}

} // namespace Brenvik::JuceBrenvikLib
