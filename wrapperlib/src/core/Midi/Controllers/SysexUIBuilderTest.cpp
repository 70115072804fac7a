/*
 * Exercises the screen tree builder end to end: tests write an XML definition into a temporary
 * folder, build it through SysexScreenTree and inspect the tree, the shared tables or the error
 * text. The fixture's finder maps the builder's relative path into that folder and counts its
 * lookups. The test kinds supply components and actions whose final hooks all write to one
 * HookLog, so the order of those hooks can be compared. The log lives in the kinds, which must
 * therefore outlive the tree.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/xml/XMLTypes.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexComponent.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexScreenKinds.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexShared.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexUIBuilder.h"

namespace
{

using Brenvik::XmlNode;
using Brenvik::WrapperLib::ISysexAction;
using Brenvik::WrapperLib::ISysexScreenKinds;
using Brenvik::WrapperLib::SysexComponent;
using Brenvik::WrapperLib::SysexScreenTree;
using Brenvik::WrapperLib::SysexShared;

// Records the final hooks in the order they run.
struct HookLog
{
    // A component adds its name, an action adds "action " and its name, so one list shows the
    // order across both sorts.
    std::vector<std::string> calls;
};

class HookedScreenComponent : public SysexComponent
{
public:
    HookedScreenComponent(const std::string& name, HookLog& log) : SysexComponent(name), mLog(log) {}
    void OnBuildComplete(SysexShared& shared) override
    {
        // The action table is looked at when the hook runs, so the suffix proves that the actions
        // were registered before the component's final hook. A file without actions logs the bare
        // name.
        mLog.calls.push_back(name + (shared.actions.empty() ? "" : " after actions"));
    }

private:
    HookLog& mLog;
};

class BrowserStandIn : public HookedScreenComponent
{
public:
    // Registers itself from the constructor, so shared.tree has to be set before the first
    // component is created. Without this call the build ends in "Midi Controller Browser not
    // created".
    BrowserStandIn(const std::string& name, HookLog& log, SysexShared& shared)
        : HookedScreenComponent(name, log)
    {
        shared.tree->SetBrowser(this);
    }
};

// Logs under the title it was registered with. The hook takes no notice of the shared tables, so
// its entry carries no suffix.
class ActionStandIn : public ISysexAction
{
public:
    ActionStandIn(std::string name, HookLog& log) : mName(std::move(name)), mLog(log) {}
    void OnBuildComplete(SysexShared&) override { mLog.calls.push_back("action " + mName); }

private:
    std::string mName;
    HookLog& mLog;
};

// The kinds of the test files: "screen" and "label" plain, "browser" the
// controller browser, "connection" the one action.
class ScreenKindsStandIn : public ISysexScreenKinds
{
public:
    // The element's tag picks the class, while the name arrives as a separate argument. The two
    // unusual results are both needed by the error tests: "nothing" returns null, which the
    // builder has to turn into its own "Node does not exist" error, and an unknown tag throws from
    // here, which has to reach LastError with the text unchanged.
    std::unique_ptr<SysexComponent> CreateComponent(const XmlNode& element, const std::string& name,
                                                    SysexShared& shared) override
    {
        const std::string_view kind = Brenvik::NameOf(&element);
        if (kind == "browser")
            return std::make_unique<BrowserStandIn>(name, hooks, shared);
        if (kind == "screen" || kind == "label")
            return std::make_unique<HookedScreenComponent>(name, hooks);
        if (kind == "nothing")
            return nullptr;
        BRENVIK_THROW("[SYXML] Unknown component kind " + std::string(kind));
    }
    // Accepts every tag, so an element under "actions" that the builder does not handle itself
    // becomes an action. RegisterAction takes ownership; what happens to a second action of the
    // same name is decided there, not here.
    void BuildAction(const XmlNode& element, SysexShared& shared) override
    {
        const std::string name(Brenvik::ValueOf(element.first_attribute("title")));
        shared.RegisterAction(name, std::make_unique<ActionStandIn>(name, hooks));
    }

    // Components and actions keep a reference to this log, so it is cleared between builds rather
    // than replaced.
    HookLog hooks;
};

// Gives each test its own folder, kinds and tree. The tree is the last member, so it is destroyed
// first, while the kinds, the hook log and the JUCE runtime still exist.
class SysexUIBuilderTest : public ::testing::Test
{
protected:
    // The test's name is part of the folder name, so two tests of this fixture never write into
    // the same folder.
    SysexUIBuilderTest()
        : mFolder(std::filesystem::temp_directory_path() /
                  ("sysex-screens-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          mTree(mKinds,
                [this](const std::string& relative, std::string& full)
                {
                    // Counted before the existence check, so a lookup that finds nothing counts
                    // too. The tests use this to tell "looked and not found" from "never looked".
                    ++mLookups;
                    const std::filesystem::path candidate = mFolder / relative;
                    if (!std::filesystem::exists(candidate))
                        return false;
                    // The full path is written only on success; on a miss the caller's string
                    // stays as it was.
                    full = candidate.string();
                    return true;
                })
    {
        // An ofstream does not create folders, so the path has to exist before the first
        // WriteScreens.
        std::filesystem::create_directories(mFolder / "controllers" / "browser");
    }
    ~SysexUIBuilderTest() override { std::filesystem::remove_all(mFolder); }

    void WriteScreens(const std::string& controller, const std::string& content)
    {
        // The stream is a temporary that closes at the end of the statement, so the content is on
        // disk before a build reads it. Writing the same controller again truncates the old file,
        // which lets the loops below reuse one name.
        std::ofstream(mFolder / "controllers" / "browser" / (controller + "-generated.xml")) << content;
    }

    // Flattens a subtree into one string in child order, with the children of a component in
    // parentheses after its name: a Main holding Button1 and Late, followed by Browser, gives
    // "Main(Button1 Late) Browser". The component passed in is not named itself.
    static std::string Names(const SysexComponent& component)
    {
        std::string names;
        for (const std::unique_ptr<SysexComponent>& child : component.children)
        {
            names += (names.empty() ? "" : " ") + child->name;
            if (!child->children.empty())
                names += "(" + Names(*child) + ")";
        }
        return names;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    std::filesystem::path mFolder;
    // Declared before mTree because the tree keeps a reference to it.
    ScreenKindsStandIn mKinds;
    int mLookups = 0;
    SysexScreenTree mTree;
};

// Constants may use earlier ones: TITLE becomes "Page One" through PREFIX, and ALIAS reaches the
// same text through TITLE. IS_HALVEC already exists as 0, so ignore-if-exists keeps 0 instead of 5
// and the "Halvec" label is left out, while LATE is 1 and lets "Late" in. The loop includes both
// ends, so N runs through 1, 2 and 3 and is replaced in titles and texts alike.
constexpr const char* kFullScreens = R"(<?xml version="1.0"?>
<rootnode>
  <constants>
    <string name="PREFIX" value="Page"/>
    <string name="TITLE" value="PREFIX One"/>
    <string name="ALIAS" value="TITLE"/>
    <double name="COUNT" value="1 + 2"/>
    <double name="IS_HALVEC" value="5" ignore-if-exists="true"/>
    <color name="ACCENT" value="FF204060"/>
    <double name="LATE" value="1"/>
  </constants>
  <syxcomponents text="ALIAS" hide="false">
    <screen title="Main" text="TITLE" color="ACCENT">
      <for src="N" from="1" to="3">
        <label title="ButtonN" text="Button N"/>
      </for>
      <if constant="LATE"><label title="Late"/></if>
      <if constant="IS_HALVEC"><label title="Halvec"/></if>
    </screen>
    <browser title="Browser"/>
  </syxcomponents>
  <actions>
    <connection title="Tabs"/>
  </actions>
</rootnode>)";

// Follows one tree through three calls: a first build, a repeat that must do nothing, and a forced
// rebuild without a name.
TEST_F(SysexUIBuilderTest, BuildsTheTreeWithConstantsLoopsAndConditions)
{
    WriteScreens("Dorvel mk3", kFullScreens);
    ASSERT_TRUE(mTree.Build("Dorvel mk3", false)) << mTree.LastError();

    SysexComponent* root = mTree.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "Dorvel mk3");
    EXPECT_EQ(root->text, "Page One");
    // Shows that "for" and "if" leave no component of their own: their contents become direct
    // children of Main, in document order.
    EXPECT_EQ(Names(*root), "Main(Button1 Button2 Button3 Late) Browser");
    ASSERT_NE(mTree.Browser(), nullptr);
    EXPECT_EQ(mTree.Browser()->name, "Browser");

    const SysexShared& shared = *mTree.Shared();
    // The value 5 from the file must not have replaced the existing 0.
    EXPECT_EQ(shared.mNumericConstants.at("IS_HALVEC"), 0.0);
    EXPECT_EQ(shared.mNumericConstants.at("COUNT"), 3.0);
    const SysexComponent& main = *shared.components.at("Main");
    EXPECT_EQ(main.text, "Page One");
    ASSERT_TRUE(main.colour.has_value());
    // The eight hex digits are read as one number with the alpha byte first, here FF.
    EXPECT_EQ(*main.colour, 0xFF204060U);
    EXPECT_TRUE(main.active);
    EXPECT_EQ(shared.components.at("Button2")->text, "Button 2");
    // The component table is flat, so a nested label is found by its name alone; its place in the
    // tree is kept in parent.
    EXPECT_EQ(shared.components.at("Button2")->parent, &main);
    // Actions and components share the name lookup for connections: the action "Tabs" is listed as
    // a signal source just as the label "Button3" is listed as a slot target.
    EXPECT_EQ(shared.signalSources.count("Tabs"), 1U);
    EXPECT_EQ(shared.slotTargets.count("Button3"), 1U);

    // Components in name order, each once, after the actions exist; then
    // the actions.
    EXPECT_EQ(mKinds.hooks.calls,
              (std::vector<std::string>{"Browser after actions", "Button1 after actions",
                                        "Button2 after actions", "Button3 after actions",
                                        "Late after actions", "Main after actions", "action Tabs"}));

    // Emptied so that a hook run by the next call would show up on its own.
    mKinds.hooks.calls.clear();
    EXPECT_TRUE(mTree.Build("Dorvel mk3", false));
    EXPECT_EQ(mTree.Root(), root) << "the same name without force rebuilt the tree";
    // Still one lookup: the repeated call returned before it searched for the file.
    EXPECT_EQ(mLookups, 1);
    EXPECT_TRUE(mKinds.hooks.calls.empty());

    // With force and an empty name the name comes from the current root, so the file is looked up
    // and built a second time.
    EXPECT_TRUE(mTree.Build("", true));
    ASSERT_NE(mTree.Root(), nullptr);
    EXPECT_EQ(mTree.Root()->name, "Dorvel mk3");
    EXPECT_EQ(mLookups, 2);
    // Six components and one action. The root is not made by the kinds and so logs nothing.
    EXPECT_EQ(mKinds.hooks.calls.size(), 7U);
}

TEST_F(SysexUIBuilderTest, ConditionsTruncateAndPositiveOrNegativeWidensThem)
{
    struct Case
    {
        const char* constant;
        // Null leaves the attribute out of the element, which is a different case from writing
        // "0".
        const char* positiveOrNegative;
        bool walked;
    };
    for (const Case& condition :
         {Case{"1", nullptr, true}, Case{"2", nullptr, false}, Case{"2", "true", true},
          Case{"-1", "true", false}, Case{"-1", nullptr, false}, Case{"0.9", nullptr, false},
          Case{"1.7", "0", true}, Case{"ONE * 2", "1", true}})
    {
        const std::string attribute =
            condition.positiveOrNegative != nullptr
                ? std::string(" positive_or_negative=\"") + condition.positiveOrNegative + "\""
                : "";
        // The browser stands outside the condition, so the build succeeds whether or not the label
        // is walked.
        WriteScreens("Case", std::string("<rootnode><constants><double name=\"ONE\" value=\"1\"/></constants>"
                                         "<syxcomponents><browser title=\"B\"/><if constant=\"") +
                                 condition.constant + "\"" + attribute +
                                 "><label title=\"Inside\"/></if></syxcomponents></rootnode>");
        // Force is needed because each round uses the same name; without it the tree of the first
        // round would be kept and the new file never read.
        ASSERT_TRUE(mTree.Build("Case", true)) << mTree.LastError();
        EXPECT_EQ(mTree.Shared()->components.count("Inside"), condition.walked ? 1U : 0U)
            << condition.constant << attribute;
    }
}

// A controller without a definition file is a normal case: Build returns true and simply leaves no
// tree. Only a file that exists but cannot be built gives false.
TEST_F(SysexUIBuilderTest, MissingFilesAndUnsafeNamesLeaveNoTree)
{
    WriteScreens("Dorvel mk3", kFullScreens);
    // A tree has to exist first, so that the next calls prove it is dropped and not merely never
    // made.
    ASSERT_TRUE(mTree.Build("Dorvel mk3", false));

    EXPECT_TRUE(mTree.Build("Other keyboard", false));
    EXPECT_EQ(mTree.Root(), nullptr);
    EXPECT_EQ(mTree.Shared(), nullptr);
    EXPECT_EQ(mTree.Browser(), nullptr);

    EXPECT_TRUE(mTree.Build("", true)) << "no tree and no name looks for a file that is not there";
    EXPECT_EQ(mTree.Root(), nullptr);

    // Taken after the lookups above, so that the comparison at the end covers the unsafe names
    // alone.
    const int lookups = mLookups;
    // One name for each forbidden part: "..", "/" and "\". The first would otherwise point at a
    // neighbouring folder, the second at a deeper one.
    for (const char* unsafe : {"../Dorvel mk3", "browser/Dorvel mk3", "a\\b"})
    {
        EXPECT_TRUE(mTree.Build(unsafe, false)) << unsafe;
        EXPECT_EQ(mTree.Root(), nullptr) << unsafe;
    }
    EXPECT_EQ(mLookups, lookups) << "a name that leaves the folder was looked up";
}

// Each file breaks one rule of the format. Whatever the stage at which the build stops, the
// outcome must be the same: false, the message in LastError and in the log, and no root, tables or
// browser left over.
TEST_F(SysexUIBuilderTest, EveryDefinitionErrorFailsTheBuildWithItsMessage)
{
    struct Case
    {
        const char* file;
        const char* message;
    };
    // 10^308 times 100 lies beyond the largest double.
    const std::string bigDouble = "<rootnode><constants><double name=\"BIG\" value=\"1" +
                                  std::string(308, '0') + " * 100\"/></constants></rootnode>";
    // The cases hold plain pointers, so bigDouble has to live as long as this vector. The first
    // two files raise no error while they are read; they fail only in the check for a browser that
    // follows.
    const std::vector<Case> cases = {
        {"<rootnode><syxcomponents><label title=\"L\"/></syxcomponents></rootnode>",
         ": Midi Controller Browser not created"},
        {"<other/>", ": Midi Controller Browser not created"},
        {"<rootnode><syxcomponents>", "BuildSysexBrowserFromFile: [SYXML] Error on parse file "},
        {"", "[SYXML] Error on parse file "},
        {"<rootnode><constants><xmlfile name=\"x\"/></constants></rootnode>",
         "[SYXML] No support for xmlfile in constants node."},
        {"<rootnode><constants><double value=\"1\"/></constants></rootnode>",
         "Attribute (name) required not defined"},
        {"<rootnode><constants><string name=\"S\"/></constants></rootnode>",
         "Attribute (value) required not defined"},
        {"<rootnode><constants><string name=\"S\" value=\"a\" "
         "ignore-if-exists=\"yes\"/></constants></rootnode>",
         "ignore-if-exists"},
        {"<rootnode><constants><double name=\"D\" value=\"1\"/><double name=\"D\" "
         "value=\"2\"/></constants></rootnode>",
         "Double constant D already exists !"},
        {"<rootnode><constants><double name=\"IS_HALVEC\" value=\"1\"/></constants></rootnode>",
         "Double constant IS_HALVEC already exists !"},
        {bigDouble.c_str(), "Result is not a finite number"},
        {"<rootnode><constants/></rootnode>", "Node (syxcomponents) required not defined"},
        {"<rootnode><syxcomponents><browser title=\"B\"/><if><label "
         "title=\"L\"/></if></syxcomponents></rootnode>",
         "Attribute (constant) required not defined"},
        {"<rootnode><syxcomponents><browser title=\"B\"/><knob title=\"K\"/></syxcomponents></rootnode>",
         "[SYXML] Unknown component kind knob"},
        {"<rootnode><syxcomponents color=\"nonsense\"><browser title=\"B\"/></syxcomponents></rootnode>",
         "color"},
        {"<rootnode><syxcomponents hide=\"2\"><browser title=\"B\"/></syxcomponents></rootnode>", "hide"},
        // Components are named by their title; a name alone names nothing.
        {"<rootnode><syxcomponents><browser name=\"B\"/></syxcomponents></rootnode>",
         "Attribute (title) required not defined"},
    };
    for (const Case& failure : cases)
    {
        // A new capture for each case, so that the message has to come from this build and not
        // from an earlier one.
        Brenvik::testing::LogCapture log({"controllers"}, Brenvik::kLogError);
        WriteScreens("Broken", failure.file);
        EXPECT_FALSE(mTree.Build("Broken", true)) << failure.file;
        // Searched as a part of the text because the builder puts its own prefix, and in some
        // cases the file's path, around the message.
        EXPECT_NE(mTree.LastError().find(failure.message), std::string::npos)
            << failure.file << "\n  gave: " << mTree.LastError();
        // The tree must be gone as a whole: a browser pointer left behind would refer to a
        // component that was destroyed with its root.
        EXPECT_EQ(mTree.Root(), nullptr) << failure.file;
        EXPECT_EQ(mTree.Shared(), nullptr) << failure.file;
        EXPECT_EQ(mTree.Browser(), nullptr) << failure.file;
        bool logged = false;
        for (const std::string& line : log.Lines())
            logged = logged || line.find(failure.message) != std::string::npos;
        EXPECT_TRUE(logged) << failure.file;
    }
}

TEST_F(SysexUIBuilderTest, LookupsNameTheMissing)
{
    WriteScreens("Dorvel mk3", kFullScreens);
    ASSERT_TRUE(mTree.Build("Dorvel mk3", false)) << mTree.LastError();
    EXPECT_EQ(mTree.Shared()->GetSlots("Browser"), mTree.Browser());
    // Caught by hand because the text of the exception matters as well as its type.
    try
    {
        mTree.Shared()->GetSignals("Nobody");
        // Reached only if the lookup returns; it records the failure and lets the test go on.
        ADD_FAILURE() << "an unknown name was found";
    }
    catch (const Brenvik::CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("[SYXML] 'Nobody' not found in components and actions."),
                  std::string::npos)
            << error.what();
    }
}

// A browser, screens A and B, and a label C inside B.
constexpr const char* kConnectable = "<browser title=\"Browser\"/><screen title=\"A\"/>"
                                     "<screen title=\"B\"><label title=\"C\"/></screen>";

// Fires the signals by hand after the build and reads the result from the text of the components.
// The src "SRC" is a constant that stands for A, and the multi_connect sits in a nested "actions"
// node, so both forms are covered too. From sources A and B and destinations A and C come three
// connections: A to C, B to A and B to C.
TEST_F(SysexUIBuilderTest, ConnectionsReachTheNamesBuiltBeforeThem)
{
    WriteScreens("Wired", std::string("<rootnode><constants><string name=\"SRC\" value=\"A\"/></constants>"
                                      "<syxcomponents>") +
                              kConnectable +
                              "</syxcomponents><actions>"
                              "<connect signal=\"Shown\" src=\"SRC\" slot=\"SetText('from A')\" dest=\"B\"/>"
                              "<actions><multi_connect signal=\"Hidden\" slot=\"SetText('hidden')\">"
                              "<src name=\"A\"/><src name=\"B\"/><dest name=\"A\"/><dest name=\"C\"/>"
                              "</multi_connect></actions>"
                              "<connection title=\"C\"/>"
                              "</actions></rootnode>");
    ASSERT_TRUE(mTree.Build("Wired", false)) << mTree.LastError();
    SysexShared& shared = *mTree.Shared();
    // References into the tree, valid only until the next build replaces it.
    SysexComponent& a = *shared.components.at("A");
    SysexComponent& b = *shared.components.at("B");
    SysexComponent& c = *shared.components.at("C");

    a.shownSignal();
    EXPECT_EQ(b.text, "from A");
    // The name itself is skipped: A's own signal never reaches A.
    a.hiddenSignal();
    EXPECT_EQ(a.text, "");
    EXPECT_EQ(c.text, "hidden");
    // Cleared because C already holds "hidden" from A's signal; only then does the second check
    // prove the connection from B.
    c.text.clear();
    b.hiddenSignal();
    EXPECT_EQ(a.text, "hidden");
    EXPECT_EQ(c.text, "hidden");

    // An action of a component's name takes the name over for what follows;
    // the component itself stays in the component table.
    EXPECT_EQ(shared.components.at("C"), &c);
    // Both sides are compared as Slots pointers, since the same object can have another address
    // when seen through another base class.
    EXPECT_NE(shared.GetSlots("C"), static_cast<Brenvik::JuceBrenvikLib::Slots*>(&c));
    EXPECT_EQ(shared.GetSlots("C"), static_cast<Brenvik::JuceBrenvikLib::Slots*>(shared.actions.at("C")));
}

// Unlike a component's name, an action's name may be used twice without an error. The first one
// keeps the name, the second is only owned, and the final hook runs only for the named one, which
// is why "action T" is logged once although two actions exist.
TEST_F(SysexUIBuilderTest, ASecondActionOfANameIsKeptButUnnamed)
{
    WriteScreens("Twice", "<rootnode><syxcomponents><browser title=\"B\"/></syxcomponents><actions>"
                          "<connection title=\"T\"/><connection title=\"T\"/></actions></rootnode>");
    ASSERT_TRUE(mTree.Build("Twice", false)) << mTree.LastError();
    const SysexShared& shared = *mTree.Shared();
    EXPECT_EQ(shared.ownedActions.size(), 2U);
    ASSERT_EQ(shared.actions.size(), 1U);
    // The front of the owned list is the first one registered, so the second did not take the name
    // over.
    EXPECT_EQ(shared.actions.at("T"), shared.ownedActions.front().get());
    EXPECT_EQ(std::count(mKinds.hooks.calls.begin(), mKinds.hooks.calls.end(), "action T"), 1);
}

// Covers the errors that need a working component tree: names used twice, half-filled connections,
// unknown names, signals and slots, and connections made too early.
TEST_F(SysexUIBuilderTest, EveryComponentAndActionErrorFailsTheBuildWithItsMessage)
{
    struct Case
    {
        // Strings here rather than pointers, because many cases are put together from temporaries.
        std::string components;
        std::string actions;
        const char* message;
    };
    const std::string in = kConnectable;
    // The connect checks work in pairs: signal needs src and slot needs dest, in both directions.
    // An element without any of the four passes those checks and fails only when the connection is
    // made. Duplicate names are found across levels, as with the C inside B and a second C below
    // the root. In the case with destinations A and "Nobody" the pair A to A would be skipped, yet
    // the unknown name is still an error.
    const std::vector<Case> cases = {
        {in + "<screen title=\"C\"/>", "", "[SYXML] Component C already found."},
        {"<browser title=\"B\"/><screen title=\"S\"><nothing title=\"N\"/></screen>", "",
         "[SYXML] Node does not exist nothing title = 'N' at level 1 "},
        {in, "<connect signal=\"Shown\" slot=\"SetText\" dest=\"B\"/>",
         "connect: can't have attribute signal without attribute src."},
        {in, "<connect src=\"A\" slot=\"SetText\" dest=\"B\"/>",
         "connect: can't have attribute src without attribute signal."},
        {in, "<connect signal=\"Shown\" src=\"A\" dest=\"B\"/>",
         "connect: can't have attribute dest without attribute slot."},
        {in, "<connect signal=\"Shown\" src=\"A\" slot=\"SetText\"/>",
         "connect: can't have attribute slot without attribute dest."},
        {in, "<connect signal=\"Shown\" src=\"Nobody\" slot=\"SetText\" dest=\"B\"/>",
         "[SYXML] 'Nobody' not found in components and actions."},
        {in, "<connect signal=\"Shown\" src=\"A\" slot=\"SetText\" dest=\"Nobody\"/>",
         "[SYXML] 'Nobody' not found in components and actions."},
        {in, "<connect signal=\"Nope\" src=\"A\" slot=\"SetText\" dest=\"B\"/>",
         "[SYXML] Cannot connect signal Nope from component  (A) to slot SetText for component (B)"},
        {in, "<connect/>", "[SYXML] Cannot connect signal "},
        {in, "<multi_connect signal=\"Shown\"><src name=\"A\"/><dest name=\"B\"/></multi_connect>",
         "Attribute (slot) required not defined"},
        {in, "<multi_connect slot=\"SetText\"><src name=\"A\"/><dest name=\"B\"/></multi_connect>",
         "Attribute (signal) required not defined"},
        {in,
         "<multi_connect signal=\"Shown\" slot=\"SetText\"><src name=\"A\"/><other name=\"B\"/>"
         "</multi_connect>",
         "[SYXML][multi_connect] Unknown node other, or missing name attribute"},
        {in, "<multi_connect signal=\"Shown\" slot=\"SetText\"><src/><dest name=\"B\"/></multi_connect>",
         "[SYXML][multi_connect] Unknown node src, or missing name attribute"},
        {in, "<multi_connect signal=\"Shown\" slot=\"SetText\"><src name=\"A\"/></multi_connect>",
         "[SYXML][multi_connect] Missing sources or destinations"},
        {in,
         "<multi_connect signal=\"Shown\" slot=\"SetText\"><src name=\"A\"/><dest name=\"A\"/>"
         "<dest name=\"Nobody\"/></multi_connect>",
         "[SYXML] 'Nobody' not found in components and actions."},
        {in,
         "<multi_connect signal=\"Shown\" slot=\"Nope\"><src name=\"A\"/><dest name=\"B\"/>"
         "</multi_connect>",
         "[SYXML][multi_connect] Cannot connect signal Shown from component  (A) to slot Nope for component "
         "(B)"},
        // Connections reach only what was built before them.
        {in,
         "<connect signal=\"Shown\" src=\"A\" slot=\"SetText\" dest=\"Late\"/><connection title=\"Late\"/>",
         "[SYXML] 'Late' not found in components and actions."},
    };
    for (const Case& failure : cases)
    {
        Brenvik::testing::LogCapture log({"controllers"}, Brenvik::kLogError);
        WriteScreens("Broken", "<rootnode><syxcomponents>" + failure.components +
                                   "</syxcomponents><actions>" + failure.actions + "</actions></rootnode>");
        EXPECT_FALSE(mTree.Build("Broken", true)) << failure.components << failure.actions;
        // The message has to follow the prefix directly, so nothing may be inserted between "File
        // error: " and the builder's own text.
        EXPECT_NE(mTree.LastError().find(std::string("BuildSysexBrowserFromFile: [SYXML] File error: ") +
                                         failure.message),
                  std::string::npos)
            << failure.components << failure.actions << "\n  gave: " << mTree.LastError();
        EXPECT_EQ(mTree.Root(), nullptr);
        EXPECT_EQ(mTree.Browser(), nullptr);
        bool logged = false;
        for (const std::string& line : log.Lines())
            logged = logged || line.find(failure.message) != std::string::npos;
        EXPECT_TRUE(logged) << failure.message;
    }
}

// Runs the same builder with the real kinds, to pin the texts they give for tags they don't know.
// None of the files has a browser, but each one fails earlier, before that is checked.
TEST_F(SysexUIBuilderTest, TheProductKindsNameUnknownTagsAndActions)
{
    Brenvik::WrapperLib::SysexScreenKinds kinds;
    // Declared after the kinds it refers to, so it is destroyed before them.
    SysexScreenTree tree(kinds,
                         [this](const std::string& relative, std::string& full)
                         {
                             // Answers true without looking, since each round writes the file
                             // before it builds.
                             full = (mFolder / relative).string();
                             return true;
                         });
    struct Case
    {
        const char* file;
        const char* message;
    };
    // In the action case the title T is a constant, and the message shows its value "Named":
    // constants are applied before the error is reported.
    for (const Case& failure : {
             Case{"<rootnode><syxcomponents><knob title=\"K\"/></syxcomponents></rootnode>",
                  "[SYXML] Cannot create component with tag knob: tag not recognized"},
             // Only the builder's own walk knows "actions".
             Case{"<rootnode><syxcomponents><actions title=\"K\"/></syxcomponents></rootnode>",
                  "[SYXML] Cannot create component with tag actions: tag not recognized"},
             Case{"<rootnode><syxcomponents><knob/></syxcomponents></rootnode>",
                  "Attribute (title) required not defined"},
             Case{"<rootnode><constants><string name=\"T\" value=\"Named\"/></constants><syxcomponents/>"
                  "<actions><bogus title=\"T\"/></actions></rootnode>",
                  "[SYXML] Unsupported action bogus title = Named"},
             Case{"<rootnode><syxcomponents/><actions><bogus/></actions></rootnode>",
                  "Attribute (title) required not defined"},
         })
    {
        WriteScreens("Product", failure.file);
        EXPECT_FALSE(tree.Build("Product", true)) << failure.file;
        EXPECT_NE(tree.LastError().find(failure.message), std::string::npos)
            << failure.file << "\n  gave: " << tree.LastError();
    }
}

// A component's own flag and its effective state differ: with hide="false" the browser stays
// visible in itself, yet it does not show because the root above it is hidden.
TEST_F(SysexUIBuilderTest, HideOnTheRootRunsOnlyRealChanges)
{
    WriteScreens("Hidden", "<rootnode><syxcomponents hide=\"true\"><browser title=\"B\" hide=\"false\"/>"
                           "</syxcomponents></rootnode>");
    ASSERT_TRUE(mTree.Build("Hidden", false)) << mTree.LastError();
    EXPECT_FALSE(mTree.Root()->visible);
    EXPECT_TRUE(mTree.Browser()->visible);
    EXPECT_FALSE(mTree.Browser()->IsEffectivelyVisible());
}

} // namespace
