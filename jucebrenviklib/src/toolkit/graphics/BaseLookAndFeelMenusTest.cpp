#include "BaseLookAndFeel.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace juce
{
// The toolkit's own step of its message loop (Linux); tests deliver the
// asynchronous menu results with it, as the host's loop would.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace JuceBrenvikLib::testing;

constexpr juce::uint32 kMenusTestHighlight = 0xFF2040C0u;
constexpr juce::uint32 kMenusTestHighlightText = 0xFFFF0000u;
constexpr juce::uint32 kMenusTestText = 0xFF00FF00u;

// The bounds of the pixels that are not fully transparent.
juce::Rectangle<int> MenusInk(const juce::Image& image)
{
    juce::Rectangle<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0)
                ink = ink.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : ink.getUnion({x, y, 1, 1});
    return ink;
}

int MenusMaxAlpha(const juce::Image& image, juce::Rectangle<int> area)
{
    int alpha = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            alpha = std::max(alpha, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
    return alpha;
}

void DeliverMenuMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

class BaseLookAndFeelMenusTest : public ::testing::Test
{
protected:
    BaseLookAndFeelMenusTest()
    {
        look.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(kMenusTestHighlight));
        look.setColour(juce::PopupMenu::highlightedTextColourId, juce::Colour(kMenusTestHighlightText));
        look.setColour(juce::PopupMenu::textColourId, juce::Colour(kMenusTestText));
    }
    ~BaseLookAndFeelMenusTest() override
    {
        AColour::DestroyInstance();
        AFont::DestroyInstance();
    }

    struct Item
    {
        int width = 200;
        int height = 32;
        bool separator = false;
        bool active = true;
        bool highlighted = false;
        bool ticked = false;
        bool subMenu = false;
        juce::String text;
        juce::String shortcut;
        const juce::Drawable* icon = nullptr;
    };

    juce::Image Draw(const Item& item)
    {
        return Render(item.width, item.height,
                      [&](juce::Graphics& g)
                      {
                          look.drawPopupMenuItem(g, {0, 0, item.width, item.height}, item.separator,
                                                 item.active, item.highlighted, item.ticked, item.subMenu,
                                                 item.text, item.shortcut, item.icon, nullptr);
                      });
    }

    void Configure(const std::string& lookAndFeel)
    {
        const Xml xml("<lookandfeel>" + lookAndFeel + "</lookandfeel>");
        look.InitFromXML(xml.Root(), constants);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    TestConstants constants;
    BaseLookAndFeel look{"menus"};
};

TEST_F(BaseLookAndFeelMenusTest, SeparatorIsATenthInsetLine)
{
    look.setColour(BaseLookAndFeel::kPopupMenuSeparatorColourId, juce::Colours::white);
    Item item;
    item.height = 10;
    item.separator = true;
    item.text = "ignored";
    const juce::Image image = Draw(item);
    EXPECT_EQ(MenusInk(image), juce::Rectangle<int>(20, 5, 160, 1));
    EXPECT_EQ(image.getPixelAt(100, 5), juce::Colours::white);
}

TEST_F(BaseLookAndFeelMenusTest, HighlightIsInsetAndOptionallyRounded)
{
    struct Case
    {
        const char* corner;
        bool squareCorner;
    };
    for (const Case& c : {Case{"0", true}, Case{"0.25", false}})
    {
        SCOPED_TRACE(c.corner);
        Configure(std::string(R"(<constants name="popupmenu-rounded-corner-size" value=")") + c.corner +
                  "\"/>");
        Item item;
        item.highlighted = true;
        const juce::Image image = Draw(item);
        SaveSnapshot(image, std::string("lookandfeel_menu_highlight_") + c.corner);
        // (4, 1, 192, 30): an inner pixel border less 1.5 % of the width on each side.
        EXPECT_EQ(MenusInk(image), juce::Rectangle<int>(4, 1, 192, 30));
        EXPECT_EQ(image.getPixelAt(100, 2), juce::Colour(kMenusTestHighlight));
        EXPECT_EQ(image.getPixelAt(4, 1) == juce::Colour(kMenusTestHighlight), c.squareCorner);
    }
}

TEST_F(BaseLookAndFeelMenusTest, TickAndTextKeepToTheirAreas)
{
    // Height 32: the icon area is (8, 8, 23, 16) and the text starts at 38.
    const juce::Rectangle<int> iconArea(8, 8, 23, 16);
    for (const char* glyph : {"", "v"})
    {
        SCOPED_TRACE(glyph);
        Configure(std::string(R"(<string name="popupmenu-tick-icon" value=")") + glyph + "\"/>");
        Item item;
        item.ticked = true;
        const juce::Image image = Draw(item);
        SaveSnapshot(image, std::string("lookandfeel_menu_tick_") + (*glyph == 0 ? "shape" : "glyph"));
        const juce::Rectangle<int> ink = MenusInk(image);
        EXPECT_FALSE(ink.isEmpty());
        EXPECT_TRUE(iconArea.contains(ink)) << ink.toString();
        EXPECT_GT(MenusMaxAlpha(image, ink), 200);
    }

    Item text;
    text.text = "Hello";
    text.shortcut = "Ctrl+H";
    const juce::Image image = Draw(text);
    SaveSnapshot(image, "lookandfeel_menu_text");
    const juce::Rectangle<int> ink = MenusInk(image);
    EXPECT_GE(ink.getX(), 38);
    // The shortcut sits at the right end, within the 3-pixel margin.
    EXPECT_GT(ink.getRight(), 150);
    EXPECT_LE(ink.getRight(), 196);

    // With an icon the tick is left out; the icon takes the text colour.
    juce::DrawablePath square;
    juce::Path path;
    path.addRectangle(0.0f, 0.0f, 40.0f, 40.0f);
    square.setPath(path);
    square.setFill(juce::Colours::black);
    Item withIcon;
    withIcon.icon = &square;
    const juce::Image plain = Draw(withIcon);
    withIcon.ticked = true;
    const juce::Image ticked = Draw(withIcon);
    // Only reduced: fitted to the icon area's height, centred across.
    EXPECT_TRUE(iconArea.contains(MenusInk(plain))) << MenusInk(plain).toString();
    EXPECT_EQ(MenusInk(plain).getHeight(), 16);
    EXPECT_EQ(plain.getPixelAt(20, 16), juce::Colour(kMenusTestText));
    EXPECT_EQ(MenusInk(ticked), MenusInk(plain));
    EXPECT_EQ(ticked.getPixelAt(20, 16), plain.getPixelAt(20, 16));
}

TEST_F(BaseLookAndFeelMenusTest, InactiveItemsAreDimmedButNotTheirHighlight)
{
    Item item;
    item.active = false;
    item.text = "Disabled";
    const juce::Image dimmed = Draw(item);
    item.active = true;
    const juce::Image full = Draw(item);
    EXPECT_EQ(MenusMaxAlpha(full, MenusInk(full)), 255);
    EXPECT_NEAR(MenusMaxAlpha(dimmed, MenusInk(dimmed)), 77, 2);

    item.active = false;
    item.highlighted = true;
    const juce::Image highlighted = Draw(item);
    EXPECT_EQ(highlighted.getPixelAt(5, 2), juce::Colour(kMenusTestHighlight));
}

TEST_F(BaseLookAndFeelMenusTest, SubMenuArrowTakesTheRightEnd)
{
    look.SetMenuFont(juce::Font(20.0f));
    const float ascent = juce::Font(20.0f).getAscent();
    Item item;
    item.subMenu = true;
    const juce::Image image = Draw(item);
    SaveSnapshot(image, "lookandfeel_menu_submenu");
    const juce::Rectangle<int> ink = MenusInk(image);
    // From x' + w' less the arrow width, 0.36 of the ascent wide, centred on the row.
    EXPECT_EQ(ink.getX(), 199 - static_cast<int>(0.6f * ascent));
    EXPECT_NEAR(ink.getWidth(), 0.36f * ascent, 1.0f);
    EXPECT_NEAR(ink.getCentreY(), 16, 1);

    // A text area narrower than the arrow leaves no room for text.
    item.width = 40;
    item.text = "Hidden";
    const juce::Image narrow = Draw(item);
    EXPECT_GE(MenusInk(narrow).getX(), 38);

    // A glyph replaces the triangle; the text keeps its width.
    Configure(R"(<string name="popupmenu-submenu-icon" value="&gt;"/>)");
    item.width = 200;
    item.text = "";
    const juce::Rectangle<int> glyph = MenusInk(Draw(item));
    EXPECT_GT(glyph.getX(), 150);
    EXPECT_LE(glyph.getRight(), 38 + juce::roundToInt(0.97f * 160.0f));
}

TEST_F(BaseLookAndFeelMenusTest, ComboBoxBackgroundAndArrows)
{
    look.setColour(juce::ComboBox::backgroundColourId, juce::Colours::white);
    look.setColour(juce::ComboBox::arrowColourId, juce::Colours::red);
    struct Case
    {
        const char* name;
        bool enabled;
        bool twoTriangles;
    };
    for (const Case& c :
         {Case{"enabled", true, false}, Case{"disabled", false, false}, Case{"two", true, true}})
    {
        SCOPED_TRACE(c.name);
        Configure(std::string(R"(<constants name="combo-two-triangles" value=")") +
                  (c.twoTriangles ? "1" : "0") + "\"/>");
        juce::ComboBox box;
        box.setLookAndFeel(&look);
        box.setBounds(0, 0, 100, 20);
        box.setEnabled(c.enabled);
        const juce::Image image = Render(
            100, 20, [&](juce::Graphics& g) { look.drawComboBox(g, 100, 20, false, 80, 0, 20, 20, box); });
        SaveSnapshot(image, std::string("lookandfeel_combo_") + c.name);
        box.setLookAndFeel(nullptr);

        // (2, 2, 96, 16) with corner 5.
        EXPECT_EQ(MenusInk(image), juce::Rectangle<int>(2, 2, 96, 16));
        EXPECT_EQ(image.getPixelAt(50, 10), juce::Colours::white);
        EXPECT_LT(image.getPixelAt(2, 2).getAlpha(), 128);
        // The down triangle spans x 6 to 14 from y 11 to its tip at 15.
        EXPECT_EQ(image.getPixelAt(10, 12) == juce::Colours::red, c.enabled);
        EXPECT_EQ(image.getPixelAt(7, 11).getRed() > image.getPixelAt(7, 11).getGreen(), c.enabled);
        EXPECT_EQ(image.getPixelAt(5, 12), juce::Colours::white);
        EXPECT_EQ(image.getPixelAt(15, 12), juce::Colours::white);
        EXPECT_EQ(image.getPixelAt(10, 8) == juce::Colours::red, c.twoTriangles);
    }
}

TEST_F(BaseLookAndFeelMenusTest, ComboBoxTextSitsAfterTheArrow)
{
    for (const auto& [height, font] : {std::pair{30, 17.0f}, std::pair{10, 8.5f}})
    {
        juce::ComboBox box;
        box.setBounds(0, 0, 120, height);
        EXPECT_FLOAT_EQ(look.getComboBoxFont(box).getHeight(), font);
        juce::Label label;
        look.positionComboBoxText(box, label);
        EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(15, 1, 105, height - 2));
        EXPECT_FLOAT_EQ(label.getFont().getHeight(), font);
    }

    // A whole box as the toolkit paints it: arrow first, then the chosen item.
    look.setColour(juce::ComboBox::backgroundColourId, juce::Colour(0xFF050505u));
    look.setColour(juce::ComboBox::arrowColourId, juce::Colours::white);
    juce::ComboBox box;
    box.setLookAndFeel(&look);
    box.setBounds(0, 0, 120, 24);
    box.addItem("Sawtooth", 1);
    box.setSelectedId(1, juce::dontSendNotification);
    box.setColour(juce::ComboBox::textColourId, juce::Colours::white);
    const juce::Image image = Render(120, 24, [&](juce::Graphics& g) { box.paintEntireComponent(g, false); });
    SaveSnapshot(image, "lookandfeel_combo_box");
    box.setLookAndFeel(nullptr);
    int arrowRight = 0;
    int textLeft = 120;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            if (image.getPixelAt(x, y).getRed() > 0x80)
            {
                if (x < 15)
                    arrowRight = std::max(arrowRight, x);
                else
                    textLeft = std::min(textLeft, x);
            }
    EXPECT_GT(arrowRight, 10);
    EXPECT_LT(textLeft, 30);
}

// A menu opens without a modal loop, in the look's colours and at item
// heights from its menu font, and reports its result through the callback.
TEST_F(BaseLookAndFeelMenusTest, AsynchronousMenuInTheLooksStyle)
{
    look.SetScale(1.0f);
    juce::Component parent;
    parent.setLookAndFeel(&look);
    parent.setBounds(0, 0, 400, 400);

    juce::PopupMenu sub;
    sub.addItem(10, "Inner");
    juce::PopupMenu menu;
    menu.addItem(1, "Ticked", true, true);
    menu.addSeparator();
    menu.addItem(2, "Disabled", false);
    menu.addSubMenu("More", sub);
    // Menus take the default look and feel (in the plug-in, the process-wide one) or their own.
    menu.setLookAndFeel(&look);
    int result = -1;
    menu.showMenuAsync(
        juce::PopupMenu::Options().withParentComponent(&parent).withTargetScreenArea({20, 20, 1, 1}),
        [&result](int chosen) { result = chosen; });

    ASSERT_EQ(parent.getNumChildComponents(), 1);
    juce::Component& window = *parent.getChildComponent(0);
    const juce::Image shot = window.createComponentSnapshot(window.getLocalBounds());
    SaveSnapshot(shot, "lookandfeel_menu_popup");

    const int itemHeight = juce::roundToInt(look.getPopupMenuFont().getHeight() * 1.3f);
    // The toolkit's border is 2 pixels; the separator row is 10 high, its line at half height.
    const int separatorY = 2 + itemHeight + 5;
    const int middle = shot.getWidth() / 2;
    // Inside the toolkit's frame of a menu shown within a component.
    EXPECT_EQ(shot.getPixelAt(shot.getWidth() - 4, 4), juce::Colour(0xFF2E3033u));
    EXPECT_EQ(shot.getPixelAt(middle, separatorY), juce::Colour(0xFFF0F0F0u));
    EXPECT_EQ(shot.getPixelAt(middle, separatorY - 1), juce::Colour(0xFF2E3033u));
    EXPECT_EQ(shot.getPixelAt(middle, separatorY + 1), juce::Colour(0xFF2E3033u));
    EXPECT_EQ(shot.getHeight(), 4 + 3 * itemHeight + 10);
    EXPECT_EQ(result, -1);

    juce::PopupMenu::dismissAllActiveMenus();
    DeliverMenuMessages();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(parent.getNumChildComponents(), 0);
    parent.setLookAndFeel(nullptr);
}

// A menu opened from a control opens inside the control's window, within
// its bounds, however many items it has and wherever the control sits.
TEST_F(BaseLookAndFeelMenusTest, MenusOpenInsideTheWindowOfTheirControl)
{
    look.SetScale(1.0f);
    juce::Component window;
    window.setLookAndFeel(&look);
    window.setBounds(0, 0, 300, 200);
    juce::Component panel;
    panel.setBounds(150, 100, 150, 100);
    window.addAndMakeVisible(panel);
    juce::Component control;
    control.setBounds(100, 80, 50, 20);
    panel.addAndMakeVisible(control);

    juce::PopupMenu menu;
    for (int item = 1; item <= 30; ++item)
        menu.addItem(item, "Item " + juce::String(item));
    menu.setLookAndFeel(&look);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&control), [](int) {});

    ASSERT_EQ(window.getNumChildComponents(), 2);
    const juce::Rectangle<int> shown = window.getChildComponent(1)->getBounds();
    EXPECT_TRUE(window.getLocalBounds().contains(shown)) << shown.toString();
    EXPECT_EQ(panel.getNumChildComponents(), 1);

    juce::PopupMenu::dismissAllActiveMenus();
    DeliverMenuMessages();
    EXPECT_EQ(window.getNumChildComponents(), 1);
    window.setLookAndFeel(nullptr);
}

// A view drawn zoomed to a smaller editor size (70 %) opens its menus at
// the same zoom, drop-down lists and sub-menus too: on screen they are as
// much smaller as the controls they open from.
TEST_F(BaseLookAndFeelMenusTest, MenusOfAZoomedViewAreZoomedWithIt)
{
    look.SetScale(1.0f);
    juce::Component window;
    window.setLookAndFeel(&look);
    window.setBounds(0, 0, 600, 400);
    juce::Component view;
    view.setBounds(0, 0, 600, 400);
    window.addAndMakeVisible(view);
    juce::Component control;
    control.setBounds(100, 80, 80, 20);
    view.addAndMakeVisible(control);
    juce::PopupMenu sub;
    sub.addItem(10, "Inner");
    juce::PopupMenu menu;
    menu.addItem(1, "First item");
    menu.addSubMenu("More", sub);
    menu.setLookAndFeel(&look);

    // The screen size of the menu shown from control, then closed.
    const auto shownSize = [&]
    {
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&control), [](int) {});
        juce::Component* shown = nullptr;
        for (juce::Component* holder : {&window, &view})
            for (juce::Component* child : holder->getChildren())
                if (child != &view && child != &control)
                    shown = child;
        EXPECT_NE(shown, nullptr);
        const juce::Rectangle<int> area =
            shown != nullptr ? window.getLocalArea(shown, shown->getLocalBounds()) : juce::Rectangle<int>();
        const bool inView = shown != nullptr && shown->getParentComponent() == &view;
        juce::PopupMenu::dismissAllActiveMenus();
        DeliverMenuMessages();
        return std::make_pair(area, inView);
    };
    const auto [full, fullInView] = shownSize();
    view.setTransform(juce::AffineTransform::scale(0.7f));
    const auto [zoomed, zoomedInView] = shownSize();
    EXPECT_TRUE(zoomedInView);
    EXPECT_NEAR(zoomed.getWidth(), 0.7 * full.getWidth(), 2.0);
    EXPECT_NEAR(zoomed.getHeight(), 0.7 * full.getHeight(), 2.0);
    // Under its control, as without the zoom.
    EXPECT_NEAR(zoomed.getY(), 0.7 * full.getY(), 2.0);
    window.setLookAndFeel(nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
