#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/xml/XMLParse.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::Fragment;

class SmartComponentPositionTest : public ::testing::Test
{
protected:
    // A 400 x 300 parent whose last recorded child is at previous.
    void Build(std::optional<juce::Rectangle<int>> previous)
    {
        widgetOwner.reset();
        parent = std::make_unique<SmartComponent>("parent");
        parent->setBounds(0, 0, 400, 300);
        if (previous)
        {
            // A duplicate name before it: the one recorded last counts.
            auto* decoy = new SmartComponent("prev");
            decoy->setBounds(0, 0, 1, 1);
            parent->RegisterChild(decoy);
            auto* sibling = new SmartComponent("prev");
            sibling->setBounds(*previous);
            parent->RegisterChild(sibling);
        }
        // Not recorded yet while it reads its position.
        widgetOwner.reset();
        widgetOwner = std::make_unique<SmartComponent>("w");
        widget = widgetOwner.get();
        widget->setBounds(0, 0, 0, 0);
        parent->addChildComponent(widget);
        // The builder's resets before each widget.
        for (const char* name : {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"})
            shared.mNumericConstants.insert_or_assign(name, 0.0);
    }

    // The bounds, or the message of the failure.
    std::string Place(const std::string& attributes, juce::Point<double> reference, bool check)
    {
        shared.mPositionCheck = check;
        Fragment fragment("<w " + attributes + "/>");
        try
        {
            const XmlPlacement placement =
                widget->ComputeXmlPlacement(fragment.Node(), nullptr, shared, reference);
            widget->ApplyXmlPlacement(placement, shared);
        }
        catch (const CException& error)
        {
            return error.what();
        }
        return widget->getBounds().toString().toStdString();
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    SShared shared;
    std::unique_ptr<SmartComponent> parent;
    std::unique_ptr<SmartComponent> widgetOwner;
    SmartComponent* widget = nullptr;
};

TEST_F(SmartComponentPositionTest, ExpressionsPlaceTheWidgetInItsParent)
{
    struct Case
    {
        const char* attributes;
        juce::Point<double> reference;
        bool check;
        // Bounds "x y w h", or the beginning of the failure message.
        std::string expected;
    };
    const juce::Point<double> none{-1.0, -1.0};
    const std::vector<Case> cases = {
        {R"(offset-x="10" w="PW-PXE-20")", none, true, "90 10 300 30"},
        {R"(offset-x="10" w="FILL")", none, true, "90 10 310 30"},
        {R"(offset-y="0")", none, true, "20 40 60 30"},
        {R"(offset-y="0" x="5" h="PYC")", none, true, "5 40 60 25"},
        {R"(center-x="PW/2" y="0" w="100" h="10")", none, true, "150 0 100 10"},
        {R"(center-x="PW/4" center-y="PH/2" w="FILL" h="FILL")", none, true, "0 0 200 300"},
        {R"(center-x="50" y="0" w="FILL" h="5")", none, true, "0 0 100 5"},
        {R"(x="50" y="0" w="FILL" h="5")", none, true, "50 0 350 5"},
        // Beyond the parent there is no room left, never a negative one.
        {R"(x="450" y="0" w="FILL+5" h="5")", none, false, "450 0 5 5"},
        {R"(center-x="-10" y="310" w="FILL+4" h="FILL+6")", none, false, "-12 310 4 6"},
        {R"(x="1" y="2")", {30.0, 40.0}, true, "1 2 30 40"},
        {R"(x="0" y="0" w="50" h="scale" bg-image="a.png")", {200.0, 100.0}, true, "0 0 50 25"},
        {R"(x="0" y="0" w="scale" h="50" bg-image="a.png")", {200.0, 100.0}, true, "0 0 100 50"},
        // A widget of some size but no image has nothing to scale by.
        {R"(x="0" y="0" w="scale" h="50")",
         {200.0, 100.0},
         true,
         "w: 'scale' is available only when using an image to deduce the size."},
        {R"(x="0" y="0" w="scale" h="scale" bg-image="a.png")",
         {200.0, 100.0},
         true,
         "w: can't use 'scale' for both w and h."},
        {R"(x="0" y="0" w="5" h="scale" bg-image="a.png")",
         {0.0, 0.0},
         true,
         "w: 'scale' is available only when using an image to deduce the size."},
        {R"(y="0" w="5" h="5")", none, true, "w: Attribute (x) required not defined"},
        {R"(x="0" w="5" h="5")", none, true, "w: Attribute (y) required not defined"},
        {R"(x="0" y="0" h="5")", none, true, "w: Attribute (w) required not defined"},
        {R"(x="0" y="0" w="5" h="0")", none, true, "Height is negative or null for component w (h=0.000000)"},
        {R"(x="0" y="0" w="-12" h="5")", none, true,
         "Width is negative or null for component w (w=-12.000000)"},
        {R"(x="-0.5" y="0" w="5" h="5")", none, true, "Position X is negative for component w (x=-0.500000)"},
        {R"(x="-0.5" y="0" w="5" h="5")", none, false, "0 0 5 5"},
        {R"(x="0" y="-1" w="5" h="5")", none, true, "Position Y is negative for component w (y=-1.000000)"},
        {R"(x="0" y="0" w="PW" h="PH")", none, true, "0 0 400 300"},
        {R"(x="0" y="0" w="PW+1" h="5")", none, true,
         "Horizontal Bounds Failure: w (x:0.000000,w:401.000000,right:401.000000) Parent : parent (w:400)\n"},
        {R"(x="0" y="10" w="5" h="PH")", none, true,
         "Vertical Bounds Failure: w (y:10.000000,h:300.000000,bot:310.000000) Parent : parent (h:300)\n"},
        {R"(x="0" y="0" w="1000000*1000000" h="5")", none, false,
         "Position or size out of range for component w"},
        {R"(x="NOPE" y="0" w="5" h="5")", none, true, "Unknown constant: NOPE"},
    };
    for (const Case& c : cases)
    {
        Build(juce::Rectangle<int>(20, 10, 60, 30));
        const std::string result = Place(c.attributes, c.reference, c.check);
        EXPECT_NE(result.find(c.expected), std::string::npos) << c.attributes << " gave " << result;
    }
}

TEST_F(SmartComponentPositionTest, TheFirstChildKeepsTheSiblingVariablesAndTheEndSetsUpTheDrawables)
{
    Build(std::nullopt);
    shared.mNumericConstants.insert_or_assign("PXC", 7.0);
    EXPECT_EQ(Place(R"(x="PXC" y="PXB" w="10" h="10")", {-1.0, -1.0}, true), "7 0 10 10");
    EXPECT_EQ(shared.mNumericConstants.at("THIS_W"), 10.0);
    EXPECT_EQ(widget->GetXmlBounds(), juce::Rectangle<int>(7, 0, 10, 10));

    XmlPlacement placement;
    placement.width = 10.5;
    placement.height = 20.0;
    widget->EndXmlPlacement(shared, placement, false);
    EXPECT_EQ(shared.mNumericConstants.count("THIS_W"), 0u);
    EXPECT_EQ(shared.mNumericConstants.at("PW"), 400.0);
    widget->EndXmlPlacement(shared, placement, true);
    EXPECT_EQ(shared.mNumericConstants.at("PW"), 10.5);
    EXPECT_EQ(shared.mNumericConstants.at("PH"), 20.0);
    EXPECT_EQ(shared.mNumericConstants.count("PXB"), 0u);
    EXPECT_EQ(shared.mNumericConstants.count("FILL"), 0u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
