/*
 * Checks the builder's course through a view file: the order of the phases, the reported times,
 * the errors and the state left behind. RecordingBuilder replaces the phases with steps written to
 * a list, so the order can be compared as text without creating components, while the plain
 * UIBuilder serves where the real phases matter. The view files are written to a temporary folder
 * for each test. Other tests cover included files, the MIDI layout check, build flags, the record
 * of used components, component lookup and stepping through resolutions.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "wrapperlib/src/model/Params/Preferences.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::ViewFolder;

// The "id" of an element, or "-" for none.
std::string IdOf(const XmlNode* element)
{
    // "-" stands for no element at all and "?" for an element without an id, so a phase that got a
    // null node can be told from one that got an unnamed node.
    return element == nullptr ? "-" : XMLUtils::GetAttributeString("id", element, nullptr, "?");
}

// Records every phase step it is asked for, with the element it got.
class RecordingBuilder : public UIBuilder
{
public:
    explicit RecordingBuilder(int32_t slot = 0) : UIBuilder(nullptr, nullptr, nullptr, slot) {}

    std::vector<std::string> steps;
    // What the constants phase returns. Setting it to false plays a phase that fails without
    // throwing.
    bool constantsResult = true;

protected:
    // Replaces the folder scan, so these tests need no skins folder.
    void BuildSkins() override { steps.push_back("skins"); }
    bool BuildConstantsAndMacrosNode(const XmlNode* element, bool predefined) override
    {
        // The flag is written down because it differs by origin: the main view's constants arrive
        // as predefined, those of an included file do not.
        steps.push_back("constants " + IdOf(element) + (predefined ? " predefined" : ""));
        return constantsResult;
    }
    bool InitLookAndFeel(const XmlNode* element) override
    {
        steps.push_back("lookandfeel " + IdOf(element));
        return true;
    }
    void BuildResolutionsNode(const XmlNode* element) override
    {
        steps.push_back("resolutions " + IdOf(element));
    }
    void BuildPredefinedStylesNode(const XmlNode* element) override
    {
        steps.push_back("styles " + IdOf(element));
    }
    void ReleaseSharedComponents() override { steps.push_back("release shared"); }
    void BuildSharedComponentNode(const XmlNode* element) override
    {
        steps.push_back("shared " + IdOf(element));
    }
    void BuildTemplateNode(const XmlNode* element) override { steps.push_back("template " + IdOf(element)); }
    void InitRootFromXML(const XmlNode* element) override { steps.push_back("root " + IdOf(element)); }
    bool BuildComponentsNode(const XmlNode* element, SmartComponent*, int32_t) override
    {
        steps.push_back("components " + IdOf(element));
        // Fixed times that make the report predictable: 2500 is logged as 2 ms and 1600 as 1 ms.
        // Their sum 4100 is logged as 4 ms, which shows that the total is taken before rounding
        // down; adding the rounded values would give 3.
        Times().Components()["knob"] = 2500;
        Times().Actions()["link"] = 1600;
        return true;
    }
    bool BuildActionsNode(const XmlNode* element) override
    {
        steps.push_back("actions " + IdOf(element));
        return true;
    }
    void ClearComponentTemplates() override { steps.push_back("clear templates"); }
    void AttachMessageManager() override { steps.push_back("attach message manager"); }
    void InitAfterAllGUILoaded() override { steps.push_back("late init"); }
    void InitAsynchronouslyAtTheEnd() override { steps.push_back("init at the end"); }
};

using testing::Joined;

TEST(UIBuilderTest, AMinimalDocumentBuildsAndReportsItsTimes)
{
    // The build asks the toolkit for fonts; its caches go at its end.
    juce::ScopedJuceInitialiser_GUI juce;
    ViewFolder folder;
    // The components element is the one child a view cannot do without; the other phases accept
    // its absence.
    const std::string main = folder.Write("main.xml", "<rootnode><components/></rootnode>");
    Brenvik::testing::LogCapture log({"gui", "timing"});
    UIBuilder builder(nullptr, nullptr, nullptr, 0);

    EXPECT_TRUE(builder.BuildUI(main));
    EXPECT_EQ(builder.GetLastError(), "");
    // The current file is set just while a file is being read, whereas the main view file stays
    // known after the build.
    EXPECT_EQ(builder.GetCurrentFile(), "");
    EXPECT_EQ(builder.GetMainViewFile(), main);
    // The document names no syntax_version, which counts as version 1 without bracket mode.
    EXPECT_EQ(builder.GetShared().mSyntaxVersion, 1);
    EXPECT_FALSE(builder.GetShared().mBracketMode);
    // These constants exist although the document declares none, and they start at zero.
    for (const char* name : {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"})
        EXPECT_EQ(builder.GetShared().mNumericConstants.at(name), 0.0) << name;
    EXPECT_EQ(log.Matching("[XML] Parse file " + main).size(), 1u);
    EXPECT_EQ(log.Matching("[XML] Parse file OK. (0 Components)").size(), 1u);
    for (const char* phase :
         {"UIBuilder::BuildUI : ", "UIBuilder::BuildSharedComponentsNode : ", "BuildComponentsNode : ",
          "InitAfterAllGUILoaded : ", "InitAsynchronouslyAtTheEnd (not asynchronous for now) : "})
        EXPECT_EQ(log.Matching(phase).size(), 1u) << phase;

    // The recording builder supplies known component and action times. The log is cleared so that
    // the counts cover this build alone.
    RecordingBuilder recording;
    log.Clear();
    EXPECT_TRUE(recording.BuildUI(main));
    EXPECT_EQ(log.Matching("[knob] BuildUI Loading time : 2 ms.").size(), 1u);
    EXPECT_EQ(log.Matching("[link] BuildUI Loading time : 1 ms.").size(), 1u);
    EXPECT_EQ(log.Matching("[COMPONENTS+ACTIONS] BuildUI Loading time : 4 ms.").size(), 1u);
    EXPECT_EQ(log.Matching("[CONSTANTS] BuildUI Loading time : 0 ms.").size(), 1u);
}

TEST(UIBuilderTest, PhasesRunInTheirOwnOrderWhateverTheDocumentOrder)
{
    ViewFolder folder;
    // The elements are in nearly the reverse of the order in which they are built. The root's name
    // is arbitrary, and there are two constants elements, of which the first alone is expected to
    // be read.
    const std::string main = folder.Write("main.xml", R"(<?xml version="1.0"?>
        <anyroot syntax_version="2">
          <actions id="a"/>
          <components id="c"/>
          <templates><template id="t1"/></templates>
          <sharedcomponents><message id="s1"/><tooltip id="s2"/></sharedcomponents>
          <predefined-styles id="p"/>
          <resolutions id="r"/>
          <lookandfeel id="l"/>
          <constants id="k"/>
          <constants id="second"/>
        </anyroot>)");

    RecordingBuilder builder;
    EXPECT_TRUE(builder.BuildUI(main));
    EXPECT_EQ(builder.GetShared().mSyntaxVersion, 2);
    // Version 2 is what turns bracket mode on; the document has no separate setting for it.
    EXPECT_TRUE(builder.GetShared().mBracketMode);
    // The components element is used twice, first to set up the root and then to build its
    // children. Actions come after the components, and the templates are cleared once both are
    // done.
    EXPECT_EQ(Joined(builder.steps),
              "skins\nconstants k predefined\nlookandfeel l\nresolutions r\nstyles p\n"
              "release shared\nshared s1\nshared s2\ntemplate t1\nroot c\ncomponents c\n"
              "actions a\nclear templates\nattach message manager\nlate init\n"
              "init at the end\n");

    // Other slots keep the main editor's look and feel; a phase that fails
    // without an exception fails the build but the build goes on.
    RecordingBuilder slot(1);
    slot.constantsResult = false;
    // The result is false but the last error stays empty, because no exception was raised. The
    // steps below show that the remaining phases still ran.
    EXPECT_FALSE(slot.BuildUI(main));
    EXPECT_EQ(slot.GetLastError(), "");
    EXPECT_EQ(Joined(slot.steps), "skins\nconstants k predefined\nresolutions r\nstyles p\n"
                                  "release shared\nshared s1\nshared s2\ntemplate t1\nroot c\ncomponents c\n"
                                  "actions a\nclear templates\nattach message manager\nlate init\n"
                                  "init at the end\n");

    // A partial rebuild builds the given subtree, without actions and
    // without attaching the message manager again.
    std::string text = "<components id=\"given\"/>";
    // RapidXml parses in place and its nodes point into the text, so the string must be writable
    // and has to outlive the document.
    XmlDocument subtree;
    subtree.parse<0>(text.data());
    RecordingBuilder partial;
    // The main file is still read for constants, styles and templates; the given node takes the
    // place of its components element, so root and components report "given" instead of "c".
    EXPECT_TRUE(partial.BuildUI(main, {}, {}, false, subtree.first_node()));
    EXPECT_EQ(Joined(partial.steps), "skins\nconstants k predefined\nlookandfeel l\nresolutions r\nstyles p\n"
                                     "release shared\nshared s1\nshared s2\ntemplate t1\nroot given\n"
                                     "components given\nclear templates\nlate init\ninit at the end\n");
}

TEST(UIBuilderTest, FailuresStopTheBuildWithALastErrorNamingTheFile)
{
    struct Case
    {
        // File names with their contents; the one built is main.xml.
        std::map<std::string, std::string> files;
        // The last error up to the exception's source position.
        std::string error;
        // Part of a further log line the case must produce, or null when none is checked.
        const char* logged;
    };
    // The main file is version 2 while templates.xml has no syntax_version and so counts as
    // version 1, which makes the include incompatible.
    const std::string v2Constants = R"(<rootnode syntax_version="2"><constants/><templates>
        <template-xml-file filename="templates.xml"/></templates><components/></rootnode>)";
    // The file named in an error is the one being read when it arose: a bad include element is
    // reported for main.xml, but a missing or faulty included file under its own name. 2147483648
    // is one more than a signed 32-bit integer can hold. Several documents lack components and
    // still report their template error, as templates are read before that element is needed.
    const Case cases[] = {
        {{{"main.xml", ""}},
         "[XML] Error on parse file main.xml : Node (rootnode) required not defined ",
         " Error on opening XML document "},
        {{{"main.xml", "<rootnode/>"}},
         "[XML] Error on parse file main.xml : Node (components) required not defined ",
         nullptr},
        {{{"main.xml", "<rootnode><components/></rootnode></rootnode>"}},
         "[XML] Error on parse file main.xml : Failed to parse file: ",
         " Error parsing the XML document, you might have too many closing brackets "},
        {{{"main.xml", "<rootnode syntax_version=\"2147483648\"><components/></rootnode>"}},
         "[XML] Error on parse file main.xml : attribute syntax_version too big: 2147483648 (max 2147483647)",
         nullptr},
        {{{"main.xml", v2Constants}, {"templates.xml", "<rootnode><templates/></rootnode>"}},
         "[XML] Error on parse file templates.xml : The file has an incompatible syntax version.\n"
         "  main.xml uses version 2.\n  templates.xml uses version 1.\n",
         nullptr},
        {{{"main.xml",
           R"(<rootnode><templates><template-xml-file filename="nope.xml"/></templates></rootnode>)"}},
         "[XML] Error on parse file nope.xml : template-xml-file: File nope.xml not found",
         nullptr},
        {{{"main.xml", R"(<rootnode><templates><template-xml-file/></templates></rootnode>)"}},
         "[XML] Error on parse file main.xml : Attribute (filename) required not defined",
         nullptr},
        {{{"main.xml",
           R"(<rootnode><templates><template-xml-file filename="t.xml"/></templates></rootnode>)"},
          {"t.xml", "<rootnode><constants/></rootnode>"}},
         "[XML] Error on parse file t.xml : template-xml-file: No node templates found",
         nullptr},
        {{{"main.xml",
           R"(<rootnode><templates><template-xml-file filename="t.xml"/></templates></rootnode>)"},
          {"t.xml", R"(<rootnode><templates><template-xml-file filename="t.xml"/></templates></rootnode>)"}},
         "[XML] Error on parse file t.xml : View file names itself through the files it names: ",
         nullptr},
    };
    for (const Case& c : cases)
    {
        // A new folder for each case, so that a t.xml from an earlier case cannot satisfy a later
        // one.
        ViewFolder folder;
        for (const auto& [name, content] : c.files)
            folder.Write(name, content);
        Brenvik::testing::LogCapture log({"gui"});
        RecordingBuilder builder;
        EXPECT_FALSE(builder.BuildUI(folder.Path() + "/main.xml")) << c.error;
        // Only the expected length is compared, because the source position that follows changes
        // with the code.
        EXPECT_EQ(builder.GetLastError().substr(0, c.error.size()), c.error);
        // The current file has to be reset on failure too, even when the error arose inside an
        // included file.
        EXPECT_EQ(builder.GetCurrentFile(), "");
        // The error is logged exactly once, even if it passed through nested files.
        EXPECT_EQ(log.Matching(builder.GetLastError()).size(), 1u) << c.error;
        if (c.logged != nullptr)
        {
            EXPECT_EQ(log.Matching(c.logged).size(), 1u) << c.logged;
        }
        // The templates refer into documents that are gone.
        EXPECT_EQ(builder.steps.back(), "clear templates") << c.error;
    }

    RecordingBuilder builder;
    // A missing main file is noticed before any phase starts, so not even the clearing of
    // templates is recorded.
    EXPECT_FALSE(builder.BuildUI("/nonexistent/main.xml"));
    EXPECT_EQ(builder.GetLastError(), "[XML] File not existing /nonexistent/main.xml");
    EXPECT_TRUE(builder.steps.empty());
}

TEST(UIBuilderTest, NestedFilesAreReadWithTheirOwnCurrentFile)
{
    ViewFolder folder;
    // The constants stand last in the file but must be read first, as in a main view.
    const std::string included =
        folder.Write("inc.xml", R"(<rootnode><lookandfeel id="l"/><resolutions id="r"/>
        <constants id="k"/></rootnode>)");
    std::string text = R"(<xmlfile filename="inc.xml"/>)";
    XmlDocument element;
    element.parse<0>(text.data());

    for (const int32_t slot : {0, 1})
    {
        RecordingBuilder builder(slot);
        // Called without a build around it, so the steps recorded are those of the included file
        // alone.
        builder.LoadResolutionsXmlFile(element.first_node());
        // Slot 1 skips the look and feel here as it does in a main view.
        EXPECT_EQ(Joined(builder.steps),
                  slot == 0 ? "constants k\nresolutions r\nlookandfeel l\n" : "constants k\nresolutions r\n");
        EXPECT_EQ(builder.GetCurrentFile(), "");
    }

    RecordingBuilder builder;
    std::string seen;
    // The file is asked for by its bare name, while the current file seen inside the callback is
    // the full path it was found under. That "seen" is filled also proves that the callback ran.
    builder.ProcessViewDocument("inc.xml",
                                [&](const XmlNode* root)
                                {
                                    seen = builder.GetCurrentFile();
                                    EXPECT_EQ(NameOf(root), "rootnode");
                                });
    EXPECT_EQ(seen, included);
    EXPECT_EQ(builder.GetCurrentFile(), "");

    // While the image manager checks letter case, each view file it reads
    // is walked once.
    BrenvikImageManager& images = *BrenvikImageManager::GetInstance();
    images.SetEnabled(true);
    builder.ProcessViewDocument("inc.xml", [](const XmlNode*) {});
    EXPECT_EQ(images.GetCheckedNames().count(included), 1u);
    // The image manager is a process-wide instance, so the check is switched off again for the
    // tests that follow.
    images.SetEnabled(false);
}

// A controller whose MIDI assignments are laid out otherwise than the
// editor's 16 channels of 130 controllers gets no builder.
TEST(UIBuilderTest, TheMidiAssignmentLayoutMustMatchTheEditors)
{
    // Claims a different layout and notes which sizes the builder asked about.
    struct OtherLayout : BasicMidiAssignmentManager
    {
        bool IsAssignmentLayoutLinked(int32_t channels, int32_t controllers) const override
        {
            asked = std::to_string(channels) + "x" + std::to_string(controllers);
            return false;
        }
        // Mutable because the query that fills it is const.
        mutable std::string asked;
    } other;
    // The check is made in the constructor, so creating the builder is enough to raise the error.
    const std::string error = testing::ErrorOf([&] { UIBuilder builder(nullptr, &other, nullptr, 0); });
    EXPECT_EQ(other.asked, "16x130");
    EXPECT_EQ(
        error.rfind(
            "MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 side", 0),
        0u)
        << error;
    // The unmodified manager reports a matching layout, and construction succeeds.
    BasicMidiAssignmentManager linked;
    EXPECT_EQ(testing::ErrorOf([&] { UIBuilder builder(nullptr, &linked, nullptr, 0); }), "");
}

// The editor's flags make unknown parameter names errors, and bits 2 to 7
// record the used components.
TEST(UIBuilderTest, TheEditorsBuildFlagsSetStrictnessAndTheRecord)
{
    // Bits 2 to 7 are the mask 0xFC: 2 & 0xFC is 0, 6 & 0xFC is 4, and 0x102 & 0xFC is 0 because
    // bit 8 lies just above the range. Just the middle value turns the record on, while strictness
    // holds for the three of them.
    for (const auto& [flags, record] : {std::pair{2u, false}, std::pair{6u, true}, std::pair{0x102u, false}})
    {
        UIBuilder builder(nullptr, nullptr, nullptr, 0);
        SetEditorBuildFlags(builder, flags);
        EXPECT_EQ(builder.GetBuildFlags(), flags);
        EXPECT_TRUE(builder.GetShared().mStrict) << flags;
        EXPECT_EQ(builder.GetShared().mRecord, record) << flags;
    }
}

TEST(UIBuilderTest, TheRecordOfUsedComponentsIsWrittenAfterEveryBuild)
{
    // The build asks the toolkit for fonts; its caches go at its end.
    juce::ScopedJuceInitialiser_GUI juce;
    ViewFolder folder;
    // Without components the build fails, which shows that the record is written after a failed
    // build as well.
    const std::string main = folder.Write("main.xml", "<rootnode/>");
    // Redirects the user's configuration folder into the temporary one, so the record does not
    // land in the real settings.
    const Brenvik::testing::ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());

    UIBuilder builder(nullptr, nullptr, nullptr, 0);
    builder.GetShared().mRecord = true;
    // Out of order and with a duplicate; the file is expected to hold each name once, sorted, as
    // "button,knob,".
    builder.GetShared().mUsedComponents = {"knob", "button", "knob"};
    EXPECT_FALSE(builder.BuildUI(main));

    // The record is named after the main view file without its extension: main.xml gives
    // usedcomponents_main.csv.
    const std::string path =
        WrapperLib::Preferences::GetUserFolder(Resources::GetInstance()->GetProductName()) +
        "usedcomponents_main.csv";
    // Confirms that the redirection worked before the file is read.
    EXPECT_EQ(path.rfind(folder / "config/Brenvik/", 0), 0u);
    EXPECT_EQ(Brenvik::testing::ReadWhole(path), "button,knob,");
}

TEST(UIBuilderTest, AttributesNameBuiltComponents)
{
    UIBuilder builder(nullptr, nullptr, nullptr, 0);
    // Only the address matters to the table.
    int stand = 0;
    // The pointer is compared but never dereferenced, so the address of an int can stand for a
    // component.
    auto* knob = reinterpret_cast<SmartComponent*>(&stand);
    builder.GetShared().mComponents["Cutoff Knob"] = knob;
    builder.GetShared().mStringConstants = {{"KNOB", "Cutoff Knob"}};
    // Needed for the ${KNOB} form, which belongs to version 2.
    builder.GetShared().SetSyntaxVersion(2);
    std::string text = R"(<connect dest="${KNOB}" src="Other"/>)";
    XmlDocument element;
    element.parse<0>(text.data());
    const XmlNode* connect = element.first_node();

    EXPECT_EQ(builder.FindComponent("Cutoff Knob"), knob);
    EXPECT_EQ(builder.FindComponent("Other"), nullptr);
    // The attribute's text is resolved first: ${KNOB} becomes "Cutoff Knob", and that name is
    // looked up.
    EXPECT_EQ(builder.GetComponentFromAttribute(connect->first_attribute("dest"), "dest", "connect", true),
              knob);
    // The last argument says whether the attribute is required. Without it a missing attribute
    // gives null; with it the same call throws, as checked below.
    EXPECT_EQ(builder.GetComponentFromAttribute(nullptr, "dest", "connect", false), nullptr);
    const auto errorOf = [&](const XmlAttribute* attribute) -> std::string
    {
        try
        {
            builder.GetComponentFromAttribute(attribute, "src", "connect", true);
        }
        catch (const std::exception& exception)
        {
            return exception.what();
        }
        return {};
    };
    EXPECT_EQ(errorOf(nullptr).rfind("Attribute (src) required not defined(", 0), 0u);
    // The attribute exists but names no built component, which is an error of its own and mentions
    // both the name and the node.
    EXPECT_EQ(errorOf(connect->first_attribute("src")).rfind("Widget (Other) not found on node connect(", 0),
              0u);

    EXPECT_EQ(builder.GetProductName(), "Morv V");
}

TEST(UIBuilderTest, NextAndPreviousSizeStopAtTheEnds)
{
    struct Case
    {
        const char* current;
        bool next;
        bool applied;
        const char* after;
    };
    // "100%" is the last entry of the list and "150%" is not in it. From 150% there is no next
    // size, so the call fails and the current value stays, while previous goes to 100%, the
    // nearest one below.
    const Case cases[] = {
        {"80%", true, true, "90%"},  {"100%", true, false, "100%"}, {"150%", true, false, "150%"},
        {"90%", false, true, "80%"}, {"80%", false, false, "80%"},  {"150%", false, true, "100%"},
    };
    for (const Case& c : cases)
    {
        UIBuilder builder(nullptr, nullptr, nullptr, 0);
        // Listed from small to large, the order in which next and previous are expected to move.
        builder.Resolutions().SetResolutions(
            {{"80%", "80/", 800, 480}, {"90%", "90/", 900, 540}, {"100%", "100/", 1000, 600}});
        // A name that is not in the list is accepted as current, which the 150% cases rely on.
        builder.SetResolution(c.current);
        EXPECT_EQ(c.next ? builder.Resolutions().SelectNextResolution()
                         : builder.Resolutions().SelectPreviousResolution(),
                  c.applied)
            << c.current << (c.next ? " next" : " previous");
        EXPECT_EQ(builder.Resolutions().GetCurrentResolution(), c.after)
            << c.current << (c.next ? " next" : " previous");
    }

    // With no resolutions there is nothing to step to: both calls return false, and this does not
    // count as an error of the builder.
    UIBuilder empty(nullptr, nullptr, nullptr, 2);
    EXPECT_FALSE(empty.Resolutions().SelectNextResolution());
    EXPECT_FALSE(empty.Resolutions().SelectPreviousResolution());
    EXPECT_EQ(empty.GetLastError(), "");
    EXPECT_EQ(empty.GetSlotIndex(), 2);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
