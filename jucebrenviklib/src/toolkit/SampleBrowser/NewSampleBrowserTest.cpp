/*
 * A whole sample browser is built from XML over a temporary folder of factory and user banks and
 * checked against a model of parameters. The rig supplies the parameters, writes the XML, builds
 * the view and records the browser's signals, while the tests act through slots, keys, direct
 * calls or a real pointer. What was loaded is read back from the data parameter that the current
 * slot points to, and what is merely cued from a separate one. The parameters, and any extra
 * folders a view should start with, have to be in place before the build. The two pointer tests
 * need a visible window, since focus and mouse events go through its peer.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/NewSampleBrowser.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserTestSupport.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/fixtures/SampleBrowserRig.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/DesktopMouseTestSupport.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

// The file is read in binary mode so the text compared is byte for byte what was written; a file
// that cannot be opened gives an empty string.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Slot 7 (two values), paths 12 and 40, cue 20.
struct NewBrowserRig : testing::SampleBrowserRig
{
    // The view owns the browser. The pointer stays null until Build finds it, and also when
    // construction was refused, so tests use it only after Build returned an empty error.
    NewSampleBrowser* browser = nullptr;

    NewBrowserRig()
    {
        // The slot parameter has two values because there are two sample paths, and construction
        // insists that the counts match. The last flag of each entry marks a data parameter;
        // "level" has it off and serves as the one that cannot hold a path.
        model.parameters = {{7, {"current-sample", 0.0f, {"A", "B"}, {}, false}},
                            {12, {"sample-path-a", 0.0f, {}, "", true}},
                            {40, {"sample-path-b", 0.0f, {}, "", true}},
                            {20, {"cue-sample-path", 0.0f, {}, "", true}},
                            {15, {"level", 0.0f, {}, {}, false}}};
    }

    // Title and parameter get the same name, as the browser tells its parameters apart by name; an
    // empty list gives no elements at all.
    static std::string Params(const std::vector<std::string>& names)
    {
        std::string text;
        for (const std::string& name : names)
            text += "<multiple_params title=\"" + name + "\" param=\"" + name + "\"/>";
        return text;
    }
    // Each list sits in its own scrolling container, tied to it by attached_comp. The extra
    // attributes go at the end of the list element, which is how the sample list alone is made to
    // cue.
    static std::string List(const char* kind, const std::string& name, int x, const std::string& more = "")
    {
        return std::string(R"(<zoomablecomponent title=")") + name + R"(Scroll" attached_comp="Browser_)" +
               name + R"(" zooming="0" x=")" + std::to_string(x) + R"(" y="0" w="200" h="260"><)" + kind +
               R"( title="Browser_)" + name +
               R"(" x="0" y="0" w="200" h="260" text-color="#FFC8CCD0" border-color="#FF3A4048" border-thickness="1" )"
               R"(text-color-selected="#FFFFB040" border-color-selected="#FFFFB040" bg-color-selected="#FF2A3038" )"
               R"(item-height="28" text-justify="l" text-x="8" )" +
               more + "/></zoomablecomponent>";
    }
    // Both bank lists take the same place at x = 0, since one of them shows at a time, and the
    // sample list starts at 200. By default the sample list cues, so the parameters passed must
    // then include the cue path.
    static std::string Browser(const std::string& params,
                               const std::string& listAttributes = "use-cue-item=\"1\"",
                               bool withClose = true)
    {
        return R"(<newsamplebrowser title="Browser" x="10" y="10" w="400" h="300" default-bank="Kits" )"
               R"(default-sample="No sample" default-user-bank="MyBank">)" +
               params + List("newsamplebanklist", "FactoryBankList", 0) +
               List("newsamplebanklist", "UserBankList", 0) +
               List("newsamplelist", "SampleList", 200, listAttributes) +
               (withClose ? R"(<smartcomponent title="Browser_Close" x="360" y="270" w="30" h="20"/>)" : "") +
               R"(<smartcomponent title="Browser_ImportFolder" x="10" y="270" w="30" h="20"/>)"
               R"(<smartcomponent title="Browser_ImportSample" x="50" y="270" w="30" h="20"/>)"
               "</newsamplebrowser>";
    }
    // The order is mixed on purpose: the path with id 40 comes before the one with id 12, so tests
    // that expect 12 first show that ids decide and not the order in the XML.
    static std::string AllParams()
    {
        return Params({"sample-path-b", "current-sample", "sample-path-a", "cue-sample-path"});
    }

    // Returns the error text of the build, empty on success. When the browser exists, sound design
    // mode is switched off, so factory content is protected unless a test turns the mode on.
    std::string Build(const std::string& browserXml)
    {
        const std::string error = BuildView(browserXml, true, true);
        browser = dynamic_cast<NewSampleBrowser*>(builder->FindComponent("Browser"));
        if (browser != nullptr)
        {
            browser->SetSoundDesignMode(false);
            // The signals are connected after the build, so whatever the browser sends while it is
            // being constructed is not in heard. Each entry is the signal's name, a space and its
            // text.
            for (const char* name :
                 {"FileNameChanged", "SamplePathChanged", "RemovedFolder", "RemovedSample"})
                testing::ConnectSignal<void(const std::string&)>(
                    *browser, name,
                    [this, name](const std::string& t) { heard.push_back(std::string(name) + " " + t); });
        }
        return error;
    }
    // Gives category, bank and file as bare names, for example "User|MyBank|kick.wav", so that
    // expectations do not depend on the temporary root.
    std::string Loaded() const
    {
        return browser->GetLoadedCategory() + "|" + fs::path(browser->GetLoadedBank()).filename().string() +
               "|" + fs::path(browser->GetLoadedSamplePath()).filename().string();
    }
    // Writes the rows' file names in order, each followed by a space, with a star on the selected
    // one: "Kits* Pads MyBank " has the first of three rows selected. No star means the index
    // matches no row.
    std::string Rows(NewSampleBrowserList& list) const
    {
        std::string text;
        for (size_t i = 0; i < list.GetItems().size(); ++i)
            text += fs::path(list.GetItems()[i]->getName().toStdString()).filename().string() +
                    (static_cast<int64_t>(i) == list.GetSelectedIndex(true) ? "* " : " ");
        return text;
    }
    MessagePopup& Popup() { return dynamic_cast<MessagePopup&>(*builder->FindComponent("MessagePopup")); }
};

TEST(NewSampleBrowserTest, ParametersAreTakenByNameAndConstructionRefusesWhatDoesNotFit)
{
    // Ids and names run in parallel, so 40 belongs to "sample-path-b" and 12 to "sample-path-a";
    // the paths come out in ascending id order. Id 30 is in none of the results, since
    // "my-sample-path" merely contains the words.
    const NewSampleBrowser::Parameters parameters = NewSampleBrowser::ClassifyParameters(
        {40, 12, 7, 20, 30},
        {"sample-path-b", "sample-path-a", "current-sample", "cue-sample-path", "my-sample-path"});
    EXPECT_EQ(parameters.samplePaths, (std::vector<uint32_t>{12, 40}));
    EXPECT_EQ(parameters.current, 7);
    EXPECT_EQ(parameters.cue, 20);

    struct Case
    {
        std::string xml;
        std::string error;
        std::vector<std::string> slotValues = {"A", "B"};
    };
    // A child renamed away is missing.
    const auto without = [](std::string xml, const std::string& child)
    {
        // The name occurs both as the child's title and in its container's attached_comp, so every
        // occurrence is replaced. The search goes on from the same position and still ends,
        // because the replacement does not contain the name.
        for (size_t at = xml.find(child); at != std::string::npos; at = xml.find(child, at))
            xml.replace(at, child.size(), "Other");
        return xml;
    };
    const std::string all = NewBrowserRig::Browser(NewBrowserRig::AllParams());
    // The location log readers match, whatever the build machine's paths.
    const std::string at = "(jucebrenviklib/src/SampleBrowser/NewSampleBrowser:";
    // Each case breaks one condition. Three slot values meet two paths; a lone "level" is no data
    // parameter; a list that cues has no cue parameter; or one named child is missing. The second
    // case must succeed: with one path and no cueing, neither the slot nor the cue parameter is
    // needed, and the extra "level" is ignored.
    const std::vector<Case> cases{
        {all,
         "SampleBrowser : Invalid correspondance between current slot discrete values and nb of samples." +
             at + "66)",
         {"A", "B", "C"}},
        {NewBrowserRig::Browser(NewBrowserRig::Params({"sample-path-a", "level"}), ""), ""},
        {NewBrowserRig::Browser(NewBrowserRig::Params({"level"})),
         "SampleBrowser : Sample path param must be a data." + at + "71)"},
        {NewBrowserRig::Browser(NewBrowserRig::Params({"sample-path-a"})),
         "SampleBrowser : a sample list that cues needs a cue-sample-path parameter." + at + "203)"},
        {without(all, "Browser_FactoryBankList"),
         "SampleBrowser : couldn't find sample factory bank list component." + at + "178)"},
        {without(all, "Browser_UserBankList"),
         "SampleBrowser : couldn't find sample user bank list component." + at + "190)"},
        {without(all, "Browser_SampleList"),
         "SampleBrowser : couldn't find sample list component." + at + "203)"},
        {NewBrowserRig::Browser(NewBrowserRig::AllParams(), "", false),
         "SampleBrowser : couldn't find close button." + at + "213)"},
        {without(all, "Browser_ImportFolder"),
         "SampleBrowser : couldn't find import folder button." + at + "222)"},
        {without(all, "Browser_ImportSample"),
         "SampleBrowser : couldn't find import sample button." + at + "231)"},
    };
    for (const Case& c : cases)
    {
        // A fresh rig for each case keeps a refused, half-built view from reaching the next one.
        NewBrowserRig rig;
        // The slot's values are compared with the number of paths during construction, so they
        // have to be set before the build.
        rig.model.parameters[7].items = c.slotValues;
        const std::string error = rig.Build(c.xml);
        if (c.error.empty())
        {
            EXPECT_EQ(error, "") << c.xml;
        }
        else
        {
            // The wanted text is searched for within the error, which may carry more text around
            // it.
            EXPECT_NE(error.find(c.error), std::string::npos) << error << "\nwanted: " << c.error;
        }
    }
}

TEST(NewSampleBrowserTest, TheCurrentParameterIsFollowedAndChosenSamplesWrittenToIt)
{
    NewBrowserRig rig;
    const std::string root = rig.samples.string();
    ASSERT_EQ(rig.Build(NewBrowserRig::Browser(NewBrowserRig::AllParams())), "");
    // The write comes from the model and not from the browser, which has to follow it: category,
    // bank and file change, then the name without extension and the full path are reported in that
    // order.
    rig.model.SetData(12, root + "/User/MyBank/kick.wav");
    EXPECT_EQ(rig.Loaded(), "User|MyBank|kick.wav");
    EXPECT_EQ(rig.heard, (std::vector<std::string>{"FileNameChanged kick",
                                                   "SamplePathChanged " + root + "/User/MyBank/kick.wav"}));
    // Another category below the root: the factory default bank.
    rig.model.SetData(12, root + "/Other/MyBank/kick.wav");
    EXPECT_EQ(rig.Loaded(), "Factory|Kits|kick.wav");
    // The slot's second value edits the larger id.
    rig.model.Set(7, 1.0f);
    // Value 1 picks the second path in id order, which is 40, although "sample-path-b" comes first
    // in the XML.
    EXPECT_EQ(rig.browser->GetCurrentSamplePathId(), 40);
    rig.heard.clear();
    // Only the parameter the slot points to is written. Parameter 12 keeps its earlier path, which
    // the check two lines below confirms.
    rig.browser->SelectSample(root + "/Factory/Pads/warm.wav", false, 0);
    EXPECT_EQ(rig.model.parameters[40].data, root + "/Factory/Pads/warm.wav");
    EXPECT_EQ(rig.model.parameters[12].data, root + "/Other/MyBank/kick.wav");
    EXPECT_EQ(rig.Loaded(), "Factory|Pads|warm.wav");
    // With the clear flag set the given name is not used at all, and the parameter becomes empty.
    rig.browser->SelectSample("ignored", true, 0);
    EXPECT_EQ(rig.model.parameters[40].data, "");
    // The default sample's label is reported as a name, never as a path.
    EXPECT_EQ(rig.heard.back(), "FileNameChanged No sample");

    // A cue changes only the highlight: no signal.
    rig.heard.clear();
    rig.model.SetData(20, root + "/Factory/Kits/snare.wav");
    EXPECT_EQ(rig.browser->GetCuedSamplePath(), root + "/Factory/Kits/snare.wav");
    // Had the cue counted as a load, heard would now hold a FileNameChanged entry.
    EXPECT_EQ(rig.heard, std::vector<std::string>{});

    // The record holds 255 characters.
    const std::string longest = "/" + std::string(250, 'a') + ".wav";
    rig.browser->SelectSample(longest, false, 0);
    EXPECT_EQ(rig.model.parameters[40].data, longest);
    rig.browser->SelectSample(longest + "x", false, 0);
    EXPECT_EQ(rig.model.parameters[40].data, longest);
    EXPECT_EQ(rig.Popup().GetMessageComponent()->GetText(),
              "Failed to load sample: Sample path is too long.");
    // A failure reported from outside through the slot shows the general text without a reason.
    testing::CallSlot(*rig.browser, "LoadingFailed");
    EXPECT_EQ(rig.Popup().GetMessageComponent()->GetText(), "Failed to load sample.");
}

TEST(NewSampleBrowserTest, SteppingCuesAndLoadsAcrossBanksAndRootTextsStoreFullPaths)
{
    NewBrowserRig rig;
    const std::string root = rig.samples.string();
    // The empty bank has to exist before the browser reads the folders; it comes first in the list
    // and later shows that stepping skips it.
    fs::create_directories(rig.samples / "Factory/Empty");
    // Setting the path before the build makes the browser start on that sample's bank, so Pads is
    // already selected when it opens.
    rig.model.parameters[12].data = root + "/Factory/Pads/warm.wav";
    ASSERT_EQ(rig.Build(NewBrowserRig::Browser(NewBrowserRig::AllParams())), "");
    NewSampleList& list = *rig.browser->GetSampleList();
    rig.browser->OpenComponent();
    // Factory banks and the user's bank share one list: the factory ones in name order, then
    // MyBank.
    EXPECT_EQ(rig.Rows(*rig.browser->GetCurrentBankList()), "Empty Kits Pads* MyBank ");
    EXPECT_EQ(rig.Rows(list), "warm.wav* ");

    // Next from the last sample of a bank: the first of the next non-empty
    // bank, wrapping past the empty one.
    testing::CallSlot(*rig.browser, "LoadNext");
    EXPECT_EQ(rig.model.parameters[12].data, root + "/User/MyBank/kick.wav");
    testing::CallSlot(*rig.browser, "LoadNext");
    // Stepping on from the last user bank wraps to the start, passes Empty and arrives in Kits.
    // The first row there is the entry for no sample, so the loaded name is its label.
    EXPECT_EQ(rig.Loaded(), "Factory|Kits|No sample");
    EXPECT_EQ(rig.Rows(list), "No sample* kick.wav snare.wav ");
    // Return on the entry for no sample keeps the path empty: its label is
    // no path.
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(rig.model.parameters[12].data, "");
    // The arrow keys cue (the entry for no sample cues nothing); Return
    // loads the cued sample.
    EXPECT_TRUE(rig.browser->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(rig.model.parameters[20].data, "");
    EXPECT_TRUE(rig.browser->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(rig.model.parameters[20].data, root + "/Factory/Kits/kick.wav");
    EXPECT_TRUE(rig.browser->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(rig.model.parameters[12].data, root + "/Factory/Kits/kick.wav");
    // A key the browser has no use for returns false, so that others may still handle it.
    EXPECT_FALSE(rig.browser->keyPressed(juce::KeyPress('x')));

    // Exactly a bank and a file are expected. One part, three parts, or ".." in either place is
    // refused, which keeps the result below the factory folder, and the parameter stays as it was.
    for (const std::string text : {"Pads", "a/b/c", "../warm.wav", "Pads/.."})
        testing::CallSlot(*rig.browser, "LoadInSampleRoot", text);
    EXPECT_EQ(rig.model.parameters[12].data, root + "/Factory/Kits/kick.wav");
    // Two plain parts are joined to the factory root, and the full path, not the short text, is
    // stored.
    testing::CallSlot(*rig.browser, "LoadInSampleRoot", std::string("Pads/warm.wav"));
    EXPECT_EQ(rig.model.parameters[12].data, root + "/Factory/Pads/warm.wav");
    // Separators at either end change nothing.
    testing::CallSlot(*rig.browser, "LoadInSampleRoot", std::string("/Kits/snare.wav/"));
    EXPECT_EQ(rig.model.parameters[12].data, root + "/Factory/Kits/snare.wav");
    // Clearing the selection leaves the parameter alone.
    testing::CallSlot(*rig.browser, "ClearSelection");
    EXPECT_EQ(rig.model.parameters[12].data, root + "/Factory/Kits/snare.wav");
    EXPECT_EQ(rig.Rows(list), "No sample kick.wav snare.wav ");
    // The label of the default sample in place of a file name means no sample, so the parameter is
    // emptied and no path ending in "No sample" is written.
    testing::CallSlot(*rig.browser, "LoadInSampleRoot", std::string("Kits/No sample"));
    EXPECT_EQ(rig.model.parameters[12].data, "");

    testing::CallSlot(*rig.browser, "CloseBrowser");
    EXPECT_FALSE(rig.browser->isVisible());
    // Escape hides and is not handled.
    rig.browser->OpenComponent();
    EXPECT_TRUE(rig.browser->isVisible());
    EXPECT_FALSE(rig.browser->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(rig.browser->isVisible());

    // An added folder on screen that its list file could not keep: no bank
    // to move to, so the step wraps within the folder's samples.
    const fs::path added = fs::path(rig.folder.Path()) / "Mine";
    fs::create_directories(added);
    for (const char* file : {"a.wav", "b.wav"})
        testing::WriteSampleWav(added / file);
    // A directory with the name of the list file makes writing that file fail, so the added folder
    // can be on screen without getting a row in the bank list.
    fs::create_directories(rig.samples / "folder_explorer_path.xml");
    // The value 0 takes the factory bank list off the screen. AddFolder then shows the folder
    // where it lies; with that list on screen it would copy the folder into a new user bank, as
    // the import test does.
    testing::CallSlot(*rig.browser, "ViewFactoryBankList", 0);
    testing::CallSlot(*rig.browser, "AddFolder", added.string());
    EXPECT_EQ(rig.Rows(*rig.browser->GetCurrentBankList()), "");
    rig.browser->SelectSample((added / "a.wav").string(), /*clear=*/false, 0);
    EXPECT_EQ(rig.Rows(list), "a.wav* b.wav ");
    // a.wav is the first of two, so the step back wraps to b.wav, and the step forward from there
    // wraps to a.wav again.
    testing::CallSlot(*rig.browser, "LoadPrevious");
    EXPECT_EQ(rig.model.parameters[12].data, (added / "b.wav").string());
    testing::CallSlot(*rig.browser, "LoadNext");
    EXPECT_EQ(rig.model.parameters[12].data, (added / "a.wav").string());

    // The keys moved to an empty folder's list select nothing there, so
    // Return in it keeps the loaded sample.
    const fs::path empty = fs::path(rig.folder.Path()) / "Nothing";
    fs::create_directories(empty);
    testing::CallSlot(*rig.browser, "AddFolder", empty.string());
    EXPECT_EQ(rig.Rows(list), "");
    // Right moves the keys from the banks to the sample list. With no row there to choose, the
    // Return that follows has nothing to load.
    EXPECT_TRUE(rig.browser->GetCurrentBankList()->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_TRUE(rig.browser->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(rig.model.parameters[12].data, (added / "a.wav").string());
    // Nor when the first sample there could not be loaded (its path is too
    // long for the record).
    const fs::path deep = fs::path(rig.folder.Path()) / "Deep";
    fs::create_directories(deep);
    // The name alone has 254 characters, so together with its folder the path passes the 255 the
    // record can hold, while the file itself can still be created.
    testing::WriteSampleWav(deep / (std::string(250, 'd') + ".wav"));
    testing::CallSlot(*rig.browser, "AddFolder", deep.string());
    // Moving right tries the first sample of the folder, which is refused with the popup. The
    // refused row must not remain as the choice, or the Return below would act on it.
    EXPECT_TRUE(rig.browser->GetCurrentBankList()->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(rig.Popup().GetMessageComponent()->GetText(),
              "Failed to load sample: Sample path is too long.");
    EXPECT_TRUE(rig.browser->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(rig.model.parameters[12].data, (added / "a.wav").string());
}

TEST(NewSampleBrowserTest, DeletionKeepsToTheUsersBanksFilesAndFolderEntries)
{
    NewBrowserRig rig;
    const std::string root = rig.samples.string();
    // A second user bank holds the loaded sample, so deleting it later also tests what happens to
    // the browser when the bank in use goes.
    fs::create_directories(rig.samples / "User/Loops");
    testing::WriteSampleWav(rig.samples / "User/Loops/a.wav");
    rig.model.parameters[12].data = root + "/User/Loops/a.wav";
    ASSERT_EQ(rig.Build(NewBrowserRig::Browser(NewBrowserRig::AllParams())), "");
    // None of these names is a bank: the empty name and "." mean the user folder itself, and ".."
    // leads out of it. Each has to be turned down before any path is removed.
    for (const char* bank : {"", ".", "..", "../Factory", "/"})
        rig.browser->DeleteBank(bank);
    // A factory file, a whole user bank passed as if it were a file, and an empty path are all
    // left alone, and no signal is sent for them.
    for (const std::string& path : {root + "/Factory/Kits/kick.wav", root + "/User/MyBank", std::string()})
        rig.browser->DeleteSampleFile(path);
    EXPECT_TRUE(fs::exists(rig.samples / "Factory/Kits/kick.wav"));
    EXPECT_TRUE(fs::exists(rig.samples / "User/MyBank/kick.wav"));
    EXPECT_EQ(rig.heard, std::vector<std::string>{});

    rig.heard.clear();
    rig.browser->DeleteSampleFile(root + "/User/MyBank/kick.wav");
    EXPECT_FALSE(fs::exists(rig.samples / "User/MyBank/kick.wav"));
    // A folder of a user bank (a folder row's removal) goes with its files.
    fs::create_directories(rig.samples / "User/MyBank/Kicks/Deep");
    testing::WriteSampleWav(rig.samples / "User/MyBank/Kicks/Deep/k.wav");
    rig.browser->DeleteSampleFile(root + "/User/MyBank/Kicks");
    EXPECT_FALSE(fs::exists(rig.samples / "User/MyBank/Kicks"));
    EXPECT_TRUE(fs::is_directory(rig.samples / "User/MyBank"));
    // The loaded sample went with its bank, so the browser falls back to the default factory bank
    // with no file name: "Factory|Kits|".
    rig.browser->DeleteBank("Loops");
    EXPECT_FALSE(fs::exists(rig.samples / "User/Loops"));
    EXPECT_EQ(rig.Loaded(), "Factory|Kits|");
    // A removed user bank is reported with a trailing slash, unlike the removed files and the
    // folder inside a bank.
    EXPECT_EQ(rig.heard, (std::vector<std::string>{"RemovedSample " + root + "/User/MyBank/kick.wav",
                                                   "RemovedSample " + root + "/User/MyBank/Kicks",
                                                   "RemovedFolder " + root + "/User/Loops/"}));
    // The bank list is filled again from the message loop and not within the deletion, so messages
    // have to be pumped until the rows are right or the wait gives up.
    EXPECT_TRUE(Brenvik::testing::PumpMessagesUntil(
        [&] { return rig.Rows(*rig.browser->GetCurrentBankList()) == "Kits* Pads MyBank "; }));

    // An added folder's entry goes; the folder stays on disk.
    const fs::path added = fs::path(rig.folder.Path()) / "Mine";
    fs::create_directories(added);
    testing::WriteSampleWav(added / "m.wav");
    testing::CallSlot(*rig.browser, "ViewFactoryBankList", 0);
    // Adding the same folder twice and then one that does not exist must leave a single entry in
    // the list file. The check is that the first and the last place where "folderpath" is found
    // are the same.
    testing::CallSlot(*rig.browser, "AddFolder", added.string());
    testing::CallSlot(*rig.browser, "AddFolder", added.string());
    testing::CallSlot(*rig.browser, "AddFolder", added.string() + "/missing");
    const std::string listFile = (rig.samples / "folder_explorer_path.xml").string();
    const std::string text = ReadText(listFile);
    EXPECT_NE(text.find("path=\"" + added.string() + "\""), std::string::npos) << text;
    EXPECT_EQ(text.find("folderpath"), text.rfind("folderpath")) << text;
    EXPECT_EQ(rig.Rows(*rig.browser->GetCurrentBankList()), "Mine* ");
    // Only the list on screen shows, its scrolling container with it.
    EXPECT_TRUE(rig.browser->GetCurrentBankList()->getParentComponent()->isVisible());
    EXPECT_FALSE(rig.browser->GetChild("Browser_FactoryBankList", true)->getParentComponent()->isVisible());
    // No star: showing the folder lists its samples without choosing one.
    EXPECT_EQ(rig.Rows(*rig.browser->GetSampleList()), "m.wav ");
    // A file of the added folder on screen may go, one elsewhere not.
    rig.browser->DeleteSampleFile(root + "/Factory/Pads/warm.wav");
    EXPECT_TRUE(fs::exists(rig.samples / "Factory/Pads/warm.wav"));
    rig.heard.clear();
    // In this view the folder is named by its full path. Its entry leaves the list file and the
    // signal carries the path without a trailing slash, while the files in it remain.
    rig.browser->DeleteBank(added.string());
    EXPECT_TRUE(fs::exists(added / "m.wav"));
    EXPECT_EQ(ReadText(listFile).find("folderpath"), std::string::npos);
    EXPECT_EQ(rig.heard, std::vector<std::string>{"RemovedFolder " + added.string()});

    // The sound-design mode edits the factory content: a factory file goes
    // too, a factory bank's folder still not.
    rig.browser->SetSoundDesignMode(true);
    // The folder is tried before its file, so its refusal is tested while there is still something
    // in it to lose.
    rig.browser->DeleteSampleFile(root + "/Factory/Pads");
    rig.browser->DeleteSampleFile(root + "/Factory/Pads/warm.wav");
    EXPECT_TRUE(fs::exists(rig.samples / "Factory/Pads"));
    EXPECT_FALSE(fs::exists(rig.samples / "Factory/Pads/warm.wav"));
}

TEST(NewSampleBrowserTest, ImportMakesUniqueUserBanksAndLoadsOnlyTheLastEntry)
{
    NewBrowserRig rig;
    const std::string root = rig.samples.string();
    const fs::path source = fs::path(rig.folder.Path()) / "Import";
    fs::create_directories(source / "Drums/sub");
    // The set covers a file name in capitals, a file in a subfolder and, for the single imports, a
    // name that MyBank already has.
    for (const char* file : {"Drums/a.wav", "Drums/B.WAV", "Drums/sub/c.wav", "kick.wav", "x.wav", "y.wav"})
        testing::WriteSampleWav(source / file);
    std::ofstream(source / "notes.txt") << "not a sample";
    ASSERT_EQ(rig.Build(NewBrowserRig::Browser(NewBrowserRig::AllParams())), "");

    // The second path differs only by its trailing slash, which must not give an empty bank name.
    // As Drums is taken by then, the copy becomes Drums(1).
    for (const std::string& path : {(source / "Drums").string(), (source / "Drums").string() + "/"})
        testing::CallSlot(*rig.browser, "AddFolder", path);
    EXPECT_TRUE(fs::exists(rig.samples / "User/Drums/a.wav"));
    // The extension is recognised in capitals too, whereas a file from the subfolder does not turn
    // up in the bank itself.
    EXPECT_TRUE(fs::exists(rig.samples / "User/Drums(1)/B.WAV"));
    EXPECT_FALSE(fs::exists(rig.samples / "User/Drums(1)/c.wav"));
    EXPECT_EQ(rig.browser->GetShownBank(), "Drums(1)");

    // From a factory bank a file goes into the default user bank.
    rig.browser->OnBankSelected("Kits", true);
    testing::CallSlot(*rig.browser, "AddSample", (source / "kick.wav").string());
    // MyBank already has a kick.wav, so the copy gets "(1)" before its extension; the existing
    // file is kept and the copy is loaded.
    EXPECT_EQ(rig.model.parameters[12].data, root + "/User/MyBank/kick(1).wav");
    // A file that is no sample is skipped, without being copied.
    testing::CallSlot(*rig.browser, "AddSamples", (source / "notes.txt").string());
    EXPECT_FALSE(fs::exists(rig.samples / "User/MyBank/notes.txt"));

    const std::string x = (source / "x.wav").string();
    const std::string y = (source / "y.wav").string();
    // Entries are split at semicolons and only the last is loaded. The one at the end leaves an
    // empty last entry, so x and y are copied but the parameter stays on kick(1).wav.
    testing::CallSlot(*rig.browser, "AddMultipleSamples", x + ";" + y + ";");
    EXPECT_EQ(rig.model.parameters[12].data, root + "/User/MyBank/kick(1).wav");
    testing::CallSlot(*rig.browser, "AddMultipleSamples", x + ";" + y);
    // The first round already left x.wav and y.wav in the bank, so this round makes x(1).wav and
    // y(1).wav, and the last of them is loaded.
    EXPECT_EQ(rig.model.parameters[12].data, root + "/User/MyBank/y(1).wav");
    EXPECT_TRUE(fs::exists(rig.samples / "User/MyBank/x(1).wav"));

    rig.browser->OpenComponent();
    // The image has the browser's size from the XML, 400 by 300, and is compared after the
    // graphics context has ended.
    juce::Image image(juce::Image::ARGB, 400, 300, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF1C2026));
        rig.browser->paintEntireComponent(g, false);
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "new-sample-browser"));
}

// Moves the display's pointer: a display suite.
TEST(NewSampleBrowserPointerTest, ClicksChooseBanksCueSamplesAndADoubleClickLoadsAndHides)
{
    NewBrowserRig rig;
    const std::string root = rig.samples.string();
    ASSERT_EQ(rig.Build(NewBrowserRig::Browser(NewBrowserRig::AllParams())), "");
    bool doubleClicked = false;
    testing::ConnectSignal<void()>(*rig.browser, "SampleDoubleClicked", [&] { doubleClicked = true; });
    testing::DesktopMouse mouse{rig.root};
    // The window has to be on screen before the browser opens, so that components can take the
    // keyboard focus and the key events below find a peer.
    mouse.Show();
    rig.browser->OpenComponent();
    // The pointer works in the root's coordinates, so a row's centre is converted from wherever
    // its list and scrolling container have placed it.
    const auto centre = [&](juce::Component& part)
    { return rig.root.getLocalArea(&part, part.getLocalBounds()).getCentre().toFloat(); };

    NewSampleBankList& banks = *rig.browser->GetCurrentBankList();
    ASSERT_EQ(rig.Rows(banks), "Kits* Pads MyBank ");
    // An arrow cues and leaves the keys with the browser; Left from there
    // goes back to the banks.
    ASSERT_NE(rig.root.getPeer(), nullptr);
    // Keys go to the window's peer here, not straight to keyPressed, so the component that has the
    // focus receives them. That also tests where the focus moves.
    rig.root.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_TRUE(rig.browser->hasKeyboardFocus(false));
    rig.root.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::leftKey));
    EXPECT_TRUE(banks.hasKeyboardFocus(false));
    mouse.Click(centre(*banks.GetItems()[1]));
    EXPECT_EQ(rig.browser->GetShownBank(), "Pads");
    NewSampleList& samples = *rig.browser->GetSampleList();
    // Choosing a bank shows its samples but selects none, so no row carries a star.
    ASSERT_EQ(rig.Rows(samples), "warm.wav ");
    mouse.Click(centre(*samples.GetItems()[0]));
    // A single click writes the cue parameter alone; the loaded path stays empty until Return.
    EXPECT_EQ(rig.model.parameters[20].data, root + "/Factory/Pads/warm.wav");
    EXPECT_EQ(rig.model.parameters[12].data, "");
    // Return loads the cued sample.
    rig.root.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(rig.model.parameters[12].data, root + "/Factory/Pads/warm.wav");
    // Emptying the path first means that only a load by the double click can put it back.
    rig.model.SetData(12, "");
    mouse.DoubleClick(centre(*samples.GetItems()[0]));
    EXPECT_EQ(rig.model.parameters[12].data, root + "/Factory/Pads/warm.wav");
    EXPECT_TRUE(doubleClicked);
    EXPECT_FALSE(rig.browser->isVisible());
}

// Takes the display's keyboard focus: a display suite.
TEST(NewSampleBrowserPointerTest, TheBankListGivenTheFocusGivesBackWhetherItWantedIt)
{
    NewBrowserRig rig;
    ASSERT_EQ(rig.Build(NewBrowserRig::Browser(NewBrowserRig::AllParams())), "");
    rig.browser->OpenComponent();
    testing::DesktopMouse mouse{rig.root};
    mouse.Show();
    // Both lists belong to an open browser in a visible window at this point, as a JUCE component
    // takes the keyboard focus only while it is showing.
    testing::ExpectTheFocusWishComesBack(*rig.browser->GetCurrentBankList(), *rig.browser->GetSampleList());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
