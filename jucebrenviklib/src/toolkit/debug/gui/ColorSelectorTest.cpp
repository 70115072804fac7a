#include "jucebrenviklib/src/toolkit/debug/gui/ColorSelector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Counts "ColorChanged" through a slot connected as the view files connect
// one.
class ColorChangeCounter : public Slots
{
public:
    ColorChangeCounter()
    {
        RegisterSlot<void()>("Count", e_void_void, [this] { ++count; });
    }
    int count = 0;
};

class ColorSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "the colour selector is a window of the desktop";
        // No window manager here: its atoms are missing.
        WrapperLib::InstallX11ErrorHandler();
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    ::Brenvik::testing::TempFolder mDesktop;
    ::Brenvik::testing::ScopedEnvironment mDesktopDir{"XDG_DESKTOP_DIR", mDesktop.Path().c_str()};
};

TEST_F(ColorSelectorTest, OpensOnItsOneEntryAndStepsRoundTheList)
{
    ColorSelector selector;
    EXPECT_TRUE(selector.isVisible());
    EXPECT_EQ(selector.getWidth(), 400);
    EXPECT_EQ(selector.getHeight(), 200);
    EXPECT_EQ(selector.GetPicker().getHeight(), 400);
    EXPECT_EQ(selector.getName(), "Color Selector : MyColor");
    EXPECT_EQ(selector.GetPicker().getCurrentColour(), juce::Colour(0xffff0000u));
    ASSERT_EQ(selector.GetEntries().size(), 1u);

    // With one entry both keys stay on it; no key held moves nothing.
    for (const auto& [backspace, space] :
         {std::pair{true, false}, {false, true}, {true, true}, {false, false}})
    {
        selector.StepOnHeldKeys(backspace, space);
        EXPECT_EQ(selector.GetCurrent(), 0);
        EXPECT_EQ(selector.getName(), "Color Selector : MyColor");
    }
    EXPECT_TRUE(selector.keyStateChanged(true));
}

TEST_F(ColorSelectorTest, APickedColourGoesToTheEntryTheDesktopFileAndTheSignal)
{
    ColorSelector selector;
    ColorChangeCounter counter;
    ASSERT_TRUE(DeclarativeUI::SignalConnector(selector, counter).Connect("ColorChanged", "Count"));
    const std::string file = (std::filesystem::path(mDesktop.Path()) / "color.txt").string();
    EXPECT_EQ(ColorSelector::FilePath(), file);

    // As the picker's change message reaches the window.
    const auto pick = [&](uint32_t argb)
    {
        selector.GetPicker().setCurrentColour(juce::Colour(argb), juce::dontSendNotification);
        selector.changeListenerCallback(&selector.GetPicker());
    };
    pick(0x8000ff00u);
    EXPECT_EQ(selector.GetEntries()[0].colour, 0x8000ff00u);
    EXPECT_EQ(ReadFile(file), "MyColor : 8000ff00\n");
    EXPECT_EQ(counter.count, 1);

    // Hexadecimal without leading zeros, written over the previous list.
    pick(0x0000000fu);
    EXPECT_EQ(ReadFile(file), "MyColor : f\n");
    EXPECT_EQ(counter.count, 2);

    // A file that cannot be written is passed over; the signal still goes.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    pick(0xff0000ffu);
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_EQ(counter.count, 3);

    selector.closeButtonPressed();
    EXPECT_FALSE(selector.isVisible());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
