// Popup menus, menu bars and combo boxes of BaseLookAndFeel.

#include <algorithm>

#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// About 5/7 of the item height: an item 28 pixels high gets text 20 pixels high.
constexpr float kMenuItemFontRatio = 0.71428573f;
constexpr float kMenuInactiveOpacity = 0.3f;
constexpr juce::uint32 kMenuBarBackground = 0xFF1C1C1Cu;
// The up triangle's top sits just below a quarter of the button (0x3E7FFFFF).
constexpr float kComboUpperTipRatio = 0.24999999f;
// Leaves room for the arrows, which drawComboBox places at the left of the box and not at the
// right.
constexpr int kComboTextLeft = 15;

// Draws a glyph of the icon font fitted into area, then restores font.
void DrawMenuGlyph(juce::Graphics& g, BaseLookAndFeel& look, const std::string& glyph, float height,
                   juce::Rectangle<int> area, juce::Justification justification, const juce::Font& font)
{
    // The font has to be put back because the item's text is drawn later with whatever font is
    // current; otherwise it would come out in the icon font. A minimum scale of 0 selects JUCE's
    // default limit for squeezing text.
    g.setFont(look.GetIconFont().withHeight(height));
    g.drawFittedText(juce::String::fromUTF8(glyph.c_str()), area, justification, 1, 0.0f);
    g.setFont(font);
}

} // namespace

void BaseLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

juce::Font BaseLookAndFeel::getPopupMenuFont()
{
    return mMenuFont;
}

juce::Component* BaseLookAndFeel::getParentComponentForMenuOptions(const juce::PopupMenu::Options& options)
{
    // A parent named in the options wins over the search below. With neither a parent nor a
    // target, the null result leaves the menu as a window of its own on the desktop.
    if (juce::Component* parent = options.getParentComponent())
        return parent;
    juce::Component* target = options.getTargetComponent();
    if (target == nullptr)
        return nullptr;
    // A view drawn zoomed (a smaller editor size) zooms its menus too: they
    // go into the outermost ancestor that scales what it holds, else into
    // the window.
    juce::Component* parent = target->getTopLevelComponent();
    // Starts at the target's parent, so the target's own transform is not considered. The walk
    // does not stop at a match: a later, outer one replaces it. With a view scaled by 0.75 inside
    // a plain window, the view is returned.
    for (juce::Component* above = target->getParentComponent(); above != nullptr;
         above = above->getParentComponent())
    {
        const juce::AffineTransform& zoom = above->getTransform();
        // Rotated or sheared ancestors have non-zero off-diagonal terms and are passed over, as
        // are mirrored ones with a negative scale.
        if (above->isTransformed() && zoom.mat01 == 0.0f && zoom.mat10 == 0.0f && zoom.mat00 > 0.0f &&
            zoom.mat11 > 0.0f)
            parent = above;
    }
    return parent;
}

void BaseLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll(juce::Colour(kMenuBarBackground));
}

// Draws one item from back to front: highlight, icon or tick, submenu arrow, text, shortcut. A
// separator is finished early. The space for the icon is kept even when it is empty, so that texts
// of items of equal height line up.
void BaseLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                        const juce::String& text, const juce::String& shortcutKeyText,
                                        const juce::Drawable* icon, const juce::Colour* textColour)
{
    const int x = area.getX();
    const int y = area.getY();
    const int w = area.getWidth();
    const int h = area.getHeight();

    if (isSeparator)
    {
        const int indent = static_cast<int>(0.1f * static_cast<float>(w));
        g.setColour(findColour(kPopupMenuSeparatorColourId));
        g.fillRect(x + indent, y + h / 2, std::max(0, w - 2 * indent),
                   std::max(1, static_cast<int>(0.1f * static_cast<float>(h))));
        return;
    }

    const juce::Colour baseColour =
        textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);
    const int ix0 = x + 1;
    const int iy0 = y + 1;
    const int iw0 = std::max(0, w - 2);
    const int ih0 = std::max(0, h - 2);

    juce::Colour colour = baseColour;
    if (isHighlighted)
    {
        // For a width of 300 the margin is 4, so the highlight starts 5 pixels in and is 298 - 8 =
        // 290 wide.
        const int margin = static_cast<int>(0.015f * static_cast<float>(w));
        const juce::Rectangle<float> highlight(static_cast<float>(ix0 + margin), static_cast<float>(iy0),
                                               static_cast<float>(std::max(0, iw0 - 2 * margin)),
                                               static_cast<float>(ih0));
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        // The constant is a share of the inner height, not pixels: 0.25 at 20 pixels gives a
        // radius of 5.
        const float corner = GetConstant("popupmenu-rounded-corner-size");
        if (corner > 0.0f)
            g.fillRoundedRectangle(highlight, corner * static_cast<float>(ih0));
        else
            g.fillRect(highlight);
        // Replaces a colour given by the caller too, so a highlighted item always has the
        // highlighted text colour.
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }

    // The highlight stays at full strength; what follows is dimmed as one.
    const juce::Graphics::ScopedSaveState state(g);
    // The layer applies the opacity once to the finished content, so overlapping parts do not add
    // up. It has to be closed below under the same condition, before the saved state is restored.
    if (!isActive)
        g.beginTransparencyLayer(kMenuInactiveOpacity);

    juce::Font font = getPopupMenuFont();
    font.setHeight(kMenuItemFontRatio * static_cast<float>(h));
    g.setFont(font);

    // With an item height of 28 the inner height is 26, the icon space 32 and the quarter 6, so
    // the icon area is 20 x 14. Limiting the space to the inner width keeps the text width from
    // going negative.
    const int iconSpace = std::min(iw0, (5 * ih0) / 4);
    const int quarter = ih0 / 4;
    const juce::Rectangle<int> iconArea(ix0 + quarter, iy0 + quarter, std::max(0, iconSpace - 2 * quarter),
                                        std::max(0, ih0 - 2 * quarter));

    // An icon takes the place of the tick: a ticked item that has an icon shows just the icon.
    if (icon != nullptr)
    {
        // The caller's icon is const, so recolouring is done on a copy.
        const std::unique_ptr<juce::Drawable> copy = icon->createCopy();
        if (auto* glyph = dynamic_cast<juce::DrawableText*>(copy.get()))
        {
            // A glyph is sized by the width of the icon area and centred on its height. With 20 x
            // 14 the square begins 3 pixels above the area and ends 3 below it.
            const float side = static_cast<float>(iconArea.getWidth());
            const juce::Rectangle<float> square(
                static_cast<float>(iconArea.getX()),
                static_cast<float>(iconArea.getY()) +
                    static_cast<float>(iconArea.getHeight() - iconArea.getWidth()) * 0.5f,
                side, side);
            glyph->setColour(colour);
            glyph->setBoundingBox(juce::Parallelogram<float>(square));
            glyph->setFontHeight(side);
            glyph->drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
        }
        else
        {
            // Parts in opaque black take the item's colour; other colours stay. The icon is shrunk
            // to fit but never enlarged.
            copy->replaceColour(juce::Colour(0xFF000000u), colour);
            copy->drawWithin(g, iconArea.toFloat(),
                             juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                             1.0f);
        }
    }
    else if (isTicked)
    {
        g.setColour(colour);
        const std::string tickGlyph = GetString("popupmenu-tick-icon");
        if (!tickGlyph.empty())
            DrawMenuGlyph(g, *this, tickGlyph, font.getHeight(), iconArea, juce::Justification::centredLeft,
                          font);
        else
        {
            // The shape is scaled into the icon area with its proportions kept, so the height
            // passed here does not set the final size.
            const juce::Path tick = getTickShape(1.0f);
            g.fillPath(tick, tick.getTransformToScaleToFit(iconArea.toFloat(), true));
        }
    }

    const int textX = ix0 + iconSpace;
    int textW = iw0 - iconSpace;
    g.setColour(colour);

    if (hasSubMenu)
    {
        const std::string arrowGlyph = GetString("popupmenu-submenu-icon");
        if (!arrowGlyph.empty())
        {
            // Ends at 97 percent of the text space, which keeps the glyph off the right edge: 200
            // gives 194.
            const juce::Rectangle<int> arrowArea(
                textX, iy0, std::max(0, juce::roundToInt(0.97f * static_cast<float>(textW))), ih0);
            DrawMenuGlyph(g, *this, arrowGlyph, font.getHeight(), arrowArea,
                          juce::Justification::centredRight, font);
        }
        else
        {
            // Uses the menu font at its own height, not the one scaled to the item. An ascent of
            // 20 reserves 12 pixels and draws a triangle 12 high and 7.2 deep.
            const float ascent = getPopupMenuFont().getAscent();
            const int arrowW = std::min(textW, static_cast<int>(0.6f * ascent));
            const float arrowX = static_cast<float>(ix0 + iw0 - arrowW);
            const float centreY = static_cast<float>(iy0 + ih0 / 2);
            juce::Path arrow;
            arrow.addTriangle(arrowX, centreY - 0.3f * ascent, arrowX, centreY + 0.3f * ascent,
                              arrowX + 0.36f * ascent, centreY);
            g.fillPath(arrow);
            textW -= arrowW;
        }
    }

    // Keeps 3 pixels free at the right. If less than that is left, the width becomes 0 and not
    // negative.
    const int textSpace = textW - std::min(3, textW);
    g.drawFittedText(text, textX, iy0, textSpace, ih0, juce::Justification::centredLeft, 1, 0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        // Shares the rectangle of the text but is aligned to the right, at three quarters of the
        // text height: 15 for 20. A shortcut that is too long ends in an ellipsis.
        juce::Font shortcutFont = font;
        shortcutFont.setHeight(0.75f * font.getHeight());
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.drawText(shortcutKeyText,
                   juce::Rectangle<float>(static_cast<float>(textX), static_cast<float>(iy0),
                                          static_cast<float>(textSpace), static_cast<float>(ih0)),
                   juce::Justification::centredRight, true);
    }

    if (!isActive)
        g.endTransparencyLayer();
}

void BaseLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int buttonY, int,
                                   int buttonH, juce::ComboBox& box)
{
    // Used on all four sides: a box 100 wide with a padding of 2 is filled over 96 pixels.
    const float padding = GetConstant("combo-txt-padding");
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(padding, padding, static_cast<float>(width) - 2.0f * padding,
                           static_cast<float>(height) - 2.0f * padding, GetConstant("combo-roundedcorner"));

    // isEnabled covers the parents too: a disabled box shows no arrow.
    if (!box.isEnabled())
        return;

    // The button height is the unit for both axes and x counts from the left edge of the box. With
    // a height of 20 at y 0, the lower triangle has its base at y 11 from x 6 to 14 and its tip at
    // (10, 15).
    const float top = static_cast<float>(buttonY);
    const float size = static_cast<float>(buttonH);
    juce::Path arrows;
    if (GetConstant("combo-two-triangles") != 0.0f)
        arrows.addTriangle(0.5f * size, top + kComboUpperTipRatio * size, 0.7f * size, top + 0.45f * size,
                           0.3f * size, top + 0.45f * size);
    arrows.addTriangle(0.5f * size, top + 0.75f * size, 0.7f * size, top + 0.55f * size, 0.3f * size,
                       top + 0.55f * size);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId));
    g.fillPath(arrows);
}

juce::Font BaseLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    // Grows with the box up to a height of 20, where 0.85 x 20 reaches the limit of 17; a height
    // of 16 gives 13.6.
    return juce::Font(std::min(17.0f, 0.85f * static_cast<float>(box.getHeight())));
}

void BaseLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // A box of 100 x 22 gives a label at (15, 1) of 85 x 20: it runs to the right edge and stays
    // one pixel clear at top and bottom.
    label.setBounds(kComboTextLeft, 1, box.getWidth() - kComboTextLeft, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

} // namespace Brenvik::JuceBrenvikLib
