// Scroll bars, buttons, tick boxes, windows and the other standard controls
// of BaseLookAndFeel.

#include <algorithm>

#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/FocusedCaret.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// These colours are fixed and not looked up by identifier, so neither setColour nor a "colour"
// element in XML changes the parts drawn with them.
constexpr juce::uint32 kControlsButtonFill = 0xFF1B1B20u;
constexpr juce::uint32 kControlsButtonHighlightFill = 0xFF111116u;
constexpr juce::uint32 kControlsButtonHighlightOutline = 0xFF00BCFAu;
constexpr juce::uint32 kControlsDisabledText = 0xFF808080u;
constexpr juce::uint32 kControlsTickBoxFill = 0xFF2A2A2Au;
constexpr juce::uint32 kControlsTitleBarFill = 0xFF111015u;
constexpr float kControlsToggleBoxMax = 20.0f;
constexpr float kControlsTitleHeight = 20.0f;

// Vertices of the scroll bar arrows in fractions of the button, by direction
// (up, right, down, left).
constexpr float kControlsScrollArrows[4][6] = {
    {0.5f, 0.2f, 0.1f, 0.7f, 0.9f, 0.7f},
    {0.8f, 0.5f, 0.3f, 0.1f, 0.3f, 0.9f},
    {0.5f, 0.8f, 0.1f, 0.3f, 0.9f, 0.3f},
    {0.2f, 0.5f, 0.7f, 0.1f, 0.7f, 0.9f},
};

// The corner grip: dark and light lines, each pair further out.
struct CornerResizerLine
{
    juce::uint32 colour;
    // Distance from the right and bottom edges at which the line ends. A light line is one pixel
    // further out than its dark partner, which gives the look of a groove.
    int reach;
};
constexpr CornerResizerLine kControlsCornerLines[] = {
    {0xFF555555u, 4}, {0xFFD3D3D3u, 5},  {0xFF555555u, 8},
    {0xFFD3D3D3u, 9}, {0xFF555555u, 12}, {0xFFD3D3D3u, 13},
};

} // namespace

// Scroll bars.

void BaseLookAndFeel::drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& bar, int width, int height,
                                          int direction, bool, bool, bool isDown)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    juce::Path arrow;
    // Guards the table index. For another direction the path stays empty and the calls below draw
    // nothing.
    if (direction >= 0 && direction < 4)
    {
        // Three x, y pairs, scaled by the button size: direction 0 on a 10 by 10 button gives the
        // points (5, 2), (1, 7) and (9, 7), an arrow pointing up.
        const float* v = kControlsScrollArrows[direction];
        arrow.addTriangle(v[0] * w, v[1] * h, v[2] * w, v[3] * h, v[4] * w, v[5] * h);
    }
    const juce::Colour thumb = bar.findColour(juce::ScrollBar::thumbColourId);
    g.setColour(isDown ? thumb.contrasting(0.2f) : thumb);
    g.fillPath(arrow);
    g.setColour(juce::Colour(0x80000000u));
    g.strokePath(arrow, juce::PathStrokeType(0.5f));
}

void BaseLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width,
                                    int height, bool isVertical, int thumbStart, int thumbSize, bool, bool)
{
    // Leaves before the track is drawn too, so a bar without a thumb shows nothing at all.
    if (thumbSize <= 0)
        return;
    // The size across the bar, on which the metrics depend. With a thickness of 5 and the default
    // "scrollbar-thumbindent" of 2, indent is 10 and inset 1, which leaves a thumb 3 wide.
    const float thickness = static_cast<float>(isVertical ? width : height);
    const float rounding = GetConstant("scrollbar-roundedcorner");
    const float indent = GetConstant("scrollbar-thumbindent") * thickness;
    const float trackCorner = 0.1f * thickness * rounding;
    // The bracket equals the thickness of the thumb, as 0.2 of indent is twice the inset. A
    // "scrollbar-roundedcorner" of 5 thus gives half the thickness, a fully rounded end: 1.5 for a
    // thumb 3 wide and 2.5 for a track 5 wide. The default 0 gives square corners.
    const float thumbCorner = (thickness - 0.2f * indent) * 0.1f * rounding;
    const float inset = 0.1f * indent;

    const juce::Rectangle<float> track(static_cast<float>(x), static_cast<float>(y),
                                       static_cast<float>(width), static_cast<float>(height));
    // thumbStart and thumbSize run along the bar, so they stand for y and height when it is
    // vertical and for x and width when it is horizontal. The inset is taken off on all four
    // sides.
    const juce::Rectangle<float> thumb =
        isVertical
            ? juce::Rectangle<float>(static_cast<float>(x) + inset, static_cast<float>(thumbStart) + inset,
                                     static_cast<float>(width) - 2.0f * inset,
                                     static_cast<float>(thumbSize) - 2.0f * inset)
            : juce::Rectangle<float>(static_cast<float>(thumbStart) + inset, static_cast<float>(y) + inset,
                                     static_cast<float>(thumbSize) - 2.0f * inset,
                                     static_cast<float>(height) - 2.0f * inset);

    const juce::Colour background = bar.findColour(juce::ScrollBar::backgroundColourId);
    if (!background.isTransparent())
    {
        juce::Path trackPath;
        trackPath.addRoundedRectangle(track, trackCorner);
        g.setColour(background);
        g.fillPath(trackPath);
    }
    juce::Path thumbPath;
    thumbPath.addRoundedRectangle(thumb, thumbCorner);
    g.setColour(bar.findColour(juce::ScrollBar::thumbColourId));
    g.fillPath(thumbPath);
}

int BaseLookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& bar)
{
    // A vertical bar 5 wide and 200 high keeps a thumb at least 10 long, so that it can still be
    // grabbed in a long list. The limit to the height matters for bars shorter than twice their
    // width.
    return std::min(bar.getHeight(), 2 * bar.getWidth());
}

int BaseLookAndFeel::getDefaultScrollbarWidth()
{
    return 5;
}

int BaseLookAndFeel::getScrollbarButtonSize(juce::ScrollBar& bar)
{
    // Follows the thickness of the bar: at the default width of 5 the buttons are 7 long.
    return 2 + (bar.isVertical() ? bar.getWidth() : bar.getHeight());
}

// Buttons and tick boxes.

void BaseLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                           bool isHighlighted, bool)
{
    const float w = static_cast<float>(button.getWidth());
    const float h = static_cast<float>(button.getHeight());
    // The background colour passed in is ignored and so is the pressed state; only the mouse-over
    // state changes the look.
    g.setColour(juce::Colour(isHighlighted ? kControlsButtonHighlightFill : kControlsButtonFill));
    // Inset by one pixel on each side, which leaves room for the highlight outline along the edge
    // and keeps the fill the same size in both states.
    g.fillRoundedRectangle(1.0f, 1.0f, w - 2.0f, h - 2.0f, 2.0f);
    if (isHighlighted)
    {
        g.setColour(juce::Colour(kControlsButtonHighlightOutline));
        g.drawRoundedRectangle(0.0f, 0.0f, w, h, 1.0f, 1.0f);
    }
}

void BaseLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    // The disabled grey wins over the colours set on the button. Otherwise the "on" colour means
    // that the button is held down, not that it is toggled.
    if (!button.isEnabled())
        g.setColour(juce::Colour(kControlsDisabledText));
    else
        g.setColour(
            button.findColour(isDown ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.setFont(getTextButtonFont(button, button.getHeight()));
    // One line within a margin of 4 pixels. Text that is too long is squeezed first and then
    // shortened, and the final 0 leaves the squeeze limit to JUCE's default.
    g.drawFittedText(button.getButtonText(), 4, 4, button.getWidth() - 8, button.getHeight() - 8,
                     juce::Justification::centred, 1, 0.0f);
}

void BaseLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted,
                                       bool isDown)
{
    // True until XML contains a "user_togglebutton" element; drawTickBox tests the same switch, so
    // box and label come from the same style.
    if (mUseDefaultToggleButtons)
    {
        LookAndFeel_V3::drawToggleButton(g, button, isHighlighted, isDown);
        return;
    }
    // The box is square and no higher than the button. At a height of 16 it is 16 and the text
    // starts at 24; at a height of 40 it stays 20 and the text starts at 28.
    const float box = std::min(kControlsToggleBoxMax, static_cast<float>(button.getHeight()));
    const bool enabled = button.isEnabled();
    drawTickBox(g, button, 0.0f, 0.0f, box, box, button.getToggleState(), enabled, isHighlighted, isDown);
    g.setColour(juce::Colours::white);
    // Must come after setColour, which would set the opacity back to that of the new colour.
    if (!enabled)
        g.setOpacity(0.5f);
    const int textX = static_cast<int>(box) + 8;
    g.drawFittedText(button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                     juce::Justification::centredLeft, 1);
}

void BaseLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                  float h, bool ticked, bool isEnabled, bool isHighlighted, bool isDown)
{
    // Tested here as well as in drawToggleButton, because a tick box can be drawn without passing
    // through that method.
    if (mUseDefaultToggleButtons)
    {
        LookAndFeel_V3::drawTickBox(g, component, x, y, w, h, ticked, isEnabled, isHighlighted, isDown);
        return;
    }
    g.setColour(juce::Colour(kControlsTickBoxFill));
    g.fillRoundedRectangle(x, y, w, h, 5.0f);
    if (!ticked)
        return;

    juce::Path tick = getTickShape(1.0f);
    const juce::Rectangle<float> bounds = tick.getBounds();
    // An empty shape would make the divisions below divide by zero.
    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
    {
        // The smaller ratio keeps the proportions and fits the tick into 13 by 11 pixels, whatever
        // the size of the box: a shape of 20 by 10 is scaled by 0.65 to 13 by 6.5.
        const float scale = std::min(13.0f / bounds.getWidth(), 11.0f / bounds.getHeight());
        // The transform scales about the origin before it moves the shape, so the centre has to be
        // scaled too. The translation then brings it to the middle of the box, half a pixel to the
        // left and down.
        const juce::Point<float> centre = bounds.getCentre() * scale;
        tick.applyTransform(juce::AffineTransform::scale(scale).translated(x + w / 2.0f - 0.5f - centre.x,
                                                                           y + h / 2.0f + 0.5f - centre.y));
    }
    g.setColour(CSingleton<AColour>::GetInstance()->GetColour("spark-blue"));
    g.fillPath(tick);
}

// Alert windows, tree views, text editors, bubbles, sliders, tooltips.

int BaseLookAndFeel::getAlertBoxWindowFlags()
{
    return juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsSemiTransparent;
}

int BaseLookAndFeel::getAlertWindowButtonHeight()
{
    return 20;
}

juce::Font BaseLookAndFeel::getAlertWindowFont()
{
    return juce::Font(12.0f);
}

void BaseLookAndFeel::drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area,
                                               juce::Colour background, bool isOpen, bool)
{
    const int ix = static_cast<int>(area.getX());
    const int iy = static_cast<int>(area.getY());
    const int iw = static_cast<int>(area.getWidth());
    const int ih = static_cast<int>(area.getHeight());
    g.setColour(background);
    g.drawRoundedRectangle(area.getX(), static_cast<float>(iy + (ih - iw) / 2), static_cast<float>(iw),
                           static_cast<float>(ih), 5.0f, 1.0f);
    // Both bars are centred on the same point: in a 20 by 20 area at the origin this one covers 6
    // to 14 across and 9 to 11 down. It alone is the minus of an open item; the second bar turns
    // it into the plus of a closed one.
    g.fillRect(ix + iw / 2 - 4, iy + ih / 2 - 1, 8, 2);
    if (!isOpen)
        g.fillRect(ix + iw / 2 - 1, iy + ih / 2 - 4, 2, 8);
}

void BaseLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height,
                                            juce::TextEditor& editor)
{
    if (!editor.isEnabled())
        return;
    // A read-only editor can hold the focus, for example to copy text, but keeps the plain
    // outline. The true argument counts focus in child components as well.
    const bool focused = editor.hasKeyboardFocus(true) && !editor.isReadOnly();
    juce::Colour shadow = editor.findColour(juce::TextEditor::shadowColourId);
    // Weakens the inner shadow to three quarters while the editor has focus: an alpha of 255
    // becomes 191.
    if (focused)
        shadow = shadow.withAlpha(static_cast<juce::uint8>(
            std::min(255, juce::roundToInt(0.75f * static_cast<float>(shadow.getAlpha())))));
    g.setColour(editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId
                                          : juce::TextEditor::outlineColourId));
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)),
               1.0f);
    g.setOpacity(1.0f);
    // The two extra pixels of height push most of the bottom edge of the bevel below the editor,
    // so the shadow shows mainly at the top and the sides.
    LookAndFeel_V2::drawBevel(g, 0, 0, width, height + 2, 3, shadow, shadow, true, true);
}

juce::CaretComponent* BaseLookAndFeel::createCaretComponent(juce::Component* keyFocusOwner)
{
    // The text editor that asks for the caret takes ownership of it.
    return new FocusedCaret(keyFocusOwner);
}

void BaseLookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                 const juce::Rectangle<float>& body)
{
    juce::Path bubble;
    // The body is reduced by 2 so that the outline, stroked half outside the path, stays within
    // the area. The base of the arrow is at most 15 and shrinks with small bubbles: a body of 100
    // by 30 gives 9.
    bubble.addBubble(body.reduced(2.0f), body, tip, 5.0f,
                     std::min({15.0f, 0.3f * body.getWidth(), 0.3f * body.getHeight()}));
    g.setColour(juce::Colours::white);
    g.fillPath(bubble);
    g.setColour(juce::Colours::lightgrey.darker(0.4f));
    g.strokePath(bubble, juce::PathStrokeType(1.33f));
}

void BaseLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPos, float minPos, float maxPos,
                                       juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only the horizontal bar style is drawn here; the vertical bar and the other styles keep the
    // toolkit's look.
    if (style != juce::Slider::LinearBar)
    {
        LookAndFeel_V3::drawLinearSlider(g, x, y, width, height, sliderPos, minPos, maxPos, style, slider);
        return;
    }
    g.setColour(slider.findColour(juce::Slider::thumbColourId));
    // sliderPos is a position in the same coordinates as x, not a length: with x at 10 and
    // sliderPos at 60.7 the bar is 50 wide.
    g.fillRect(x, y, static_cast<int>(sliderPos) - x, height);
}

void BaseLookAndFeel::drawTooltip(juce::Graphics&, const juce::String&, int, int)
{
    // Log readers match the place this line names, which does not follow
    // the source file.
    BRENVIK_LOG("gui", kLogError, "ALookAndFeel:547 [drawTooltip] A reactiver si c'est necessaire");
}

// Windows.

void BaseLookAndFeel::drawCornerResizer(juce::Graphics& g, int w, int h, bool, bool)
{
    const float right = static_cast<float>(w - 2);
    const float bottom = static_cast<float>(h - 2);
    for (const CornerResizerLine& line : kControlsCornerLines)
    {
        g.setColour(juce::Colour(line.colour));
        // Each line runs diagonally from the bottom edge to the right edge. In a 20 by 20 corner a
        // reach of 4 goes from (16, 18) to (18, 16) and a reach of 13 from (7, 18) to (18, 7).
        g.drawLine(static_cast<float>(w - line.reach), bottom, right, static_cast<float>(h - line.reach));
    }
}

// Empty on purpose of overriding: without this method the inherited border would be drawn.
void BaseLookAndFeel::drawResizableWindowBorder(juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                                juce::ResizableWindow&)
{
}

void BaseLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w,
                                                 int h, int titleSpaceX, int titleSpaceW,
                                                 const juce::Image* icon, bool)
{
    g.setColour(juce::Colour(kControlsTitleBarFill));
    g.fillRect(0, 0, w, h);
    juce::Font font = getAlertWindowFont();
    font.setHeight(kControlsTitleHeight);
    g.setFont(font);

    // A window may have no close button. If it has one, the title starts further right by its
    // width and loses the same amount of space.
    const juce::Button* close = window.getCloseButton();
    const int closeWidth = close != nullptr ? close->getWidth() : 0;
    int textX = titleSpaceX + closeWidth;
    int textW = titleSpaceW - closeWidth;

    if (icon != nullptr && icon->isValid())
    {
        // The icon takes the height of the font set above, 20, and keeps its proportions: 64 by 32
        // becomes 40 by 20. Multiplying before dividing keeps the integer result exact to the
        // pixel, and isValid has ruled out a height of zero.
        const int iconH = static_cast<int>(font.getHeight());
        const int iconW = icon->getWidth() * iconH / icon->getHeight();
        g.setOpacity(window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, titleSpaceX, (h - iconH) / 2, iconW + 4, iconH,
                          juce::RectanglePlacement::centred, false);
        // The title follows the icon once, wherever the title space starts.
        textX += iconW + 4;
        textW -= iconW + 4;
    }

    // Only typeface and style of the menu font are used; its height is replaced by 15. The bold
    // flag is added to the flags already there, so an italic menu font stays italic.
    juce::Font title = GetMenuFont();
    title = title.withStyle(title.getStyleFlags() | juce::Font::bold).withHeight(15.0f);
    g.setFont(title);
    // Also ends the reduced opacity that an inactive window's icon was drawn with, so the title is
    // white in either state.
    g.setColour(juce::Colours::white);
    g.drawText(window.getName(),
               juce::Rectangle<float>(static_cast<float>(textX), static_cast<float>((h - 20) / 2),
                                      static_cast<float>(std::max(0, textW)), kControlsTitleHeight),
               juce::Justification::centredLeft, true);
}

juce::Button* BaseLookAndFeel::createDocumentWindowButton(int buttonType)
{
    // Minimise and maximise buttons keep the toolkit's look.
    if (buttonType != juce::DocumentWindow::closeButton)
        return LookAndFeel_V3::createDocumentWindowButton(buttonType);
    auto* button = new juce::DrawableButton("Close", juce::DrawableButton::ImageFitted);
    // Normal, mouse-over and pressed, in the order in which the constructor shaded them.
    // DrawableButton makes its own copies, so the same three images serve any number of windows.
    // The button itself belongs to the window that asked for it.
    button->setImages(&mCloseButtonImages[0], &mCloseButtonImages[1], &mCloseButtonImages[2]);
    return button;
}

} // namespace Brenvik::JuceBrenvikLib
