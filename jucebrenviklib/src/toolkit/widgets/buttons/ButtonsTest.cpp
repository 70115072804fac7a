/*
 * Checks which button the factory makes for an element, and that the view builder reaches the same
 * factory. Most cases call CreateButton directly on a parsed snippet and identify the kind by
 * casting to its feature class; the last one goes through a whole view build, where a bad type
 * shows up as the builder's error text instead of an exception.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/Buttons.h"

#include <memory>

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/xml/XMLParse.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithIcon.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithMouseOverGroup.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithParamIncrement.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithToggleSwitch.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class ButtonsTest : public ButtonTesting::IButtonFixture
{
protected:
    // The factory's button for one element, read outside a view build.
    std::unique_ptr<IButton> Create(std::string element)
    {
        // Text and document each get their own heap object, so their addresses hold when a later
        // call grows the vectors.
        mTexts.push_back(std::make_unique<std::string>(std::move(element)));
        mDocuments.push_back(std::make_unique<XmlDocument>());
        ParseXmlText(*mDocuments.back(), *mTexts.back(), false, "test");
        return std::unique_ptr<IButton>(
            CreateButton(mDocuments.back()->first_node(), "b", builder.GetShared()));
    }

    // Declared before the documents, hence destroyed after them: a document never outlives the
    // text it was parsed from.
    std::vector<std::unique_ptr<std::string>> mTexts;
    std::vector<std::unique_ptr<XmlDocument>> mDocuments;
};

// The attribute map belongs to the class, so its entries can be checked on buttons whose own
// attributes were never read from XML.
TEST_F(ButtonsTest, TypesSelectTheKindAndNameItInTheMap)
{
    const auto typeOf = [](const IButton& button)
    {
        // Only ButtonComposer defines "type", so a plain button has no such entry and yields
        // "none".
        const auto* entry = button.GetAttributesMap().FindEntry("type");
        return entry != nullptr ? static_cast<const std::string&>(entry->getter(button))
                                : std::string("none");
    };
    const std::unique_ptr<IButton> plain = Create(R"(<ibutton param="Mode"/>)");
    // A cross-cast from IButton to the mix-in base: it fails for the plain button, which has no
    // feature part.
    EXPECT_EQ(dynamic_cast<ButtonFeature*>(plain.get()), nullptr);
    EXPECT_TRUE(plain->IsBound());
    EXPECT_EQ(typeOf(*plain), "none");

    const std::unique_ptr<IButton> group = Create(R"(<ibutton type="mousegroup"/>)");
    EXPECT_NE(dynamic_cast<WithMouseOverGroup*>(group.get()), nullptr);
    // No "param" was given, so the factory passed neither generator nor id.
    EXPECT_FALSE(group->IsBound());
    EXPECT_EQ(typeOf(*group), "mousegroup");
    // The mouse-over group adds nothing but its type.
    EXPECT_EQ(group->GetAttributesMap().Size(), plain->GetAttributesMap().Size() + 1);

    const std::unique_ptr<IButton> toggle = Create(R"(<ibutton type="toggle-switch"/>)");
    EXPECT_NE(dynamic_cast<WithToggleSwitch*>(toggle.get()), nullptr);
    EXPECT_EQ(typeOf(*toggle), "toggle-switch");
    // An entry of the feature's own proves that the composer let the feature add to the map,
    // beyond the type.
    EXPECT_NE(toggle->GetAttributesMap().FindEntry("switch-hover-active-bg-color"), nullptr);

    const std::unique_ptr<IButton> icon = Create(R"(<ibutton type="icon"/>)");
    EXPECT_NE(dynamic_cast<WithIcon*>(icon.get()), nullptr);
    EXPECT_EQ(typeOf(*icon), "icon");
    EXPECT_NE(icon->GetAttributesMap().FindEntry("icon-disable-active-text-color"), nullptr);

    const std::unique_ptr<IButton> increment = Create(R"(<ibutton type="increment" param="Mode"/>)");
    EXPECT_NE(dynamic_cast<WithParamIncrement*>(increment.get()), nullptr);
    EXPECT_EQ(typeOf(*increment), "increment");
    EXPECT_NE(increment->GetAttributesMap().FindEntry("wrap"), nullptr);
}

TEST_F(ButtonsTest, TypeComesFromTheElementItsStyleOrAConstantAndIsRecorded)
{
    try
    {
        // Differs from the known "icon" only in case, which is enough to be refused.
        Create(R"(<ibutton type="Icon"/>)");
        ADD_FAILURE() << "an unknown type was accepted";
    }
    catch (const CException& error)
    {
        // Position 0 requires the message to start with this text but allows more after it.
        EXPECT_EQ(std::string(error.what()).find("IButton: Button unknown type='Icon'"), 0u) << error.what();
    }

    DeclarativeUI::SShared& shared = builder.GetShared();
    std::string styleText = R"(<predefined-style title="Stepper" type="increment"/>)";
    XmlDocument style;
    ParseXmlText(style, styleText, false, "test");
    shared.mPredefinedStyles["Stepper"] = style.first_node();
    // The element has no type of its own, so "increment" can only come from the style. The
    // temporary button lives until the end of the statement, long enough for the cast.
    EXPECT_NE(dynamic_cast<WithParamIncrement*>(Create(R"(<ibutton predefined-style="Stepper"/>)").get()),
              nullptr);

    shared.mStringConstants["KIND"] = "icon";
    shared.mRecord = true;
    // Emptied so that the comparison below sees the names of one creation only.
    shared.mUsedComponents.clear();
    EXPECT_NE(dynamic_cast<WithIcon*>(Create(R"(<ibutton type="KIND"/>)").get()), nullptr);
    // "KIND" became "icon" before recording, so the constant's own name must not appear.
    EXPECT_EQ(shared.mUsedComponents, (std::set<std::string>{"IButton", "IButton_icon"}));
}

TEST_F(ButtonsTest, TheViewBuilderMakesIButtons)
{
    // Build returns the builder's last error; an empty string means the view was built.
    ASSERT_EQ(Build(R"(<ibutton title="b" x="0" y="0" w="40" h="20" type="icon" param="Switch"/>)"), "");
    EXPECT_NE(dynamic_cast<WithIcon*>(Find<IButton>("b")), nullptr);
    // The next view uses the title "b" again, and the builder refuses a name it already holds.
    Reset();
    // Searched for anywhere in the text, so the builder may put words of its own around the
    // factory's message.
    EXPECT_NE(Build(R"(<ibutton title="b" x="0" y="0" w="40" h="20" type="Icon"/>)")
                  .find("IButton: Button unknown type='Icon'"),
              std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
