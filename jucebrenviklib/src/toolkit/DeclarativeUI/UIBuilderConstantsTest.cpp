/*
 * Feeds small XML fragments of constant definitions to a view builder and checks what ends up in
 * the numeric, string and colour maps of its shared state, or which error text comes out. Most
 * tests parse a fragment, call ReadConstants on a fresh WalkingBuilder and then inspect GetShared;
 * the include test goes through BuildUI with files on disk instead. Definitions accumulate in a
 * builder, so separate builders keep cases apart, and any setup of the shared state has to come
 * before the read.
 */
#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::ErrorOf;
using testing::Fragment;
using testing::WalkingBuilder;

bool StartsWith(const std::string& text, const std::string& start)
{
    // Searching backwards from position 0 can only match at the very start, so a long text is not
    // scanned. An empty start matches every text.
    return text.rfind(start, 0) == 0;
}

TEST(UIBuilderConstantsTest, ConstantsAreDefinedInDocumentOrder)
{
    // H is computed while it is read: W is already 100, so W/2 gives 50. In the swapped node H
    // comes first and W is still unknown, which is an error rather than a deferred lookup.
    const Fragment xml(R"(<constants>
        <double name="W" value="100"/><double name="H" value="W/2"/>
        <color name="C" value="ff102030"/><string name="S" value="x"/>
        <double name="_3D" value="1"/><double name="a-3" value="2"/>
      </constants>
      <swapped><double name="H" value="W/2"/><double name="W" value="100"/></swapped>)");
    WalkingBuilder builder;
    EXPECT_TRUE(builder.ReadConstants(xml.Node("constants")));
    const SShared& shared = builder.GetShared();
    EXPECT_EQ(shared.mNumericConstants.at("H"), 50.0);
    EXPECT_EQ(shared.mColourConstants.at("C"), juce::Colour(0xff102030));
    EXPECT_EQ(shared.mStringConstants.at("S"), "x");
    // Each count is 0 or 1, so a sum of 2 proves both names were accepted. A digit or a dash is
    // fine after the first character.
    EXPECT_EQ(shared.mNumericConstants.count("_3D") + shared.mNumericConstants.count("a-3"), 2u);

    WalkingBuilder swapped;
    EXPECT_NE(ErrorOf([&] { swapped.ReadConstants(xml.Node("swapped")); }).find("Unknown constant: W"),
              std::string::npos);
}

TEST(UIBuilderConstantsTest, MalformedDefinitionsAreRefused)
{
    // Each pair holds the definitions and the beginning of the expected error; what follows the
    // closing bracket is left unchecked. A repeated W is refused even with
    // ignore-if-exists="true", whereas the value "1" is tolerated in the next test. The last case
    // gives two values for Mode, which has three, hence "2 vs 3".
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(<string name="3D" value="x"/>)", "Constants can't begin with a '-' or a number: 3D("},
        {R"(<string name="-a" value="x"/>)", "Constants can't begin with a '-' or a number: -a("},
        {R"(<string name="" value="x"/>)", "Constants can't begin with a '-' or a number: ("},
        {R"(<double value="1"/>)", "Attribute (name) required not defined("},
        {R"(<color name="C"/>)", "Attribute (value) required not defined("},
        {R"(<double name="W" value="1"/><double name="W" value="2"/>)",
         "Double constant W already exists !("},
        {R"(<double name="W" value="1"/><double name="W" value="2" ignore-if-exists="true"/>)",
         "Double constant W already exists !("},
        {R"(<string name="BLOCK" value="x"/>)",
         "Constant BLOCK conflicts with macro BLOCK_IDX reserved by ParamBlockSelector.("},
        {R"x(<string name="Pa" value="item_list(Cutoff)"/>)x",
         "item_list(param) needs a discrete parameter. Cutoff is not discrete.("},
        {R"(<double name="D" param="Mode"><v val="10"/><v val="20"/></double>)",
         "Number of values node of constant D doesn't match with nb of discrete values of param Mode : 2 vs "
         "3 ("},
    };
    for (const auto& [definitions, message] : cases)
    {
        const Fragment xml("<constants>" + definitions + "</constants>");
        WalkingBuilder builder;
        // The streamed part runs only when the check fails. It reads again with a new builder
        // because the first one may already hold some of the definitions.
        EXPECT_TRUE(StartsWith(ErrorOf([&] { builder.ReadConstants(xml.Node("constants")); }), message))
            << definitions << " gives "
            << ErrorOf([&] { WalkingBuilder().ReadConstants(xml.Node("constants")); });
    }

    const Fragment bracket(
        R"(<constants><string name="BLOCK" value="x"/><string name="BLOCK_IDX" value="x"/></constants>)");
    WalkingBuilder builder;
    // With syntax version 2 the name BLOCK is accepted and only BLOCK_IDX is refused. The setting
    // must precede the read.
    builder.GetShared().SetSyntaxVersion(2);
    EXPECT_TRUE(StartsWith(ErrorOf([&] { builder.ReadConstants(bracket.Node("constants")); }),
                           "Constant BLOCK_IDX is reserved by ParamBlockSelector.("));
    // An error does not roll back: BLOCK, defined before the refused name, stays in the map.
    EXPECT_EQ(builder.GetShared().mStringConstants.at("BLOCK"), "x");
}

TEST(UIBuilderConstantsTest, ToleratedDefinitionsKeepTheFirstValue)
{
    // W keeps 1 because the first definition wins. The same rule lets __HOSTED__ and PRODUCT_NAME
    // keep their predefined values against the document's 5 and "other".
    const Fragment xml(R"(<constants>
        <double name="W" value="1"/><double name="W" value="2" ignore-if-exists="1"/>
        <double name="__HOSTED__" value="5" ignore-if-exists="1"/>
        <string name="PRODUCT_NAME" value="other" ignore-if-exists="1"/>
        <integer name="X" value="1"/>
        <double name="AFTER" value="3"/>
      </constants>)");
    testing::ViewFolder folder;
    Brenvik::testing::LogCapture log({"gui"});
    WalkingBuilder builder;
    builder.GetShared().mHosted = true;
    builder.soundDesign = true;
    // Unlike a definition in the document, a value already present under PW does not survive: the
    // read replaces 300 with 0.
    builder.GetShared().mNumericConstants["PW"] = 300.0;

    EXPECT_FALSE(builder.ReadConstants(xml.Node("constants")));
    const SShared& shared = builder.GetShared();
    EXPECT_EQ(shared.mNumericConstants.at("W"), 1.0);
    EXPECT_EQ(shared.mNumericConstants.at("__HOSTED__"), 1.0);
    EXPECT_EQ(shared.mNumericConstants.at("SOUND_DESIGN_MODE"), 1.0);
    EXPECT_EQ(shared.mNumericConstants.at("PW"), 0.0);
    EXPECT_EQ(shared.mStringConstants.at("PRODUCT_NAME"), builder.GetProductName());
    // AFTER follows the unsupported integer node, so its presence shows that reading goes on past
    // that node, although the call returns false.
    EXPECT_EQ(shared.mNumericConstants.at("AFTER"), 3.0);
    EXPECT_EQ(shared.mNumericConstants.count("X"), 0u);
    EXPECT_EQ(log.Matching("[XML] Constants Node not existing integer title = X").size(), 1u);
    // Without a preset browser the instrument counts are not defined.
    EXPECT_EQ(shared.mNumericConstants.count("INSTRUMENTS_NB"), 0u);
}

TEST(UIBuilderConstantsTest, InstrumentCountsComeFromThePresetBrowserOfSlotZero)
{
    WrapperLib::PresetManager presetManager(nullptr);
    presetManager.SetBrowserController(std::make_unique<PresetBrowserController>(
        "", &presetManager, std::vector<std::string>{"20", "26", "7"}));
    // The using declarations make the node-building method callable from the test and inherit the
    // constructors, so a slot number can be passed.
    struct Reader : UIBuilder
    {
        using UIBuilder::BuildConstantsAndMacrosNode;
        using UIBuilder::UIBuilder;
    };
    for (const int32_t slot : {0, 1})
    {
        Reader reader(&presetManager, nullptr, nullptr, slot);
        // There is no node to read, so the constants checked below can only be the predefined
        // ones.
        reader.BuildConstantsAndMacrosNode(nullptr, true);
        const NumericConstants& numbers = reader.GetShared().mNumericConstants;
        if (slot == 0)
        {
            // Three listed entries plus the row of 0 make 4.
            EXPECT_EQ(numbers.at("INSTRUMENTS_NB"), 4.0);
            // The rows of 0, 7, 20 and 26: none lists its variations as
            // instruments of their own.
            EXPECT_EQ(numbers.at("VARIATIONS_NB"), 4.0);
        }
        else
        {
            EXPECT_EQ(numbers.count("INSTRUMENTS_NB"), 0u);
        }
        // Checked for both slots: slot 1 lacks the instrument counts but still receives the other
        // predefined names.
        EXPECT_EQ(numbers.at("__HOSTED__"), 0.0);
    }
}

TEST(UIBuilderConstantsTest, StringsSubstituteAndReadParameters)
{
    // The raw string needs the x delimiter because item_list(Mode)" contains the sequence that
    // would end a plain one. Q is defined before P exists, so its text stays "P-y".
    const Fragment xml(R"x(<constants>
        <string name="Q" value="P-y"/><string name="P" value="x"/>
        <string name="W1" value="Q"/><string name="W2" value="Q+P"/>
        <string name="MM" value="item_list(Mode)"/>
        <string name="NN" value="x item_list(Mode)"/>
        <string name="TT" param="Mode"><v val="p"/><v val="m P"/><v val="u"/></string>
        <double name="NUM" param="Mode"><v val="10"/><v val="20"/><v val="30"/></double>
      </constants>)x");
    WalkingBuilder builder;
    // Plain mode; without the predefined names, which overlap these.
    EXPECT_TRUE(builder.ReadConstants(xml.Node("constants"), false));
    const StringConstantMap& strings = builder.GetShared().mStringConstants;
    // A whole-text name is replaced once; otherwise the names apply in order.
    EXPECT_EQ(strings.at("W1"), "P-y");
    // P is applied before Q although Q is defined first: "Q+P" becomes "Q+x", then "P-y+x". The
    // opposite order would give "x-y+x".
    EXPECT_EQ(strings.at("W2"), "P-y+x");
    EXPECT_EQ(strings.at("MM"), "Poly,Mono,Unison");
    // The list is expanded only when item_list is the whole text; with "x " in front it stays as
    // written.
    EXPECT_EQ(strings.at("NN"), "x item_list(Mode)");
    // Mode stands at its second value, so the second entry is taken, and P inside "m P" is
    // replaced too. NUM picks 20 the same way.
    EXPECT_EQ(strings.at("TT"), "m x");
    EXPECT_EQ(builder.GetShared().mNumericConstants.at("NUM"), 20.0);
}

TEST(UIBuilderConstantsTest, SkinAndSizeSteerTheBuild)
{
    const Fragment xml(R"(<constants>
        <string name="__SKIN__" value="dark"/>
        <string name="__SIZE__" param="GUI Size"/>
      </constants>
      <bad><string name="__SKIN__" value="pink"/></bad>)");
    {
        Brenvik::testing::LogCapture log({"gui"});
        WalkingBuilder builder;
        EXPECT_TRUE(builder.ReadConstants(xml.Node("constants")));
        // Without skins the definition is logged and dropped, and the read still succeeds.
        EXPECT_EQ(builder.GetShared().mStringConstants.count("__SKIN__"), 0u);
        EXPECT_EQ(
            log.Matching("[UIBuilder] Found __SKIN__ macro definition but no skins are available.").size(),
            1u);
        // __SIZE__ selects the resolution from its parameter and never becomes a string constant.
        EXPECT_EQ(builder.GetShared().mStringConstants.count("__SIZE__"), 0u);
        EXPECT_EQ(builder.Resolutions().GetCurrentResolution(), "85%");
        EXPECT_EQ(builder.GetShared().mSizeParameter, 3);
    }
    WalkingBuilder builder;
    // The skins must be in place before the read, since the default value is checked against them.
    builder.GetShared().mSkins = {{"dark", "Dark", ""}, {"light", "Light", ""}};
    EXPECT_TRUE(builder.ReadConstants(xml.Node("constants")));
    EXPECT_EQ(builder.GetShared().mSkin, "dark");
    EXPECT_EQ(builder.preferences.at("0__SKIN__"), "dark");
    // Chosen once: later definitions change nothing.
    EXPECT_TRUE(builder.ReadConstants(xml.Node("bad"), false));
    EXPECT_EQ(builder.GetShared().mSkin, "dark");

    WalkingBuilder invalid;
    invalid.GetShared().mSkins = {{"dark", "Dark", ""}};
    EXPECT_TRUE(StartsWith(ErrorOf([&] { invalid.ReadConstants(xml.Node("bad")); }),
                           "[UIBuilder] Default value for __SKIN__ macro is not a valid skin (pink)"));
    // The rejected name is already stored in mSkin when the error is raised, but no preference is
    // written.
    EXPECT_EQ(invalid.GetShared().mSkin, "pink");
    EXPECT_TRUE(invalid.preferences.empty());
}

TEST(UIBuilderConstantsTest, IncludedFilesThatIncludeEachOtherAreRefused)
{
    testing::ViewFolder folder;
    // The loop is a, b, a; main.xml only leads into it. The files must exist before BuildUI runs.
    folder.Write(
        "a.xml",
        R"(<rootnode><constants><double name="A" value="1"/><xmlfile filename="b.xml"/></constants></rootnode>)");
    folder.Write("b.xml", R"(<rootnode><constants><xmlfile filename="a.xml"/></constants></rootnode>)");
    const std::string main = folder.Write(
        "main.xml",
        R"(<rootnode><constants><xmlfile filename="a.xml"/></constants><components/></rootnode>)");
    WalkingBuilder builder;
    // BuildUI reports the failure by returning false and keeping the text for GetLastError, where
    // ReadConstants lets the error out.
    EXPECT_FALSE(builder.BuildUI(main));
    EXPECT_NE(builder.GetLastError().find("View file names itself through the files it names"),
              std::string::npos)
        << builder.GetLastError();
    EXPECT_NE(
        builder.GetLastError().find("a.xml -> " + folder.Path() + "/b.xml -> " + folder.Path() + "/a.xml"),
        std::string::npos)
        << builder.GetLastError();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
