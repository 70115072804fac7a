#include "jucebrenviklib/src/widgets/ParamTooltipManager.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/DeclarativeUI/fixtures/ParamBindingFixtures.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class TooltipWidget : public DeclarativeUI::SmartComponent, public IViewControlled
{
public:
    TooltipWidget(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator)
        : SmartComponent(name), IViewControlled(generator, {1}, this)
    {
    }
    void ParamChanged(uint32_t) override {}
};

class ParamTooltipManagerTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::FakeControllerGenerator generator;
    ParamTooltipManager manager;
};

TEST_F(ParamTooltipManagerTest, AddComponentAppliesTheSettingsAndWatchesOnce)
{
    TooltipWidget widget("knob", &generator);
    ParametersAttributes attributes;
    attributes.paramTooltipDesc = false;

    ParamTooltipManager::AddComponent(&widget, widget, &manager, attributes);
    // Popup 2 (absent) keeps the binding's own choice.
    EXPECT_FALSE(widget.IsTooltipPopup());
    EXPECT_FALSE(widget.IsTooltipDesc());
    attributes.paramTooltipPopup = 1;
    ParamTooltipManager::AddComponent(&widget, widget, &manager, attributes);
    EXPECT_TRUE(widget.IsTooltipPopup());
    ASSERT_EQ(manager.GetRegistrations().size(), 1u);
    EXPECT_EQ(manager.GetRegistrations().at(&widget), &widget);
    EXPECT_EQ(widget.GetListeners().count(&manager), 1u);
}

TEST_F(ParamTooltipManagerTest, WidgetsWithoutTooltipOrManagerAreLeftAlone)
{
    TooltipWidget widget("knob", &generator);
    ParametersAttributes off;
    off.paramTooltip = false;
    off.paramTooltipPopup = 1;
    ParamTooltipManager::AddComponent(&widget, widget, &manager, off);
    ParametersAttributes on;
    on.paramTooltipPopup = 1;
    ParamTooltipManager::AddComponent(&widget, widget, nullptr, on);
    EXPECT_FALSE(widget.IsTooltipPopup());
    EXPECT_TRUE(manager.GetRegistrations().empty());
    EXPECT_TRUE(widget.GetListeners().empty());
}

TEST_F(ParamTooltipManagerTest, ADeletedWidgetIsForgotten)
{
    auto widget = std::make_unique<TooltipWidget>("knob", &generator);
    ParamTooltipManager::AddComponent(widget.get(), *widget, &manager, ParametersAttributes{});
    widget.reset();
    EXPECT_TRUE(manager.GetRegistrations().empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
