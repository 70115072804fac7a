#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::ViewFolder;
using testing::WalkingBuilder;

// Every view build of the first slot configures the process-wide look and
// feel; in this test program it goes before the program ends, as it goes
// with the last plug-in instance, rather than after the toolkit's leak
// checks.
class UIBuilderLookAndFeelEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { ALookAndFeel::DestroyInstance(); }
};
::testing::Environment* const kUIBuilderLookAndFeelEnvironment =
    ::testing::AddGlobalTestEnvironment(new UIBuilderLookAndFeelEnvironment);

class UIBuilderLookAndFeelTest : public ::testing::Test
{
protected:
    // The process-wide look and feel goes with each test, as it goes with
    // the last plug-in instance.
    ~UIBuilderLookAndFeelTest() override { ALookAndFeel::DestroyInstance(); }

    static std::string Document(const std::string& lookAndFeel)
    {
        return "<rootnode><lookandfeel>" + lookAndFeel + "</lookandfeel><components/></rootnode>";
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    ViewFolder folder;
};

TEST_F(UIBuilderLookAndFeelTest, TheFirstSlotConfiguresTheProcessWideLookAndFeel)
{
    const std::string main =
        folder.Write("main.xml", Document(R"(<constants name="popupmenu-item-height" value="28"/>
            <colour name="popupmenu-bg" value="#102030"/><user_togglebutton/>)"));
    const std::string other =
        folder.Write("other.xml", Document(R"(<constants name="popupmenu-item-height" value="40"/>)"));

    WalkingBuilder builder;
    ASSERT_TRUE(builder.BuildUI(main)) << builder.GetLastError();
    ALookAndFeel& look = *CSingleton<ALookAndFeel>::GetInstance();
    EXPECT_EQ(look.GetConstant("popupmenu-item-height"), 28.0f);
    EXPECT_EQ(look.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xff102030u));
    EXPECT_FALSE(look.UsesDefaultToggleButtons());

    // Views of the other slots leave it alone.
    WalkingBuilder second(1);
    ASSERT_TRUE(second.BuildUI(other)) << second.GetLastError();
    EXPECT_EQ(look.GetConstant("popupmenu-item-height"), 28.0f);
}

TEST_F(UIBuilderLookAndFeelTest, ErrorsOfTheLookAndFeelFailTheBuild)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<bogus/>", "[XML] Invalid Node in LookAndFeel: bogus"},
        {R"(<constants name="nope" value="1"/>)", "Attribute nope not initialized on lookandfeel CTOR"},
        {R"(<colour name="popupmenu-bg"/>)", "Attribute (value) required not defined"},
        {R"(<colour name="no-such-colour" value="#102030"/>)", "Colour no-such-colour not defined."},
    };
    for (const auto& [element, message] : cases)
    {
        const std::string main = folder.Write("main.xml", Document(element));
        WalkingBuilder builder;
        EXPECT_FALSE(builder.BuildUI(main)) << element;
        EXPECT_NE(builder.GetLastError().find(message), std::string::npos) << builder.GetLastError();
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
