/*
 * Writes small XML files into a temporary folder, loads them through MidiConfigManager, and checks
 * both the resulting configurations and the logged messages. Two sets of configurations are
 * exercised: the plugin ones, split into factory and user by the flag in MidiConfigId, and the
 * controller ones reached through the fallback methods. Each test builds its own managers, so
 * nothing carries over from one test to the next. Tests of saving and exporting read the result
 * back with a second manager, which shows what really reached the file. Failure cases check what
 * the manager still holds as well as the return value.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{
namespace files_test
{

// The XML declaration has to be the very first thing in a document, so it is added here and not in
// the bodies, several of which start with a line break from their raw string.
std::string Root(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>" + body + "</rootnode>";
}

// Takes the controller before the channel and answers null when the configuration has no entry for
// that pair. Tests therefore put ASSERT_NE ahead of reading a field when a missing entry is a
// plausible failure.
const MidiCCAssignment* Entry(MidiConfigManager& manager, const MidiConfigId& id, int32_t cc, int32_t channel)
{
    return manager.GetMidiConfig(id).FindCCAssignment(cc, channel);
}

TEST(MidiConfigFiles, FactoryFileStopsAtAnUnexpectedLayoutName)
{
    testing::TempFolder folder;
    // The name Default in the file is listed as Generic after loading. Bass is the first name that
    // is refused, so Dorvel and the controller choice after it show whether reading went on.
    const std::string file = folder.Write("plugin.prefmidi.xml", Root(R"(
        <midiconfig name="Default"><assignment controller="7" paramid="3" channel="0"/></midiconfig>
        <midiconfig name="Bass"><assignment controller="8" paramid="4" channel="0"/></midiconfig>
        <midiconfig name="Dorvel"/>
        <defaultconfigcontrollers midicontrollername="Wendrix" config="Generic"/>)"));
    const auto manager = std::make_unique<MidiConfigManager>();
    testing::LogCapture log({"midi"});

    // Configurations are taken in file order and the first unexpected name ends the load. What was
    // read before it stays in the manager, so a false result does not mean that nothing changed.
    EXPECT_FALSE(manager->LoadMIDIConfigs(file, true));

    EXPECT_EQ(manager->GetMidiConfigNames(true), std::vector<std::string>{"Generic"});
    ASSERT_NE(Entry(*manager, {"Generic", true}, 7, 0), nullptr);
    // The defaultconfigcontrollers element comes after the refused configuration, so its choice is
    // not recorded and the lookup answers an empty name.
    EXPECT_EQ(manager->GetRememberedMidiConfigName(3), "");
    EXPECT_EQ(
        log.Matching("The factory midi config Bass is not recognized as one of the expected layout").size(),
        1u);
    EXPECT_EQ(log.Matching("Failed to load factory MIDI Config on file " + file).size(), 1u);
}

TEST(MidiConfigFiles, BadAssignmentsAreSkippedWithALoggedErrorAndTheRestLoads)
{
    struct Case
    {
        std::string assignment;
        std::string message;
        // Tells whether the entry is kept in spite of the logged message. CC 121 is the one row
        // where it is: that message is a warning, while the other rows lose the assignment.
        bool stored;
    };
    // Each row must trigger exactly one message. A missing channel is read as -1 and refused like
    // any other value outside 0 to 15. Takeover names are case sensitive: Hook is unknown here,
    // while hook loads in the round trip test. As an example of aliasing, in a table with 128
    // controllers per channel, CC 200 on channel 0 would land on CC 72 of channel 1.
    const std::vector<Case> cases = {
        {R"(controller="7" rpn="5" paramid="1" channel="0")", "We cannot have CC and RPN/NRPN", false},
        {R"(controller="121" paramid="1" channel="0")", "CC >= 120 are used internally", true},
        {R"(controller="9" paramid="1" channel="0" takeover="Hook")", "Unknown takeover mode : Hook", false},
        {R"(controller="9" param="Cutoff" paramid="1" channel="0")", "Can't have both", false},
        {R"(controller="9" param="Cutoff" channel="0")", "Can't use a param name in that context", false},
        // Numbers outside the table would alias another channel's entry.
        {R"(controller="200" paramid="1" channel="0")", "CC 200 out of range", false},
        {R"(controller="-1" paramid="1" channel="5")", "CC -1 out of range", false},
        {R"(controller="9" paramid="1")", "channel -1 out of range", false},
        {R"(controller="9" paramid="1" channel="16")", "channel 16 out of range", false},
        {R"(nrpn="20000" paramid="1" channel="0")", "RPN/NRPN 20000 out of range", false},
        {R"(controller="9" paramid="1" channel="0" min="nan")", "range of the assignment is not a number",
         false},
    };
    for (const Case& c : cases)
    {
        testing::TempFolder folder;
        // The faulty assignment comes first and a valid one follows it, so finding CC 2 on channel
        // 1 proves that reading continued past the error.
        const std::string file =
            folder.Write("user.xml", Root("<midiconfig name=\"Mine\"><assignment " + c.assignment +
                                          "/><assignment controller=\"2\" paramid=\"8\" "
                                          "channel=\"1\"/></midiconfig>"));
        const auto manager = std::make_unique<MidiConfigManager>();
        testing::LogCapture log({"midi"});
        // A bad assignment does not fail the load, unlike the unreadable attribute in the broken
        // files test, which rejects the whole file.
        EXPECT_TRUE(manager->LoadMIDIConfigs(file, false)) << c.assignment;
        const MidiAssignmentConfig& config = manager->GetMidiConfig({"Mine", false});
        // The valid second assignment always counts for one, so the total is 2 when the tested
        // entry was stored and 1 when it was skipped.
        EXPECT_EQ(config.GetCCAssignments().size() + config.GetRpnAssignments(true).size(),
                  c.stored ? 2u : 1u)
            << c.assignment;
        EXPECT_EQ(log.Matching(c.message).size(), 1u) << c.assignment;
        EXPECT_EQ(Entry(*manager, {"Mine", false}, 2, 1)->paramId, 8);
    }
}

TEST(MidiConfigFiles, BrokenFilesAnswerFalseWithALoggedError)
{
    struct Case
    {
        std::string content;
        std::string message;
    };
    // Three ways to fail: text that is not well formed, a well formed document with the wrong root
    // element, and a proper layout holding a value that cannot be read as a flag. The last one
    // shows that onlyifchanged="maybe" costs the whole file and not just its assignment.
    const std::vector<Case> cases = {
        {"<rootnode><midiconfig name=", "[XML] Error on parse midi config file"},
        {"<other/>", " Error on opening XML file : filename_plug_prefmidi = "},
        {Root(
             R"(<midiconfig name="A"><assignment controller="3" paramid="1" channel="0" onlyifchanged="maybe"/>)"
             "</midiconfig>"),
         "[XML] Error on parse midi config file"},
    };
    for (const Case& c : cases)
    {
        testing::TempFolder folder;
        const std::string file = folder.Write("user.xml", c.content);
        const auto manager = std::make_unique<MidiConfigManager>();
        testing::LogCapture log({"midi", "description"});
        std::string imported;
        EXPECT_FALSE(manager->LoadMIDIConfigs(file, false)) << c.content;
        EXPECT_EQ(log.Matching(c.message).size(), 1u) << c.content;
        // Configuration A is well named and comes before the fault, yet it must not remain: a user
        // file that fails leaves the list empty here.
        EXPECT_EQ(manager->GetMidiConfigCount(), 0);
    }
    const auto manager = std::make_unique<MidiConfigManager>();
    testing::LogCapture log({"midi"});
    // The starting text makes it visible that a failed import leaves the output name untouched, so
    // callers must test the result before using it.
    std::string imported = "kept";
    EXPECT_FALSE(manager->ImportMIDIConfigFromFile("/nonexistent/none.xml", imported));
    EXPECT_EQ(imported, "kept");
}

TEST(MidiConfigFiles, IncludesOnlyReachFilesBesideTheIncludingOne)
{
    testing::TempFolder folder;
    folder.Write("outside.xml", Root(R"(<midiconfig name="Outside"/>)"));
    folder.Write("maps/extra.xml", Root(R"(<midiconfig name="Extra"/>)"));
    // A broken include loses only its own configurations.
    folder.Write("maps/broken.xml", Root(R"(<midiconfig name="Broken">
        <assignment controller="7" paramid="1" channel="0" onlyifchanged="yes"/></midiconfig>)"));
    // Include names are resolved from the folder of the including file, so extra.xml means
    // maps/extra.xml. The file ../outside.xml does exist, which means its absence from the list
    // comes from the refusal and not from a failed open.
    const std::string file = folder.Write("maps/main.xml", Root(R"(<midiconfig name="Main"/>
        <include controllers="extra.xml"/><include controllers="../outside.xml"/>
        <include controllers="missing.xml"/><include controllers="broken.xml"/>)"));
    const auto manager = std::make_unique<MidiConfigManager>();
    testing::LogCapture log({"midi"});

    EXPECT_TRUE(manager->LoadMIDIConfigs(file, false));
    // Names come back in load order, with the included configuration after the one that precedes
    // the include. Neither the refused, the missing nor the broken include turns the result into
    // false.
    EXPECT_EQ(manager->GetMidiConfigNames(false), (std::vector<std::string>{"Main", "Extra"}));
    EXPECT_EQ(log.Matching("include ../outside.xml").size(), 1u);
    EXPECT_EQ(log.Matching("broken.xml passed over").size(), 1u);
}

TEST(MidiConfigFiles, ANonExclusiveAssignmentKeepsTheParametersOtherController)
{
    testing::TempFolder folder;
    // Both controllers name parameter 5 and the flag sits on the second assignment, so storing CC
    // 21 must leave the earlier CC 20 entry in place.
    const std::string file = folder.Write("in.xml", Root(R"(
        <midiconfig name="Mine">
          <assignment controller="20" paramid="5" channel="0"/>
          <assignment controller="21" paramid="5" channel="0" non-exclusive-param-assignment="1"/>
        </midiconfig>)"));
    const auto manager = std::make_unique<MidiConfigManager>();
    ASSERT_TRUE(manager->LoadMIDIConfigs(file, false));
    for (const int32_t cc : {20, 21})
    {
        const MidiCCAssignment* entry = Entry(*manager, {"Mine", false}, cc, 0);
        ASSERT_NE(entry, nullptr) << cc;
        EXPECT_EQ(entry->paramId, 5) << cc;
        // The flag belongs to the entry that carried it and does not spread to the other
        // controller of the same parameter.
        EXPECT_EQ(entry->nonExclusive, cc == 21) << cc;
    }
}

TEST(MidiConfigFiles, UserFileRoundTripKeepsAssignmentsRangesAndChoices)
{
    testing::TempFolder folder;
    // The source mixes settings that survive saving with some that do not: the takeover mode, the
    // ignore flag, the rpn assignment and the configuration marked factory="1" are all absent
    // after the second load.
    const std::string source = folder.Write("in.xml", Root(R"(
        <defaultmidiconfig name="Mine" factory="0"/>
        <defaultconfigcontrollers midicontrollername="Sabrel 3" config="Mine"/>
        <midiconfig name="Mine">
          <assignment controller="74" paramid="5" channel="2" min="0.5" isrelative="1" takeover="hook" ignore="1"/>
          <assignment rpn="7" paramid="6" channel="0"/>
        </midiconfig>
        <midiconfig name="Dorvel" factory="1"><assignment controller="1" paramid="2" channel="0"/></midiconfig>)"));
    const auto first = std::make_unique<MidiConfigManager>();
    ASSERT_TRUE(first->LoadMIDIConfigs(source, false));
    EXPECT_EQ(first->GetCurrentMidiConfigName(), "Mine");
    // Confirms that the takeover mode was read from the source, so its loss further down happens
    // on the way through the saved file and not in the first load.
    EXPECT_EQ(first->GetCurrentMidiConfig(false).FindCCAssignment(74, 2)->takeover, kTakeoverHook);

    // The user file lives in a folder that does not exist yet.
    const std::string saved = folder / "config/tmp/plugin.prefmidi.xml";
    ASSERT_TRUE(first->SaveMIDIConfigs(saved, false));
    const auto second = std::make_unique<MidiConfigManager>();
    ASSERT_TRUE(second->LoadMIDIConfigs(saved, false));

    EXPECT_EQ(second->GetMidiConfigNames(false), std::vector<std::string>{"Mine"});
    EXPECT_EQ(second->GetMidiConfigNames(true), std::vector<std::string>{});
    EXPECT_EQ(second->GetCurrentMidiConfigName(), "Mine");
    // The file gives the controller by name while the lookup takes a number; the choice written
    // for Sabrel 3 is found under 10.
    EXPECT_EQ(second->GetRememberedMidiConfigName(10), "Mine");
    const MidiCCAssignment* entry = Entry(*second, {"Mine", false}, 74, 2);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->paramId, 5);
    // The file holds ranges as fractions of 127 and the entry holds whole steps: 0.5 * 127 = 63.5,
    // which is rounded up to 64.
    EXPECT_EQ(entry->min, 64);
    EXPECT_EQ(entry->isRelative, 1);
    EXPECT_EQ(entry->takeover, kTakeoverNone);
    EXPECT_FALSE(entry->ignore);
    EXPECT_TRUE(second->GetMidiConfig({"Mine", false}).GetRpnAssignments(false).empty());
    // Saving writes the stored step and not the original text: 64 / 127 = 0.503937. Reading that
    // back gives just under 64, so the load must round and not truncate to return to the same
    // step.
    EXPECT_NE(ReadFileContent(saved).find("min=\"0.503937\""), std::string::npos);
}

TEST(MidiConfigFiles, ImportTakesFreeUserNamesAndNeverReplacesAConfig)
{
    testing::TempFolder folder;
    // The factory="1" mark does not matter to an import: the configuration is looked up below as a
    // user one.
    const std::string lead = folder.Write("lead.xml", Root(R"(<midiconfig name="Lead" factory="1">
        <assignment controller="3" paramid="9" channel="0"/></midiconfig>)"));
    const std::string longName(120, 'x');
    const std::string longFile = folder.Write("long.xml", Root("<midiconfig name=\"" + longName + "\"/>"));
    const std::string two = folder.Write("two.xml", Root(R"(<midiconfig name="A"/><midiconfig name="B"/>)"));
    const auto manager = std::make_unique<MidiConfigManager>();
    // Both the plain name and its first suffixed form are taken, so a single attempt at a free
    // name is not enough.
    for (const char* name : {"Lead", "Lead_1"})
    {
        MidiAssignmentConfig config;
        config.SetName(name);
        manager->AddMidiConfig({name, false}, config, false);
    }
    // The long name is occupied by a configuration with a recognizable entry, CC 4 to parameter
    // 44, so a replacement by the empty imported one would be noticed.
    MidiAssignmentConfig existingLong;
    existingLong.SetName(longName);
    existingLong.SetCCAssignment(4, 0, 44, {});
    manager->AddMidiConfig({longName, false}, existingLong, false);

    std::string imported;
    ASSERT_TRUE(manager->ImportMIDIConfigFromFile(lead, imported));
    // The suffix is added to the last name tried, not counted up: Lead is taken, Lead_1 is taken,
    // so Lead_1_1 is used. Importing the same file again gives Lead_1_1_1, not Lead_2.
    EXPECT_EQ(imported, "Lead_1_1");
    EXPECT_EQ(Entry(*manager, {"Lead_1_1", false}, 3, 0)->paramId, 9);
    ASSERT_TRUE(manager->ImportMIDIConfigFromFile(lead, imported));
    EXPECT_EQ(imported, "Lead_1_1_1");

    ASSERT_TRUE(manager->ImportMIDIConfigFromFile(longFile, imported));
    // The suffix makes the name 122 characters long. Cutting it back to 120 would give the
    // occupied name again.
    EXPECT_EQ(imported, longName + "_1");
    EXPECT_EQ(Entry(*manager, {longName, false}, 4, 0)->paramId, 44);

    ASSERT_TRUE(manager->ImportMIDIConfigFromFile(two, imported));
    // With two configurations in one file there is no single name to report, so the output is
    // cleared even though the import succeeds. It still held the long name from the previous call.
    EXPECT_EQ(imported, "");
    // Three configurations were added by hand, three came from the single imports and two from the
    // last file: 3 + 3 + 2 = 8.
    EXPECT_EQ(manager->GetMidiConfigCount(), 8);
}

TEST(MidiConfigFiles, ExportWritesTheCurrentConfigUnderTheGivenNameAndRefusesFolders)
{
    testing::TempFolder folder;
    const auto manager = std::make_unique<MidiConfigManager>();
    // The argument order is parameter, controller, channel, the reverse grouping of
    // SetCCAssignment, which takes controller, channel, parameter. This call maps CC 20 on channel
    // 3 to parameter 12.
    manager->SetMIDICCAssigned(12, 20, 3, false, false);
    testing::LogCapture log({"midi"});

    // A path that is an existing folder is refused, and the following export to a file inside that
    // folder must still work.
    EXPECT_FALSE(manager->ExportCurrentMIDIConfigOnFile(folder.Path(), "Out"));
    const std::string file = folder / "out.xml";
    ASSERT_TRUE(manager->ExportCurrentMIDIConfigOnFile(file, "Out"));
    std::string imported;
    const auto other = std::make_unique<MidiConfigManager>();
    // Reading the file into a fresh manager means Out is free there, so the import reports the
    // exported name without a suffix.
    ASSERT_TRUE(other->ImportMIDIConfigFromFile(file, imported));
    EXPECT_EQ(imported, "Out");
    EXPECT_EQ(Entry(*other, {"Out", false}, 20, 3)->paramId, 12);
}

TEST(MidiConfigFiles, StateTextSelectsAnEqualListedConfigOrBecomesTheCurrentOne)
{
    const auto manager = std::make_unique<MidiConfigManager>();
    MidiAssignmentConfig listed;
    listed.SetName("Mine");
    listed.SetCCAssignment(74, 2, 5, {});
    manager->AddMidiConfig({"Mine", false}, listed, false);
    manager->SetCurrentMidiConfigName({"Mine", false});
    // This text has to be taken before the next assignment, so that it still equals the listed
    // configuration; the second text is taken after it and differs by CC 75.
    const std::string same = manager->GetCurrentMIDIConfigXml();
    manager->SetMIDICCAssigned(6, 75, 2, false, false);
    const std::string edited = manager->GetCurrentMIDIConfigXml();

    const auto restored = std::make_unique<MidiConfigManager>();
    restored->AddMidiConfig({"Mine", false}, listed, false);
    ASSERT_TRUE(restored->SetCurrentMIDIConfigFromXml(same));
    // The text matches the listed Mine, so that configuration is selected and counts as
    // unmodified. The edited text keeps the name Mine but differs from the list, so it becomes the
    // current configuration marked as modified.
    EXPECT_FALSE(restored->GetCurrentMidiConfig(false).IsModified());
    ASSERT_TRUE(restored->SetCurrentMIDIConfigFromXml(edited));
    EXPECT_EQ(restored->GetCurrentMidiConfigName(), "Mine");
    EXPECT_TRUE(restored->GetCurrentMidiConfig(false).IsModified());
    EXPECT_EQ(restored->GetCurrentMidiConfig(false).FindCCAssignment(75, 2)->paramId, 6);

    testing::LogCapture log({"midi"});
    EXPECT_FALSE(restored->SetCurrentMIDIConfigFromXml("<rootnode><midiconfig"));
    // Well formed text without a configuration is refused just like truncated text. Neither
    // attempt may disturb the current configuration, which the check on CC 75 confirms.
    EXPECT_FALSE(restored->SetCurrentMIDIConfigFromXml("<rootnode/>"));
    EXPECT_EQ(restored->GetCurrentMidiConfig(false).FindCCAssignment(75, 2)->paramId, 6);
}

TEST(MidiConfigFiles, ControllersFileChangesOnlyEditableEntriesOfKnownControllerConfigs)
{
    testing::TempFolder folder;
    const std::string factory = folder.Write("controllers.xml", Root(R"(
        <defaultmidiconfig name="Sabrel 3"/>
        <midiconfig name="Sabrel 3">
          <assignment controller="1" paramid="10" channel="0" editable="1"/>
          <assignment controller="2" paramid="20" channel="0"/>
        </midiconfig>)"));
    // The user file claims that CC 2 is editable, although the factory file does not mark it so,
    // and it names a controller configuration that the factory file lacks.
    const std::string user = folder.Write("tmp/controllers.prefmidi.xml", Root(R"(
        <midiconfig name="Sabrel 3">
          <assignment controller="1" paramid="11" channel="0" editable="1"/>
          <assignment controller="2" paramid="21" channel="0" editable="1"/>
        </midiconfig><midiconfig name="Unknown"/>)"));
    const auto manager = std::make_unique<MidiConfigManager>();
    ASSERT_TRUE(manager->LoadFallbackMIDIConfigs(factory, ParamIdLookup{}, false));
    EXPECT_EQ(manager->GetCurrentFallbackMidiConfigName(), "Sabrel 3");
    // The last argument selects the user pass, which edits what is already loaded. The factory
    // file must therefore be loaded first to provide the configurations and their editable marks.
    ASSERT_TRUE(manager->LoadFallbackMIDIConfigs(user, ParamIdLookup{}, true));

    const MidiAssignmentConfig& fallback = manager->GetCurrentMidiConfig(true);
    EXPECT_EQ(fallback.FindCCAssignment(1, 0)->paramId, 11);
    // Permission to edit comes from the entry already loaded, not from the user file: CC 1 moves
    // from 10 to 11, while CC 2 stays at 20.
    EXPECT_EQ(fallback.FindCCAssignment(2, 0)->paramId, 20);
    // Unknown is dropped and not added, so a user file cannot extend the list of controllers.
    EXPECT_EQ(manager->GetControllerMidiConfigCount(), 1);
}

// The maker's shared file adds its controller configurations to every load
// of controller configurations, and to no other; the user's edits of a
// controller configuration still win over what it ships.
TEST(MidiConfigFiles, TheSharedControllerFileJoinsControllerLoadsUnderTheUsersEdits)
{
    testing::TempFolder folder;
    // CC 1 of Sabrel 3 gets a different parameter in each file, 10 from the factory, 12 from the
    // shared file and 11 from the user, so the value found tells which file was applied last.
    const std::string shared = folder.Write("shared/controllers/Morv V 1.0.xml", Root(R"(
        <midiconfig name="Sabrel 3"><assignment controller="1" paramid="12" channel="0" editable="1"/></midiconfig>
        <midiconfig name="Quorrel"><assignment controller="3" paramid="30" channel="0"/></midiconfig>)"));
    const std::string factory = folder.Write("controllers.xml", Root(R"(
        <midiconfig name="Sabrel 3"><assignment controller="1" paramid="10" channel="0" editable="1"/></midiconfig>)"));
    const std::string user = folder.Write("tmp/controllers.prefmidi.xml", Root(R"(
        <midiconfig name="Sabrel 3"><assignment controller="1" paramid="11" channel="0" editable="1"/></midiconfig>)"));
    const std::string learn = folder.Write("tmp/plugin.prefmidi.xml", Root(R"(<midiconfig name="Mine"/>)"));
    const auto manager = std::make_unique<MidiConfigManager>();
    manager->SetSharedControllerFile(shared);

    ASSERT_TRUE(manager->LoadMIDIConfigs(learn, false));
    EXPECT_EQ(manager->GetMidiConfigNames(false), std::vector<std::string>{"Mine"})
        << "not a controller load";
    ASSERT_TRUE(manager->LoadFallbackMIDIConfigs(factory, ParamIdLookup{}, false));
    // Sabrel 3 exists in both files and is merged by name, while Quorrel is new, which makes two
    // configurations and not three.
    EXPECT_EQ(manager->GetControllerMidiConfigCount(), 2);
    manager->SetCurrentFallbackMidiConfigName("Quorrel", 7);
    ASSERT_NE(manager->GetCurrentMidiConfig(true).FindCCAssignment(3, 0), nullptr);
    EXPECT_EQ(manager->GetCurrentMidiConfig(true).FindCCAssignment(3, 0)->paramId, 30);

    manager->SetCurrentFallbackMidiConfigName("Sabrel 3", 8);
    // The shared value 12 replaces the factory value 10, so the shared file is applied after the
    // factory one.
    EXPECT_EQ(manager->GetCurrentMidiConfig(true).FindCCAssignment(1, 0)->paramId, 12) << "appended";
    // The shared file takes part in this load too, so the user's 11 only holds if it is applied
    // after the shared 12.
    ASSERT_TRUE(manager->LoadFallbackMIDIConfigs(user, ParamIdLookup{}, true));
    EXPECT_EQ(manager->GetCurrentMidiConfig(true).FindCCAssignment(1, 0)->paramId, 11)
        << "the user's edit is undone by the shipped value";

    // A shared file that does not read is passed over; the load goes on.
    folder.Write("shared/controllers/Morv V 1.0.xml", "<rootnode><midiconfig name=");
    testing::LogCapture log({"midi"});
    // The path set on the manager is unchanged but the content is now truncated, so this load has
    // to read the file again for the fault to be noticed and logged.
    EXPECT_TRUE(manager->LoadFallbackMIDIConfigs(factory, ParamIdLookup{}, false));
    EXPECT_EQ(log.Matching("shared controller file " + shared + " passed over").size(), 1u);
}

} // namespace files_test
} // namespace
} // namespace Brenvik::JuceBrenvikLib
