/*
 * Draws the tooltip box, either as a bubble with an arrow or by handing the line to the labels of
 * a content component. Attaching a target records its anchor, offsets and side; a later list of
 * lines then picks the text and colour, sizes the box and places it again, in that order, because
 * placement reads the new width. Placement leaves the chosen side in mOnLeft, and drawing reads it
 * to put the arrow on the matching edge. Content components are remembered by name through
 * pointers that turn null when the view destroys them.
 */
#include "jucebrenviklib/src/toolkit/dialogs/TooltipComponent.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

#include "basictools/files/RegularFileStream.h"
#include "basictools/files/Resources.h"

namespace Brenvik::JuceBrenvikLib
{

using DeclarativeUI::SmartComponent;

TooltipComponent::TooltipComponent(const std::string& name, int /*flag*/) : OpenGLRenderedSmartComponent(name)
{
    SetCorners(kAllSides);
    // Only the file's presence counts.
    mDiagnosticMode =
        RegularFileStream(GetDiagnosticMarkerPath(Resources::GetInstance()->GetProgramDataFolder()))
            .is_open();
}

std::string TooltipComponent::GetDiagnosticMarkerPath(const std::string& programDataFolder)
{
    return programDataFolder + "/Brenvik/tooltipmode.txt";
}

std::string TooltipComponent::MakeLineText(const TooltipLine& line, bool diagnostic)
{
    // The line's value holds the parameter's diagnostic id, its name the
    // diagnostic name.
    if (!diagnostic || line.value.empty())
        return line.text;
    return line.text + " [" + line.name + ":" + line.value + "]";
}

TooltipComponent::~TooltipComponent()
{
    stopTimer();
}

// Switching hides the previous content but leaves it a child of the box, so going back to it only
// needs the stored record and a setVisible call.
void TooltipComponent::SetContentComponent(SmartComponent* content)
{
    if (mContent.component != nullptr && mContent.component != content)
        mContent.component->setVisible(false);
    if (content == nullptr)
    {
        mContent = {};
        return;
    }
    const std::string name = content->getName().toStdString();
    // The name alone does not prove that the record is still good. A rebuilt view can bring a new
    // component under the old name, so the pointer is compared as well, and a stale record is
    // dropped together with its label pointers.
    if (const auto found = mContents.find(name); found != mContents.end())
    {
        if (found->second.component == content)
        {
            mContent = found->second;
            mContent.component->setVisible(true);
            return;
        }
        // The recorded component is gone, or another one took its name.
        mContents.erase(found);
    }
    Content record;
    record.component = content;
    // Searched without GetChild, which logs a miss: either label may be absent.
    const auto findLabel = [content](const std::string& labelName) -> SmartComponent*
    {
        SmartComponent* found = nullptr;
        // A std::function because the lambda has to call itself. The walk goes depth first and the
        // first match wins; once found is set, the loops still open further up return at their
        // next child.
        std::function<void(juce::Component&)> walk = [&](juce::Component& parent)
        {
            for (juce::Component* child : parent.getChildren())
            {
                if (found != nullptr)
                    return;
                if (auto* smart = dynamic_cast<SmartComponent*>(child);
                    smart != nullptr && child->getName().toStdString() == labelName)
                    found = smart;
                else
                    walk(*child);
            }
        };
        walk(*content);
        return found;
    };
    record.nameLabel = findLabel(name + "_param_name");
    record.valueLabel = findLabel(name + "_param_value");
    content->setVisible(true);
    addChildComponent(content);
    mContents[name] = record;
    mContent = record;
}

void TooltipComponent::ShowLines(const std::vector<TooltipLine>& lines)
{
    if (lines.empty())
        return;
    // With several flagged lines the first one wins. The list is known to hold an entry here, so
    // front() is valid as the fallback.
    const auto highlighted =
        std::find_if(lines.begin(), lines.end(), [](const TooltipLine& l) { return l.flag; });
    const TooltipLine& line = highlighted != lines.end() ? *highlighted : lines.front();

    if (mContent.component != nullptr)
    {
        // The box takes the content's size before UpdatePosition, which reads the width to decide
        // whether the right side has room.
        setBounds(getX(), getY(), mContent.component->getWidth(), mContent.component->getHeight());
        mContent.component->setTopLeftPosition(0, 0);
        if (mContent.nameLabel != nullptr)
            mContent.nameLabel->SetText(line.title);
        if (mContent.valueLabel != nullptr)
            mContent.valueLabel->SetText(line.text);
        if (SmartComponent* target = GetTarget())
            mAnchor = target->GetPopupPosition();
        UpdatePosition();
        // The labels now carry the text. The box's own text is emptied so that a line from an
        // earlier bubble does not stay behind the content.
        SmartComponent::SetText("");
        // The content draws itself over a clear box.
        SetBackgroundColour(juce::Colour(IViewControlled::kDefaultTooltipColour));
        repaint();
        return;
    }

    SetBackgroundColour(mBubbleColour);
    // kDefaultTooltipColour works as a marker here: a line with that colour gets the box's default
    // text colour, any other colour is used as it is.
    SetTextColour(juce::Colour(line.colour) == juce::Colour(IViewControlled::kDefaultTooltipColour)
                      ? mDefaultTextColour
                      : juce::Colour(line.colour));
    // The value alone: the bottom bar names what it belongs to.
    const std::string text = MakeLineText(line, mDiagnosticMode);
    if (text.empty())
        return;
    // The height is an input that this method leaves unchanged; arrow, minimum width and corner
    // size all scale from it. At height 30 the arrow is 10 wide and the corner size is 4.5.
    const float h = static_cast<float>(getHeight());
    mBubbleHeight = h;
    mArrowInset = h * 0.33333334f;
    mArrowWidth = h * 0.33333334f;
    const juce::Font font = GetTextPart().GetFont();
    const int textWidth =
        static_cast<int>(std::ceil(font.getStringWidthFloat(juce::String::fromUTF8(text.c_str()))));
    // At height 30 a text 20 wide gives max(60, 41), so the body is 60 and the box 70. A text 50
    // wide gives max(60, 71), so the box is 81.
    const float bodyWidth = std::max(2.0f * h, 0.7f * h + static_cast<float>(textWidth));
    setBounds(getX(), getY(), static_cast<int>(bodyWidth + mArrowWidth), static_cast<int>(h));
    // A target whose anchor moves (a dragged point) takes the box along.
    if (SmartComponent* target = GetTarget())
        mAnchor = target->GetPopupPosition();
    // Only the first text after attaching tries the right side again, now with the real width.
    // Later texts keep a left side once taken, so a value that changes length does not make the
    // box jump across its target.
    if (mResetSideOnNewText)
    {
        mOnLeft = false;
        mResetSideOnNewText = false;
    }
    UpdatePosition();
    SetCornerSize(0.15f * h);
    SmartComponent::SetText(text);
    repaint();
}

void TooltipComponent::UpdatePosition()
{
    juce::Component* parent = getParentComponent();
    SmartComponent* target = GetTarget();
    const int w = getWidth();
    const int h = getHeight();
    juce::Rectangle<int> area;
    if (target != nullptr)
        area = target->getBoundsInParent().transformedBy(target->getTransform());

    // Dereferences target and parent without a check, so call it only where both are known to be
    // non-null. It converts between parents because the target may sit deeper in the tree than the
    // box.
    const auto targetOrigin = [&]()
    {
        juce::Component* targetParent = target->getParentComponent();
        const juce::Point<int> topLeft = target->getPosition();
        return targetParent != nullptr ? parent->getLocalPoint(targetParent, topLeft) : topLeft;
    };

    // One half that differs from kNoAnchor is enough to count as an anchor. Without a target or a
    // parent an anchor cannot be converted, and the placement below takes over.
    if (mAnchor.x != kNoAnchor || mAnchor.y != kNoAnchor)
    {
        if (target != nullptr && parent != nullptr)
        {
            if (mContent.component != nullptr)
            {
                const juce::Point<int> anchor = parent->getLocalPoint(target, mAnchor);
                // With a parent 500 wide, an anchor at 450, a box 120 wide, a target 50 wide and
                // no offsets, 570 does not fit, so x becomes 450 - 50 - 120 = 280.
                int x = anchor.x + static_cast<int>(mRightOffset);
                if (x + w > parent->getWidth())
                    x = anchor.x + static_cast<int>(mLeftOffset) - area.getWidth() - w;
                setTopLeftPosition(x, anchor.y - h / 2);
                return;
            }
            const juce::Point<int> origin = targetOrigin();
            const float scale = GetScale();
            setTopLeftPosition(origin.x + static_cast<int>(static_cast<float>(mAnchor.x) * scale),
                               origin.y + static_cast<int>(static_cast<float>(mAnchor.y) * scale));
            return;
        }
    }
    if (parent == nullptr)
        return;
    // Only the position is replaced; the size keeps the effect of the target's transform.
    if (target != nullptr)
        area.setPosition(targetOrigin());
    const int y = area.getY() + area.getHeight() / 2 + static_cast<int>(mVerticalOffset) - h / 2;
    if (!mOnLeft)
    {
        const int right = area.getRight() + 5 + static_cast<int>(mRightOffset);
        if (right + w <= parent->getWidth())
        {
            mOnLeft = target != nullptr && target->GetTooltipOnLeft();
            if (!mOnLeft)
                setTopLeftPosition(right, y);
            else
                setTopLeftPosition(area.getRight() + 5 + static_cast<int>(mLeftOffset) - w, y);
            return;
        }
    }
    mOnLeft = true;
    setTopLeftPosition(area.getX() - 5 + static_cast<int>(mLeftOffset) - w, y);
}

// A null target leaves the old anchor and offsets in place. The anchor has no effect then, since
// UpdatePosition uses it only together with a target.
void TooltipComponent::AttachToTarget(SmartComponent* target)
{
    mTarget = target;
    if (target != nullptr)
    {
        const float scale = GetScale();
        mAnchor = target->GetPopupPosition();
        mLeftOffset = scale * static_cast<float>(target->GetTooltipOffsetXLeft());
        mRightOffset = scale * static_cast<float>(target->GetTooltipOffsetX());
        mVerticalOffset = scale * static_cast<float>(target->GetTooltipOffsetY());
        mOnLeft = target->GetTooltipOnLeft();
    }
    mResetSideOnNewText = true;
    UpdatePosition();
}

void TooltipComponent::DrawBackground(juce::Graphics& g)
{
    if (mContent.component != nullptr)
    {
        SmartComponent::DrawBackground(g);
        return;
    }
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float a = mArrowWidth;
    const float i = mArrowInset;
    const float bh = mBubbleHeight;
    // The arrow's strip is cut from the side facing the target, and the body fills the rest. Both
    // go into one path, so a single fill paints them.
    const juce::Rectangle<float> body(mOnLeft ? 0.0f : a, 0.0f, w - a, h);
    juce::Path path;
    if (!mOnLeft)
    {
        path.startNewSubPath(0.0f, bh / 2.0f);
        path.lineTo(a, i);
        path.lineTo(a, bh - i);
    }
    else
    {
        path.startNewSubPath(w, bh / 2.0f);
        path.lineTo(w - a, bh - i);
        path.lineTo(w - a, i);
    }
    path.closeSubPath();
    const float corner = GetCornerSize();
    path.addRoundedRectangle(body, corner);
    g.setColour(GetBackgroundFillColour());
    g.fillPath(path);
    g.setColour(GetCurrentTextColour());
    g.setFont(GetTextPart().GetFont());
    g.drawText(juce::String::fromUTF8(GetText().c_str()), body, juce::Justification::centred, true);
}

} // namespace Brenvik::JuceBrenvikLib
