/*
 * Tests the shadow effects from declaration to pixels. Most tests build a small view from XML
 * through the dialog fixture, then inspect the resulting effect stack or probe single pixels of a
 * snapshot with Darkness. Others create components or shapes directly, where the XML would get in
 * the way of the scale, the copying or the approximation flag. The probe positions are worked out
 * from panel boxes, offsets and radii, so changing a layout means recomputing them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/graphics/ComponentFX.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;

// The root view is 200 x 120, which leaves room around the 100 x 60 panel at (50, 30) that
// BuildPanel creates.
class ComponentFXTest : public testing::DialogViewTest
{
protected:
    ComponentFXTest() : DialogViewTest(200, 120) {}

    // The effects of a panel built with extra attributes.
    const ComponentFXStack* BuildPanel(const std::string& attributes, std::string& error)
    {
        // Build reports failure through its returned text, and an empty string means success. The
        // tests check this before they use the stack.
        error = Build("<panel title=\"panel\" x=\"50\" y=\"30\" w=\"100\" h=\"60\" " + attributes + "/>");
        // After a failed build there may be no panel, so the result can be null. Otherwise the
        // stack still belongs to the panel.
        SmartComponent* panel = Find("panel");
        return panel != nullptr ? &panel->GetComponentFX() : nullptr;
    }
};

TEST_F(ComponentFXTest, StackReadsNumberedEffectsAndTheirSettings)
{
    std::string error;
    // "fx2" missing ends the stack: "fx3" is never read.
    const ComponentFXStack* stack = BuildPanel(
        R"(fx1="drop-shadow" fx1-drop-shadow="false" fx1-drop-shadow-color="80ff0000" fx1-drop-shadow-radius="2*3"
           fx1-drop-shadow-offset="3,4" fx3="bogus")",
        error);
    // An unknown type fails the build, so an empty error also proves that the "bogus" type was not
    // looked at.
    ASSERT_EQ(error, "");
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->size(), 1u);
    const auto* drop = dynamic_cast<const ComponentDropShadow*>(stack->front().get());
    ASSERT_NE(drop, nullptr);
    // Declared effects are always enabled.
    EXPECT_TRUE(drop->GetShadow().enabled);
    // The colour text is hexadecimal with alpha first: 80 is the alpha and ff the red.
    EXPECT_EQ(drop->GetShadow().colour, juce::Colour(0x80ff0000u));
    // Numbers may be expressions: "2*3" is evaluated to 6.
    EXPECT_FLOAT_EQ(drop->GetShadow().radius, 6.0f);
    EXPECT_EQ(drop->GetShadow().offsetX, 3);
    EXPECT_EQ(drop->GetShadow().offsetY, 4);
    EXPECT_EQ(drop->GetLayer(), IComponentFX::kLayerBeforeBackground);
    // None of these three settings was declared, so this pins their defaults to true.
    EXPECT_TRUE(drop->IsCached());
    EXPECT_TRUE(drop->IsActive());
    EXPECT_TRUE(drop->GetAllowApproximation());

    // The second stack covers the other two types and the switched-off settings. Its over-children
    // value is 2 to show that the attribute is a number and not a plain 0 or 1.
    stack = BuildPanel(R"(fx1="inner-shadow" fx1-inner-shadow-over-children="2" fx1-use-cache="0"
                          fx1-inner-shadow-offset="" fx2="dual-inner-shadow" fx2-on="false"
                          fx2-dual-inner-shadow-radius="5" fx2-dual-inner-shadow-allow-approximation="0")",
                       error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(stack->size(), 2u);
    const auto* inner = dynamic_cast<const ComponentInnerShadow*>((*stack)[0].get());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetLayer(), IComponentFX::kLayerOverChildren);
    EXPECT_FALSE(inner->IsCached());
    EXPECT_TRUE(inner->GetShadow().inner);
    // An empty offset attribute counts as no offset, whereas a single number is an error, as the
    // next test shows.
    EXPECT_EQ(inner->GetShadow().offsetX, 0);
    EXPECT_EQ(inner->GetShadow().offsetY, 0);
    const auto* dual = dynamic_cast<const ComponentDualInnerShadow*>((*stack)[1].get());
    ASSERT_NE(dual, nullptr);
    // Without an over-children attribute the effect stays below the children.
    EXPECT_EQ(dual->GetLayer(), IComponentFX::kLayerAfterBackground);
    EXPECT_FALSE(dual->IsActive());
    EXPECT_FALSE(dual->GetAllowApproximation());
    // One declared shadow gives two that face opposite ways: inward from the outline and outward
    // from the inner outline.
    EXPECT_TRUE(dual->GetOutlineShadow().inner);
    EXPECT_FALSE(dual->GetInnerOutlineShadow().inner);
    EXPECT_FLOAT_EQ(dual->GetInnerOutlineShadow().radius, 5.0f);

    // Offsets are truncated toward zero.
    stack = BuildPanel(R"(fx1="drop-shadow" fx1-drop-shadow-offset="1.7,-2.2")", error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(stack->size(), 1u);
    const auto* truncated = dynamic_cast<const ComponentDropShadow*>(stack->front().get());
    ASSERT_NE(truncated, nullptr);
    // Rounding to nearest would give 2 for 1.7, and rounding down would give -3 for -2.2.
    EXPECT_EQ(truncated->GetShadow().offsetX, 1);
    EXPECT_EQ(truncated->GetShadow().offsetY, -2);
}

TEST_F(ComponentFXTest, BadDeclarationsFailTheBuildWithTheirMessage)
{
    // The first case fails on the type name and the others while the shadow's offset is parsed. In
    // each the exception has to surface as the text returned by the build.
    const struct
    {
        const char* attributes;
        const char* message;
    } cases[] = {
        {R"(fx1="glow")", "[ComponentFXStack] Unknown fx type : glow"},
        {R"(fx1="drop-shadow" fx1-drop-shadow-offset="3")",
         "[ShadowEffect] wrong offset declaration, expecting \"x,y\", but using \"3\"."},
        {R"(fx1="drop-shadow" fx1-drop-shadow-offset="1,2,3")",
         "[ShadowEffect] wrong offset declaration, expecting \"x,y\", but using \"1,2,3\"."},
    };
    for (const auto& c : cases)
    {
        std::string error;
        BuildPanel(c.attributes, error);
        // The message is searched for within the error, so the build may put its own text around
        // it.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.attributes << " gave " << error;
    }
}

TEST_F(ComponentFXTest, DropShadowBoundsFollowTheUIScale)
{
    // The owner is made without a view; the UI scale reaches it through the render context set
    // below.
    SmartComponent owner("owner");
    owner.setBounds(10, 20, 30, 40);
    DeclarativeUI::RenderContext context;
    context.uiScale = 1.5f;
    owner.SetRenderContext(&context);
    // At scale 1.5 the offsets 2 and 3 become 3 and 4.5, and the latter is expected to end as 4
    // pixels.
    ComponentDropShadow drop(owner, {true, juce::Colour(0xff000000u), 4.0f, 2, 3, false});
    // Moved by (3, 4), grown by 6 on every side; blur radius 6.
    EXPECT_EQ(drop.GetBounds(), juce::Rectangle<int>(10 + 3 - 6, 20 + 4 - 6, 42, 52));
    EXPECT_EQ(drop.GetShadow().GetPixelRadius(1.5f), 6);
    // Inner shadows cover the owner only.
    ComponentInnerShadow inner(owner, IComponentFX::kLayerAfterBackground);
    EXPECT_EQ(inner.GetBounds(), owner.getBounds());
    // A radius that rounds to nothing paints nothing and grows nothing.
    drop.SetShadow({true, juce::Colour(0xff000000u), 0.2f, 0, 0, false});
    // 0.2 at scale 1.5 is 0.3 of a pixel, and with no offset the box must equal the owner's.
    EXPECT_EQ(drop.GetBounds(), owner.getBounds());
    // The context is declared after the owner and so is destroyed first. Detaching it keeps the
    // owner from holding a dangling pointer.
    owner.SetRenderContext(nullptr);
}

// Four white panels on a white background, one for each case, so that darkness in the snapshot can
// come just from the shadows.
TEST_F(ComponentFXTest, ShadowsDarkenTheirSideOfTheOutline)
{
    ASSERT_EQ(Build(R"(<panel title="back" x="0" y="0" w="200" h="120" bg-color="ffffffff">
                         <panel title="drop" x="20" y="20" w="60" h="40" bg-color="ffffffff"
                                fx1="drop-shadow" fx1-drop-shadow-radius="8" fx1-drop-shadow-offset="6,6"/>
                         <panel title="inner" x="120" y="20" w="60" h="40" bg-color="ffffffff"
                                fx1="inner-shadow" fx1-inner-shadow-radius="6" fx1-inner-shadow-offset="0,4"/>
                         <panel title="ellipse" x="20" y="80" w="60" h="30" bg-color="ffffffff"
                                rounded-corners="1" rounded-corners-size="15"
                                fx1="drop-shadow" fx1-drop-shadow-radius="6" fx1-drop-shadow-color="ffff0000"/>
                         <panel title="dual" x="120" y="80" w="60" h="36" bg-color="ffffffff" border="1"
                                border-thickness="6" border-color="ffffffff"
                                fx1="dual-inner-shadow" fx1-dual-inner-shadow-radius="4"/>
                       </panel>)"),
              "");
    const juce::Image image = SnapshotRoot("shadows");
    // Drop shadow: below and right of the panel, not above or left of it,
    // nothing over the panel's own opaque background.
    EXPECT_GT(Darkness(image, 82, 50), 40);
    EXPECT_GT(Darkness(image, 50, 62), 40);
    // With offset 6 the shadow's top edge is at y = 26, and a blur of 8 reaches up to about 18, so
    // y = 17 stays light.
    EXPECT_LT(Darkness(image, 50, 17), 8);
    EXPECT_LT(Darkness(image, 17, 40), 8);
    EXPECT_EQ(Darkness(image, 50, 40), 0);
    // The blur fades away from the edge.
    EXPECT_GT(Darkness(image, 81, 40), Darkness(image, 86, 40));
    // The shadow's right edge is at 86 and its blur ends near 94, just before this point.
    EXPECT_LT(Darkness(image, 95, 40), 3);
    // Inner shadow: under the top edge, shifted down by the offset; the
    // centre and the outside untouched.
    EXPECT_GT(Darkness(image, 150, 21), 60);
    // The offset of 4 moves the shadow down, which strengthens it under the top edge and weakens
    // it at the bottom.
    EXPECT_GT(Darkness(image, 150, 21), Darkness(image, 150, 58));
    EXPECT_EQ(Darkness(image, 150, 40), 0);
    EXPECT_EQ(Darkness(image, 150, 18), 0);
    EXPECT_EQ(Darkness(image, 150, 62), 0);
    // A rounded outline casts a rounded shadow: red beside the flat side,
    // nothing at the bounding box's corner.
    const juce::Colour side = image.getPixelAt(50, 112);
    // A red shadow on white lowers green and leaves red high, so the gap between the two channels
    // measures its strength.
    EXPECT_GT(side.getRed(), side.getGreen() + 20);
    const juce::Colour corner = image.getPixelAt(19, 79);
    EXPECT_LT(corner.getRed() - corner.getGreen(), side.getRed() - side.getGreen());
    // Dual inner shadow: inside the outline, and cast by the inner outline
    // onto the border; the middle and the outside untouched.
    EXPECT_GT(Darkness(image, 150, 81), 30);
    EXPECT_GT(Darkness(image, 150, 85), 10);
    // Row 98 is the middle of the 36-pixel height, out of reach of a blur of 4.
    EXPECT_EQ(Darkness(image, 150, 98), 0);
    EXPECT_EQ(Darkness(image, 150, 78), 0);
}

TEST_F(ComponentFXTest, CacheIsKeptOnMovesAndDroppedOnResizes)
{
    ASSERT_EQ(Build(R"(<panel title="box" x="20" y="20" w="60" h="40" bg-color="ffffffff"
                              fx1="drop-shadow" fx1-drop-shadow-radius="4"/>)"),
              "");
    SmartComponent* box = Find("box");
    ASSERT_NE(box, nullptr);
    IComponentFX& effect = *box->GetComponentFX().front();
    // Taking a snapshot paints the view, and painting is what fills the cache.
    SnapshotRoot("cache");
    EXPECT_TRUE(effect.HasCache());
    box->setTopLeftPosition(30, 30);
    EXPECT_TRUE(effect.HasCache());
    box->setSize(70, 40);
    // The cache goes as soon as the size changes, through the component listener, and not at the
    // next paint.
    EXPECT_FALSE(effect.HasCache());
    const juce::Image image = SnapshotRoot("cache_resized");
    EXPECT_TRUE(effect.HasCache());
    // The new size's shadow: beside the new right edge.
    EXPECT_GT(Darkness(image, 101, 50), 20);
}

// Draws with ShadowEffect directly, since the shape and the approximation flag are all that matter
// here. The ellipse fills the box from (20, 20) to (100, 60), with its centre at (60, 40).
TEST_F(ComponentFXTest, EllipseShadowsFollowTheEllipseWithOrWithoutApproximation)
{
    ComponentShape ellipse;
    ellipse.kind = ComponentShape::Kind::Ellipse;
    ellipse.bounds = {20.0f, 20.0f, 80.0f, 40.0f};
    // Both methods have to meet the same limits, which are loose enough for the differences in
    // their blur.
    for (const bool approximate : {true, false})
    {
        juce::Image image(juce::Image::ARGB, 120, 80, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        const ShadowEffect drop{true, juce::Colour(0xff000000u), 6.0f, 0, 0, false};
        drop.Draw(g, ellipse, 1.0f, approximate);
        const auto dark = [&image](int x, int y) { return Darkness(image, x, y); };
        // Beside the sides dark (the approximation spreads wider along the
        // long axis), fading outward; the box's corner stays light.
        EXPECT_GT(dark(60, 19), 40) << approximate;
        EXPECT_GT(dark(19, 40), 20) << approximate;
        EXPECT_GT(dark(60, 19), dark(60, 15)) << approximate;
        // This point is inside the box but outside the ellipse, so a shadow shaped like the box
        // would darken it.
        EXPECT_LT(dark(21, 21), 20) << approximate;
        EXPECT_LT(dark(60, 5), 3) << approximate;

        // The inner form darkens only inside, near the edge.
        juce::Image inside(juce::Image::ARGB, 120, 80, true);
        juce::Graphics gi(inside);
        gi.fillAll(juce::Colours::white);
        ShadowEffect inner = drop;
        inner.inner = true;
        inner.Draw(gi, ellipse, 1.0f, approximate);
        EXPECT_GT(Darkness(inside, 60, 21), 40) << approximate;
        // The centre is 20 pixels from the top and bottom edges, well past a radius of 6.
        EXPECT_EQ(Darkness(inside, 60, 40), 0) << approximate;
        EXPECT_EQ(Darkness(inside, 60, 18), 0) << approximate;
    }
}

// An effect that view XML cannot declare.
class ComponentFXTestUnnamed : public IComponentFX
{
public:
    // It leaves GetTypeName alone, so CopyTo finds no match. The expected log line ends its type
    // with nothing after the colon.
    ComponentFXTestUnnamed() : IComponentFX(kLayerAfterBackground) {}
    juce::Rectangle<int> GetBounds() const override { return {}; }

protected:
    void DrawEffect(juce::Graphics&, juce::Rectangle<int>) override {}
};

TEST_F(ComponentFXTest, CopyToAppendsCopiesAndSkipsUnknownEffects)
{
    SmartComponent source("source");
    SmartComponent target("target");
    // The unnamed effect is put between two known ones to show that copying continues after it.
    source.AddComponentFX(std::make_unique<ComponentDualInnerShadow>(
        source, IComponentFX::kLayerOverChildren,
        ShadowEffect{true, juce::Colour(0x80123456u), 3.0f, 1, 2, true}));
    source.AddComponentFX(std::make_unique<ComponentFXTestUnnamed>());
    auto drop = std::make_unique<ComponentDropShadow>(source);
    drop->SetActive(false);
    drop->SetCached(false);
    drop->SetAllowApproximation(false);
    source.AddComponentFX(std::move(drop));
    // The target starts with an effect of its own, which has to survive in first place.
    target.AddComponentFX(
        std::make_unique<ComponentInnerShadow>(target, IComponentFX::kLayerAfterBackground));

    Brenvik::testing::LogCapture log({"gui"});
    ComponentFXStack::CopyTo(source.GetComponentFX(), target);
    const ComponentFXStack& copied = target.GetComponentFX();
    // One effect was there and two of the three sources can be copied.
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_NE(dynamic_cast<ComponentInnerShadow*>(copied[0].get()), nullptr);
    const auto* dual = dynamic_cast<ComponentDualInnerShadow*>(copied[1].get());
    ASSERT_NE(dual, nullptr);
    // The copy has to follow the new component's outline and scale, so its owner must be the
    // target.
    EXPECT_EQ(&dual->GetOwner(), &target);
    EXPECT_EQ(dual->GetLayer(), IComponentFX::kLayerOverChildren);
    EXPECT_EQ(dual->GetOutlineShadow().colour, juce::Colour(0x80123456u));
    EXPECT_EQ(dual->GetInnerOutlineShadow().offsetY, 2);
    const auto* copiedDrop = dynamic_cast<ComponentDropShadow*>(copied[2].get());
    ASSERT_NE(copiedDrop, nullptr);
    // A new drop shadow has these settings on, so finding them off proves that they were copied.
    EXPECT_FALSE(copiedDrop->IsActive());
    EXPECT_FALSE(copiedDrop->IsCached());
    EXPECT_FALSE(copiedDrop->GetAllowApproximation());
    EXPECT_FALSE(copiedDrop->HasCache());

    // A mismatched class copies nothing.
    ComponentInnerShadow other(target, IComponentFX::kLayerAfterBackground,
                               {true, juce::Colour(0xff000000u), 1.0f, 0, 0, true});
    // CopyTo pairs matching classes, so the mismatch has to be provoked by calling CopyToImpl
    // directly.
    copied[1]->CopyToImpl(other);
    copied[2]->CopyToImpl(other);
    // The two sources have radii 3 and 0, so a radius of 1 shows that neither was copied.
    EXPECT_FLOAT_EQ(other.GetShadow().radius, 1.0f);
    ComponentDropShadow otherDrop(target);
    copied[0]->CopyToImpl(otherDrop);

    const char* const logged[] = {
        "ComponentFXStack:77 [CopyTo] Trying to copy unknown FX type :. Maybe you forgot to add it to the "
        "ComponentFXStack::CopyTo() method.",
        "IComponentFX:263 [CopyToImpl] Trying to copy an ComponentDualInnerShadow into a component FX that "
        "is "
        "not a ComponentDualInnerShadow.",
        "IComponentFX:143 [CopyToImpl] Trying to copy an ComponentDropShadow into a component FX that is not "
        "a "
        "ComponentDropShadow.",
        "IComponentFX:195 [CopyToImpl] Trying to copy an ComponentInnerShadow into a component FX that is "
        "not "
        "a ComponentInnerShadow.",
    };
    // Each message must appear exactly once. The numbers in the text are fixed constants and do
    // not move with the source.
    for (const char* line : logged)
        EXPECT_EQ(log.Matching(line).size(), 1u) << line;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
