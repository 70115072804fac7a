/*
 * Exercises SampleBrowser by building it from XML against a parameter model and a tree of sample
 * files on disk, then checking what it shows, stores, reports and deletes. BrowserRig puts the
 * markup together, builds the view and turns the browser's state into short texts to compare:
 * Loaded for the loaded sample, Rows for a list with its selected row starred, heard for the name
 * signals. A test sets parameters and files, calls Build, then drives the browser through slots,
 * methods, key presses or a simulated pointer. Build must come first, because it sets the browser
 * pointer that the rest uses. After a deletion the lists are rebuilt by message, so tests pump
 * messages before they compare the new rows.
 */
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowser.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserTestSupport.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/fixtures/SampleBrowserRig.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/DesktopMouseTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

// Slot 10 (two slots), paths 11 and 12, additional parameters 13 and 14, and
// a float 15.
struct BrowserRig : testing::SampleBrowserRig
{
    // Null until the first Build and set again by each later one, so a test that builds more than
    // once has to read it anew.
    SampleBrowser* browser = nullptr;

    BrowserRig()
    {
        // The last flag is true for PathA and PathB alone. Level has it false, which is why Level
        // is refused as a sample path. AddA starts at 1 and AddB at 0.3, so that slot A starts
        // switched on and slot B switched off.
        model.parameters = {
            {10, {"Slot", 0.0f, {"A", "B"}, {}, false}}, {11, {"PathA", 0.0f, {}, "", true}},
            {12, {"PathB", 0.0f, {}, "", true}},         {13, {"AddA", 1.0f, {}, {}, false}},
            {14, {"AddB", 0.3f, {}, {}, false}},         {15, {"Level", 0.0f, {}, {}, false}}};
    }

    // The order of the names carries meaning: the slot parameter if there is one, then a path for
    // each slot, then the additional parameters. Names go into the XML unescaped.
    static std::string Params(const std::vector<std::string>& names)
    {
        std::string text;
        for (const std::string& name : names)
            text += "<multiple_params param=\"" + name + "\"/>";
        return text;
    }
    static std::string UserChildren(bool list, bool buttons)
    {
        // Passing one true and one false gives the half-defined set that construction refuses; two
        // false values give a browser for factory samples alone. The std::string around the second
        // part is needed because two string literals can't be joined with +.
        return (list
                    ? R"(<zoomablecomponent title="UserScroll" attached_comp="Browser_UserBankList" zooming="0" x="0" y="0" w="200" h="260">)"
                      R"(<samplebanklist title="Browser_UserBankList" x="0" y="0" w="200" h="260" )"
                      R"(text-color="#FFC8CCD0" border-color="#FF3A4048" border-thickness="1" rounded-corners-size="4" text-color-selected="#FFFFB040" border-color-selected="#FFFFB040" text-justify="l" text-x="8"/></zoomablecomponent>)"
                    : "") +
               std::string(
                   buttons ? R"(<smartcomponent title="Browser_ImportFolder" x="10" y="270" w="30" h="20"/>)"
                             R"(<smartcomponent title="Browser_ImportSample" x="50" y="270" w="30" h="20"/>)"
                           : "");
    }
    static std::string Browser(const std::string& attributes, const std::string& params,
                               const std::string& extraChildren = UserChildren(true, true))
    {
        // The attributes go straight into the opening tag, so they must be written as XML. The
        // factory bank list fills the left 200 units and the sample list the right 200 of the 400
        // wide panel, with the buttons below both at y 270. The child titles start with the
        // browser's own title, Browser.
        return R"(<samplebrowser title="Browser" x="10" y="10" w="400" h="300" )" + attributes + ">" +
               params +
               R"(<zoomablecomponent title="BankScroll" attached_comp="Browser_FactoryBankList" zooming="0" x="0" y="0" w="200" h="260">)"
               R"(<samplebanklist title="Browser_FactoryBankList" x="0" y="0" w="200" h="260" )"
               R"(text-color="#FFC8CCD0" border-color="#FF3A4048" border-thickness="1" rounded-corners-size="4" text-color-selected="#FFFFB040" border-color-selected="#FFFFB040" text-justify="l" text-x="8"/></zoomablecomponent>)"
               R"(<zoomablecomponent title="SampleScroll" attached_comp="Browser_SampleList" zooming="0" x="200" y="0" w="200" h="260">)"
               R"(<samplelist title="Browser_SampleList" x="0" y="0" w="200" h="260" text-color="#FFC8CCD0" )"
               R"(text-color-selected="#FFFFB040" border-thickness="1" text-justify="l" text-x="10"/></zoomablecomponent>)"
               R"(<smartcomponent title="Browser_Close" x="360" y="270" w="30" h="20"/>)" +
               extraChildren + "</samplebrowser>";
    }
    static std::string Defaults(const std::string& more = "")
    {
        // The literal ends in a space so that further attributes can follow directly. A test that
        // needs a missing or empty default-sample writes its attributes out instead, since a
        // second default-sample here would repeat the attribute.
        return R"(default-bank="Kits" default-sample="No sample" default-user-bank="MyBank" )" + more;
    }

    // The build's error text; empty when it built.
    std::string Build(const std::string& browserXml, bool withPopup = true, bool withManager = true)
    {
        // Leaving out the popup or the samples manager makes the build fail with an error that
        // names the missing popup or the undefined root folder. After a failed build the cast may
        // give null, so look at the returned text before using browser.
        const std::string error = BuildView(browserXml, withPopup, withManager);
        browser = dynamic_cast<SampleBrowser*>(builder->FindComponent("Browser"));
        return error;
    }
    void Listen()
    {
        // Both signals go into one list, so their order is tested too: a change in the current
        // slot gives "kick" and then "kick@0", while a change in another slot gives just the
        // second form. The connections belong to the browser of the last Build, and what that
        // build itself reported is not in the list.
        testing::ConnectSignal<void(const std::string&)>(
            *browser, "FileNameChanged", [this](const std::string& n) { heard.push_back(n); });
        testing::ConnectSignal<void(const std::string&, int)>(
            *browser, "FileNameChangedOnIdx",
            [this](const std::string& n, int i) { heard.push_back(n + "@" + std::to_string(i)); });
    }
    std::string Loaded() const
    {
        // Tells what is loaded, which can differ from the bank on screen. With no sample name the
        // text ends in the bar, as in "Factory|Pads|".
        return browser->GetLoadedCategory() + "|" + browser->GetLoadedBank() + "|" +
               browser->GetLoadedSample();
    }
    std::string Rows(SampleBrowserList& list) const
    {
        // The star goes to rows whose text equals the list's selected name, and a space follows
        // each row. An empty list gives an empty text, and a list with nothing selected has no
        // star.
        std::string text;
        for (const auto& item : list.GetItems())
            text += item->GetText() + (list.GetSelectedName() == item->GetText() ? "* " : " ");
        return text;
    }
    // The cast to a reference throws if the component found is of another type, so a wrong popup
    // ends the test instead of passing unnoticed.
    MessagePopup& Popup() { return dynamic_cast<MessagePopup&>(*builder->FindComponent("MessagePopup")); }
};

// Each refused view gets a rig of its own, so that an error can't come from what an earlier case
// left behind. The views that build come last, and show how the same number of parameter ids can
// mean one slot or two.
TEST(SampleBrowserTest, ConstructionRefusesViewsThatDoNotFitTheParameters)
{
    struct Case
    {
        std::string xml;
        bool popup;
        bool manager;
        std::string error;
        // Replaces the items of parameter 10 before the build. The default fits two paths; the
        // first case alone uses three values.
        std::vector<std::string> slotValues = {"A", "B"};
    };
    // A child renamed away is missing.
    const auto without = [](std::string xml, const std::string& child)
    {
        // Renames both places a child's name occurs, its title and the attached_comp of its scroll
        // area. The search goes on from the replaced spot and ends because "Other" contains none
        // of the names passed in; a replacement that held the name would loop forever.
        for (size_t at = xml.find(child); at != std::string::npos; at = xml.find(child, at))
            xml.replace(at, child.size(), "Other");
        return xml;
    };
    // A complete view with a single path, which builds as it stands (checked after the loop), so a
    // case made from it fails for the one thing it takes away.
    const std::string one = BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}));
    // The location log readers match, whatever the build machine's paths.
    const std::string at = "(jucebrenviklib/src/SampleBrowser/SampleBrowser:";
    // In the second case the count fits, two slot values against PathA and Level, so that check
    // passes and the refusal comes from Level not being a data parameter.
    const std::vector<Case> cases{
        // Three slot values against four sample-path parameters.
        {BrowserRig::Browser(BrowserRig::Defaults(),
                             BrowserRig::Params({"Slot", "PathA", "PathB", "PathA", "PathB"})),
         true,
         true,
         "SampleBrowser : Invalid correspondance between current slot discrete values and nb of samples." +
             at + "63)",
         {"A", "B", "C"}},
        {BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"Slot", "PathA", "Level"})), true,
         true, "SampleBrowser : Sample path param must be a data." + at + "68)"},
        {one, true, false, "SampleBrowser : sample root folder not defined." + at + "73)"},
        {without(one, "Browser_FactoryBankList"), true, true,
         "SampleBrowser : couldn't find sample factory bank list component." + at + "170)"},
        {without(one, "Browser_SampleList"), true, true,
         "SampleBrowser : couldn't find sample list component." + at + "193)"},
        {without(one, "Browser_Close"), true, true,
         "SampleBrowser : couldn't find close button." + at + "203)"},
        {BrowserRig::Browser(R"(default-bank="Kits" default-user-bank="MyBank")",
                             BrowserRig::Params({"PathA"})),
         true, true, "Attribute (default-sample) required not defined"},
        {BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}),
                             BrowserRig::UserChildren(true, false)),
         true, true,
         "SampleBrowser : To support user sample, define all children Browser_UserBankList, "
         "Browser_ImportFolder, "
         "Browser_ImportSample. Define none of them to support only Factory samples" +
             at + "226)"},
        {BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}),
                             BrowserRig::UserChildren(false, true)),
         true, true, "SampleBrowser : To support user sample"},
        {BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"})), false, true,
         "Mandatory component MessagePopup not found"},
    };
    for (const Case& c : cases)
    {
        BrowserRig rig;
        // Has to be set before Build, because the number of slot values is compared with the
        // number of paths during construction.
        rig.model.parameters[10].items = c.slotValues;
        const std::string error = rig.Build(c.xml, c.popup, c.manager);
        // Searches within the error instead of comparing all of it, so a case may give just the
        // beginning of a message, as the one with buttons but no user list does.
        EXPECT_NE(error.find(c.error), std::string::npos) << error << "\nwanted: " << c.error;
    }

    // One slot whatever "additional-parameters" says; three ids with it are
    // one slot too, path at 0 and additional parameter at 1.
    BrowserRig rig;
    EXPECT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}))), "");
    EXPECT_TRUE(rig.browser->IsSingleSample());
    EXPECT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(R"(additional-parameters="1")"),
                                            BrowserRig::Params({"PathA", "AddA", "Level"}))),
              "");
    EXPECT_EQ(rig.browser->GetSampleCount(), 1);
    // Without the attribute three ids are read as the slot parameter and two paths, which makes
    // two slots and fits Slot's two values, A and B.
    EXPECT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(),
                                            BrowserRig::Params({"Slot", "PathA", "PathB"}))),
              "");
    EXPECT_EQ(rig.browser->GetSampleCount(), 2);
    EXPECT_FALSE(rig.browser->IsSingleSample());
}

TEST(SampleBrowserTest, StoredPathsShowTheirBankAndReportTheirName)
{
    // The expected texts count on the rig's files: kick and snare in Factory/Kits, warm in
    // Factory/Pads, and a kick in both User/MyBank and Other/MyBank.
    BrowserRig rig;
    const std::string root = rig.samples.string();
    struct Case
    {
        std::string stored;
        std::string loaded;
        std::string samples;
        std::string reported;
        // The sample list is as high as its rows of 30 need, one row more.
        int height;
    };
    // Category and bank are taken from the path when it lies under the root in Factory or User.
    // Otherwise the default bank stands in, while the sample name still comes from the file name,
    // as "/elsewhere/snare.wav" shows.
    const std::vector<Case> cases{
        // Only the factory default bank leads with the entry for no sample.
        {root + "/User/MyBank/kick.wav", "User|MyBank|kick", "kick* ", "kick", 60},
        // A category that is neither factory nor user: the default bank.
        {root + "/Other/MyBank/kick.wav", "Factory|Kits|kick", "No sample kick* snare ", "kick", 120},
        {root + "/Factory/Pads/warm.wav", "Factory|Pads|warm", "warm* ", "warm", 60},
        {"/elsewhere/snare.wav", "Factory|Kits|snare", "No sample kick snare* ", "snare", 120},
        {"", "Factory|Kits|No sample", "No sample* kick snare ", "No sample", 120},
    };
    // The cases run in order on one browser. The last one, the empty path, leaves Kits loaded and
    // the factory list on screen, which the checks after the loop rely on.
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}))), "");
    rig.Listen();
    for (const Case& c : cases)
    {
        // Cleared for each case, so the comparison also proves that one path change reports its
        // name exactly once per signal.
        rig.heard.clear();
        rig.model.SetData(11, c.stored);
        EXPECT_EQ(rig.Loaded(), c.loaded) << c.stored;
        EXPECT_EQ(rig.Rows(*rig.browser->GetSampleList()), c.samples) << c.stored;
        EXPECT_EQ(rig.heard, (std::vector<std::string>{c.reported, c.reported + "@0"})) << c.stored;
        // One row gives (1 + 1) * 30 = 60, and three rows, "No sample" included, give (3 + 1) * 30
        // = 120.
        EXPECT_EQ(rig.browser->GetSampleList()->getHeight(), c.height) << c.stored;
    }
    EXPECT_EQ(rig.Rows(*rig.browser->GetCurrentBankList()), "Kits* Pads ");
    // Two banks of 34 with gaps of 6, one step more.
    EXPECT_EQ(rig.browser->GetCurrentBankList()->getHeight(), 120);
    EXPECT_TRUE(rig.browser->IsFactoryListShown());

    // The root reached through a link (of the root's length) is still the
    // root.
    const fs::path link = fs::path(rig.folder.Path()) / "Linked1";
    fs::create_directory_symlink(rig.samples, link);
    // The stored text doesn't begin with the root's own path. Taken for a path outside the root it
    // would load as "Factory|Kits|warm", in the way "/elsewhere/snare.wav" falls back to Kits.
    rig.model.SetData(11, link.string() + "/Factory/Pads/warm.wav");
    EXPECT_EQ(rig.Loaded(), "Factory|Pads|warm");

    // Without a default sample an empty path keeps the bank shown and
    // reports "Empty".
    BrowserRig bare;
    // Writing the field directly sends no change; the value is picked up when the browser is
    // built. SetData, used further down, both stores a value and lets the browser react to it.
    bare.model.parameters[11].data = bare.samples.string() + "/Factory/Pads/warm.wav";
    ASSERT_EQ(
        bare.Build(BrowserRig::Browser(R"(default-bank="Kits" default-sample="" default-user-bank="MyBank")",
                                       BrowserRig::Params({"PathA"}))),
        "");
    EXPECT_EQ(bare.Loaded(), "Factory|Pads|warm");
    bare.Listen();
    bare.model.SetData(11, "");
    // The bank stays Pads because there is no entry for no sample to go to. With default-sample
    // set, the same empty path went back to Kits and reported "No sample".
    EXPECT_EQ(bare.Loaded(), "Factory|Pads|");
    EXPECT_EQ(bare.heard, (std::vector<std::string>{"Empty", "Empty@0"}));
}

TEST(SampleBrowserTest, SlotsFollowTheirParametersAndTheirAdditionalParameters)
{
    BrowserRig rig;
    const std::string root = rig.samples.string();
    rig.model.parameters[11].data = root + "/Factory/Pads/warm.wav";
    rig.model.parameters[12].data = root + "/User/MyBank/kick.wav";
    // The ids are the slot parameter, two paths and two additional parameters, so slot 0 uses
    // parameters 11 and 13 and slot 1 uses 12 and 14.
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(R"(additional-parameters="1")"),
                                            BrowserRig::Params({"Slot", "PathA", "PathB", "AddA", "AddB"}))),
              "");
    EXPECT_EQ(rig.Loaded(), "Factory|Pads|warm");
    rig.Listen();

    // Another slot's sample: only its name and slot are reported.
    rig.model.SetData(12, root + "/User/MyBank/snare.wav");
    rig.model.SetData(12, "");
    EXPECT_EQ(rig.heard, (std::vector<std::string>{"snare@1", "Empty@1"}));
    EXPECT_EQ(rig.Loaded(), "Factory|Pads|warm");

    // Slot B's additional parameter is 0.3: the factory default bank, nothing
    // reported, its path not read.
    rig.heard.clear();
    // Stored without a notification, so what follows comes from the slot change alone.
    rig.model.parameters[12].data = root + "/User/MyBank/kick.wav";
    rig.model.Set(10, 1.0f);
    EXPECT_EQ(rig.browser->GetCurrentSlot(), 1);
    // The name is still slot A's warm. Had slot B's path been read, it would be kick.
    EXPECT_EQ(rig.Loaded(), "Factory|Kits|warm");
    EXPECT_TRUE(rig.browser->IsFactoryListShown());
    EXPECT_EQ(rig.heard, std::vector<std::string>{});

    // Switched on, the slot shows its own sample.
    rig.model.parameters[14].value = 1.0f;
    // The slot is already 1. Setting it again sends the change once more, and that makes the
    // browser look at the new value of parameter 14.
    rig.model.Set(10, 1.0f);
    EXPECT_EQ(rig.Loaded(), "User|MyBank|kick");
    EXPECT_EQ(rig.heard, (std::vector<std::string>{"kick", "kick@1"}));

    // A slot change keeps the list on screen; a path change shows its bank.
    EXPECT_TRUE(rig.browser->IsFactoryListShown());
    // The same path as the one already stored, so it is the notification of a path change, not a
    // different value, that brings the user list up.
    rig.model.SetData(12, root + "/User/MyBank/kick.wav");
    EXPECT_FALSE(rig.browser->IsFactoryListShown());
    EXPECT_EQ(rig.Rows(*rig.browser->GetCurrentBankList()), "MyBank* ");

    // The trigger slots write the current additional parameter.
    testing::CallSlot(*rig.browser, "AdditionalParamTrigger", 1);
    EXPECT_EQ(rig.model.parameters[14].value, 1.0f);
    rig.model.SetData(12, root + "/Factory/Kits/kick.wav");
    testing::CallSlot(*rig.browser, "AdditionalParamTrigger", 1);
    EXPECT_EQ(rig.model.parameters[14].value, 0.0f);
    rig.model.SetData(12, root + "/Factory/Pads/warm.wav");
    // Follows the same rule without an argument: the value goes from 0 to 1 for Pads, a factory
    // bank that is not the default, and back to 0 for Kits.
    testing::CallSlot(*rig.browser, "FactoryButtonClicked");
    EXPECT_EQ(rig.model.parameters[14].value, 1.0f);
    rig.model.SetData(12, root + "/Factory/Kits/kick.wav");
    testing::CallSlot(*rig.browser, "FactoryButtonClicked");
    EXPECT_EQ(rig.model.parameters[14].value, 0.0f);
}

TEST(SampleBrowserTest, ChosenSamplesAreStoredAndOverlongPathsRefusedWithThePopup)
{
    BrowserRig rig;
    const std::string root = rig.samples.string();
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}))), "");
    rig.browser->OpenComponent();
    SampleList& list = *rig.browser->GetSampleList();
    // Row 0 is the entry for no sample, so kick is row 1 and snare row 2. The click is handed to
    // the list's callback with a made-up event, so this test needs no pointer.
    SampleBrowserItem& snare = *list.GetItems()[2];
    list.onSmartComponentClicked(&snare, snare.MakeSyntheticMouseEvent());
    EXPECT_EQ(rig.model.parameters[11].data, root + "/Factory/Kits/snare.wav");
    EXPECT_EQ(rig.Rows(list), "No sample kick snare* ");
    // No sample, chosen while another bank's sample is loaded.
    rig.model.SetData(11, root + "/Factory/Pads/warm.wav");
    EXPECT_EQ(rig.Rows(list), "warm* ");
    // Changes the bank on screen but not the loaded sample. Row 0 is fetched after this call
    // because the rows are those of the bank shown.
    rig.browser->OnBankSelected("Kits", true);
    SampleBrowserItem& none = *list.GetItems()[0];
    list.onSmartComponentClicked(&none, none.MakeSyntheticMouseEvent());
    EXPECT_EQ(rig.model.parameters[11].data, "");
    EXPECT_EQ(rig.Rows(list), "No sample* kick snare ");
    // Closed, the panel gives the keys back; a sample loaded then wants them
    // again.
    rig.browser->CloseComponent();
    EXPECT_FALSE(rig.browser->getWantsKeyboardFocus());
    rig.browser->OnSampleSelected(root + "/Factory/Kits/kick.wav", /*isAdditionalElement=*/false);
    EXPECT_TRUE(rig.browser->getWantsKeyboardFocus());

    // The sample record holds 255 characters.
    const std::string longest = "/" + std::string(250, 'a') + ".wav";
    ASSERT_EQ(longest.size(), 255u);
    rig.browser->OnSampleSelected(longest, false);
    EXPECT_EQ(rig.model.parameters[11].data, longest);
    EXPECT_FALSE(rig.Popup().isVisible());
    // At 256 characters the path is refused: the parameter keeps the earlier value and the popup
    // gives the reason.
    rig.browser->OnSampleSelected(longest + "x", false);
    EXPECT_EQ(rig.model.parameters[11].data, longest);
    EXPECT_TRUE(rig.Popup().isVisible());
    EXPECT_EQ(rig.Popup().GetType(), 4);
    EXPECT_EQ(rig.Popup().GetTitleLabelText(), "Loading failed");
    EXPECT_EQ(rig.Popup().GetMessageComponent()->GetText(),
              "Failed to load sample: Sample path is too long.");
    rig.Popup().OnButtonClicked(rig.Popup().GetButtonComponent(0));
    EXPECT_FALSE(rig.Popup().isVisible());

    // The same popup is used, but as the slot is given no reason the message ends after "sample".
    testing::CallSlot(*rig.browser, "LoadingFailed");
    EXPECT_EQ(rig.Popup().GetMessageComponent()->GetText(), "Failed to load sample.");
}

TEST(SampleBrowserTest, TheBrowserShowsTheLoadedBankAndSample)
{
    BrowserRig rig;
    rig.model.parameters[11].data = rig.samples.string() + "/Factory/Kits/snare.wav";
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}))), "");
    rig.browser->OpenComponent();
    EXPECT_EQ(rig.Rows(*rig.browser->GetCurrentBankList()), "Kits* Pads ");
    // As large as the browser in the XML, 400 by 300, and cleared to transparent; the fill below
    // then gives an opaque ground, so the picture doesn't depend on what lies behind the panel.
    juce::Image image(juce::Image::ARGB, 400, 300, true);
    {
        // The Graphics object lives in its own block so that drawing has ended before the image is
        // compared.
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF1C2026));
        rig.browser->paintEntireComponent(g, false);
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "sample-browser"));
}

// The names of the files in folder, sorted.
std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // Uses the error-code forms, so a missing or unreadable folder gives an empty or shorter list
    // instead of an exception. Subfolders are listed like files, which lets the import test read
    // the user banks with it.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    // A directory is iterated in no fixed order. The sort goes by bytes, so "B.WAV" comes before
    // "a.wav".
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SampleBrowserTest, SteppingLoadsSamplesAcrossBanksAndPassesOverEmptyOnes)
{
    BrowserRig rig;
    const std::string root = rig.samples.string();
    rig.model.parameters[11].data = root + "/Factory/Pads/warm.wav";
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}))), "");

    // Down from the last sample of the last bank: the first entry of the
    // first bank (the default bank's "No sample").
    testing::CallSlot(*rig.browser, "LoadNext");
    EXPECT_EQ(rig.Loaded(), "Factory|Kits|No sample");
    EXPECT_EQ(rig.model.parameters[11].data, "");
    // True means the key was used. Down steps to the next sample and up to the previous one, like
    // the slots LoadNext and LoadPrevious; Escape is left to others.
    EXPECT_TRUE(rig.browser->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(rig.model.parameters[11].data, root + "/Factory/Kits/kick.wav");
    // Up from the first entry of the first bank: the last sample of the last.
    testing::CallSlot(*rig.browser, "LoadPrevious");
    testing::CallSlot(*rig.browser, "LoadPrevious");
    EXPECT_EQ(rig.model.parameters[11].data, root + "/Factory/Pads/warm.wav");
    EXPECT_EQ(rig.Rows(*rig.browser->GetCurrentBankList()), "Kits Pads* ");
    // Pads holds one sample, so going up from warm moves to the bank before it and takes its last
    // row, snare.
    EXPECT_TRUE(rig.browser->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(rig.model.parameters[11].data, root + "/Factory/Kits/snare.wav");
    EXPECT_FALSE(rig.browser->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));

    // A step starts from the loaded sample even when another bank shows.
    rig.browser->OnBankSelected("Pads", true);
    testing::CallSlot(*rig.browser, "LoadPrevious");
    EXPECT_EQ(rig.model.parameters[11].data, root + "/Factory/Kits/kick.wav");

    // Two empty banks before the others: forward they are passed over with
    // the wrap; backward the search stops on the first bank, loading nothing.
    fs::create_directories(rig.samples / "Factory/AEmpty");
    fs::create_directories(rig.samples / "Factory/BEmpty");
    rig.model.parameters[11].data = root + "/Factory/Pads/warm.wav";
    ASSERT_EQ(
        rig.Build(BrowserRig::Browser(R"(default-bank="Kits" default-sample="" default-user-bank="MyBank")",
                                      BrowserRig::Params({"PathA"}))),
        "");
    // From warm in the last bank the search wraps to AEmpty, passes BEmpty and loads kick from
    // Kits. The empty default-sample matters here: with "No sample" as the top row of Kits, the
    // step would store an empty path.
    testing::CallSlot(*rig.browser, "LoadNext");
    EXPECT_EQ(rig.model.parameters[11].data, root + "/Factory/Kits/kick.wav");
    // Going back from kick the search meets BEmpty and then AEmpty, and does not wrap to Pads. The
    // loaded sample stays, but the bank on screen has changed to AEmpty.
    testing::CallSlot(*rig.browser, "LoadPrevious");
    EXPECT_EQ(rig.model.parameters[11].data, root + "/Factory/Kits/kick.wav");
    EXPECT_EQ(rig.browser->GetShownBank(), "AEmpty");
    EXPECT_EQ(rig.Rows(*rig.browser->GetSampleList()), "");

    // No bank to move to (no factory banks and no user list): the step wraps
    // within the samples on screen.
    fs::remove_all(rig.samples / "Factory");
    // The category folder itself stays, so this tests a factory folder without banks rather than a
    // missing one.
    fs::create_directories(rig.samples / "Factory");
    // With a second sample in MyBank a wrap can be told from a step that stays where it is: up
    // from kick gives snare, down from snare gives kick.
    testing::WriteSampleWav(rig.samples / "User/MyBank/snare.wav");
    rig.model.parameters[11].data = root + "/User/MyBank/kick.wav";
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}),
                                            BrowserRig::UserChildren(false, false))),
              "");
    EXPECT_EQ(rig.Rows(*rig.browser->GetCurrentBankList()), "");
    testing::CallSlot(*rig.browser, "LoadPrevious");
    EXPECT_EQ(rig.model.parameters[11].data, root + "/User/MyBank/snare.wav");
    testing::CallSlot(*rig.browser, "LoadNext");
    EXPECT_EQ(rig.model.parameters[11].data, root + "/User/MyBank/kick.wav");
}

TEST(SampleBrowserTest, UserBanksAndSamplesAreDeletedOnlyInsideTheUserFolder)
{
    BrowserRig rig;
    const std::string root = rig.samples.string();
    // A user bank with the same name as the factory bank Pads, from which warm is loaded below, so
    // that a deletion that mixed up the two categories would be noticed.
    fs::create_directories(rig.samples / "User/Pads");
    for (const char* file : {"User/Pads/a.wav", "User/MyBank/snare.wav"})
        testing::WriteSampleWav(rig.samples / file);
    rig.model.parameters[11].data = root + "/Factory/Pads/warm.wav";
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}))), "");
    std::vector<std::string> removed;
    for (const char* signal : {"RemovedFolder", "RemovedSample"})
        testing::ConnectSignal<void(const std::string&)>(
            *rig.browser, signal,
            [&removed, signal](const std::string& p) { removed.push_back(std::string(signal) + " " + p); });

    // The factory list on screen: no bank is deleted.
    rig.browser->DeleteBank("Pads");
    EXPECT_TRUE(fs::exists(rig.samples / "User/Pads"));

    testing::CallSlot(*rig.browser, "ViewFactoryBankList", 0);
    // MyBank is selected because the loaded Pads is a factory bank; the user bank of that name
    // gets no star.
    EXPECT_EQ(rig.Rows(*rig.browser->GetCurrentBankList()), "MyBank* Pads ");
    rig.browser->OnBankSelected("Pads", false);
    // Names that would reach the category folder or beyond.
    for (const char* bank : {"", ".", "..", "../Factory", "Pads/..", "/"})
        rig.browser->DeleteBank(bank);
    EXPECT_TRUE(fs::exists(rig.samples / "User/Pads"));
    EXPECT_TRUE(fs::exists(rig.samples / "Factory/Kits/kick.wav"));
    EXPECT_EQ(removed, std::vector<std::string>{});

    // The shown bank, named like the loaded factory bank: the default user
    // bank shows, the loaded fields go back to the default bank, and the
    // list is rebuilt once the message arrives.
    rig.browser->DeleteBank("Pads");
    EXPECT_FALSE(fs::exists(rig.samples / "User/Pads"));
    EXPECT_EQ(rig.browser->GetShownBank(), "MyBank");
    // The name is empty, not "No sample": the deletion clears it without loading the entry for no
    // sample.
    EXPECT_EQ(rig.Loaded(), "Factory|Kits|");
    // The signal gives the full folder with a separator at the end, and comes once, for the one
    // bank that was really deleted.
    EXPECT_EQ(removed, std::vector<std::string>{"RemovedFolder " + root + "/User/Pads/"});
    // The bank list is rebuilt by a message, so its rows are compared only after pumping.
    EXPECT_TRUE(Brenvik::testing::PumpMessagesUntil(
        [&] { return rig.Rows(*rig.browser->GetCurrentBankList()) == "MyBank* "; }));
    EXPECT_EQ(rig.Rows(*rig.browser->GetSampleList()), "kick snare ");

    // Samples: only a file of a user bank, after the user's answer.
    removed.clear();
    // A folder named like a sample, to show that the ending alone is not enough for a deletion.
    fs::create_directories(rig.samples / "User/MyBank/folder.wav");
    for (const std::string& path : {root + "/Factory/Kits/kick.wav", root + "/User/MyBank/folder.wav",
                                    root + "/User/MyBank/missing.wav", std::string()})
        rig.browser->DeleteSample(path);
    EXPECT_TRUE(fs::exists(rig.samples / "Factory/Kits/kick.wav"));
    EXPECT_TRUE(fs::exists(rig.samples / "User/MyBank/folder.wav"));
    SampleList& list = *rig.browser->GetSampleList();
    // Just kick and snare: the folder "folder.wav" gets no row, so index 1 below is snare.
    ASSERT_EQ(list.GetItems().size(), 2u);
    // This only asks the question. The file must still be there until button 0 of the popup is
    // pressed.
    list.onItemRemoved(list.GetItems()[1].get());
    EXPECT_TRUE(fs::exists(rig.samples / "User/MyBank/snare.wav"));
    EXPECT_NE(rig.Popup().GetMessageComponent()->GetText().find("snare"), std::string::npos);
    rig.Popup().OnButtonClicked(rig.Popup().GetButtonComponent(0));
    EXPECT_FALSE(fs::exists(rig.samples / "User/MyBank/snare.wav"));
    EXPECT_EQ(removed, std::vector<std::string>{"RemovedSample " + root + "/User/MyBank/snare.wav"});
    EXPECT_TRUE(Brenvik::testing::PumpMessagesUntil([&] { return rig.Rows(list) == "kick "; }));
}

// The sound-design mode edits the factory content: its samples' remove
// buttons remove them after the answer; a row that removes nothing (the
// entry for no sample, a factory bank) shows no button.
TEST(SampleBrowserTest, TheSoundDesignModeRemovesFactorySamplesAfterTheAnswer)
{
    // Both the folder and the variable must be in place before the browser is built. Locals are
    // destroyed in reverse order, so the rig declared after them goes first, while both still
    // exist.
    Brenvik::testing::TempFolder machineData;
    machineData.Write("Brenvik/sounddesignmode.txt", "1");
    Brenvik::testing::ScopedEnvironment dataFolders{"XDG_DATA_DIRS", machineData.Path().c_str()};
    BrowserRig rig;
    const std::string root = rig.samples.string();
    rig.model.parameters[11].data = root + "/Factory/Kits/kick.wav";
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}))), "");
    SampleList& list = *rig.browser->GetSampleList();
    ASSERT_EQ(rig.Rows(list), "No sample kick* snare ");
    // Passes the row an enter event and tells whether its remove button is now visible. A row may
    // have no button at all, hence the null check.
    const auto hover = [](SampleBrowserItem& row)
    {
        row.OnMouseEnterGroup(row.MakeSyntheticMouseEvent());
        return row.GetRemoveButton() != nullptr && row.GetRemoveButton()->isVisible();
    };
    EXPECT_FALSE(hover(*list.GetItems()[0]));
    EXPECT_FALSE(hover(*rig.browser->GetCurrentBankList()->GetItems()[0]));

    SampleBrowserItem& snare = *list.GetItems()[2];
    ASSERT_TRUE(hover(snare));
    // The click names the remove button as its source, which makes the row ask for removal instead
    // of choosing the sample.
    snare.onSmartComponentClicked(snare.GetRemoveButton(), snare.MakeSyntheticMouseEvent());
    ASSERT_TRUE(rig.Popup().isVisible());
    EXPECT_TRUE(fs::exists(rig.samples / "Factory/Kits/snare.wav"));
    rig.Popup().OnButtonClicked(rig.Popup().GetButtonComponent(0));
    EXPECT_FALSE(fs::exists(rig.samples / "Factory/Kits/snare.wav"));
    EXPECT_TRUE(Brenvik::testing::PumpMessagesUntil([&] { return rig.Rows(list) == "No sample kick* "; }));
    // Nothing outside the banks, even so.
    rig.browser->DeleteSample(root + "/Other/MyBank/kick.wav");
    EXPECT_TRUE(fs::exists(rig.samples / "Other/MyBank/kick.wav"));
}

TEST(SampleBrowserTest, BankListsSwitchAndSampleRootTextsLoadFullPaths)
{
    BrowserRig rig;
    const std::string root = rig.samples.string();
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}))), "");
    // The switch signal connected back to the slot changes nothing.
    std::vector<int> switched;
    // The handler calls the slot again while the switch to the user list is still under way. If
    // that inner call were obeyed, switched would also hold a 1 and the factory list would come
    // back.
    testing::ConnectSignal<void(int)>(*rig.browser, "SwitchedToFactoryBankList",
                                      [&](int factory)
                                      {
                                          switched.push_back(factory);
                                          testing::CallSlot(*rig.browser, "ViewFactoryBankList", 1);
                                      });
    rig.model.SetData(11, root + "/User/MyBank/kick.wav");
    EXPECT_EQ(switched, std::vector<int>{0});
    EXPECT_FALSE(rig.browser->IsFactoryListShown());
    EXPECT_EQ(rig.Rows(*rig.browser->GetSampleList()), "kick* ");

    testing::CallSlot(*rig.browser, "ViewFactoryBankList", 1);
    EXPECT_TRUE(rig.browser->IsFactoryListShown());
    EXPECT_EQ(rig.browser->GetShownBank(), "Kits");
    // Kick has no star although a kick is loaded: the loaded one is in User/MyBank, and the same
    // name in Kits doesn't count as selected.
    EXPECT_EQ(rig.Rows(*rig.browser->GetSampleList()), "No sample kick snare ");

    // These texts are no bank and sample pair: a single name, three parts, a step out of a folder
    // at either place, and nothing. The stored path must stay as it was.
    for (const std::string text : {"Pads", "a/b/c", "../warm.wav", "Pads/..", ""})
        testing::CallSlot(*rig.browser, "LoadInSampleRoot", text);
    EXPECT_EQ(rig.model.parameters[11].data, root + "/User/MyBank/kick.wav");
    // The text is a bank and a file name below Factory, so "Pads/warm.wav" becomes the full path
    // under the root.
    testing::CallSlot(*rig.browser, "LoadInSampleRoot", std::string("Pads/warm.wav"));
    EXPECT_EQ(rig.model.parameters[11].data, root + "/Factory/Pads/warm.wav");
    EXPECT_EQ(rig.Loaded(), "Factory|Pads|warm");
    // The entry for no sample is accepted by its text, and stores an empty path rather than one
    // ending in "No sample".
    testing::CallSlot(*rig.browser, "LoadInSampleRoot", std::string("Kits/No sample"));
    EXPECT_EQ(rig.model.parameters[11].data, "");

    // Showing gives the bank list the focus; hiding lets the panel go.
    rig.browser->OpenComponent();
    EXPECT_TRUE(rig.browser->isVisible());
    EXPECT_TRUE(rig.browser->GetCurrentBankList()->getWantsKeyboardFocus());
    // Confirming a sample is what closes the panel, here with an empty name.
    rig.browser->OnSampleConfirmed("");
    EXPECT_FALSE(rig.browser->isVisible());
    EXPECT_FALSE(rig.browser->getWantsKeyboardFocus());
}

TEST(SampleBrowserTest, ImportCopiesAcceptedFilesUnderUniqueNamesAndLoadsTheLast)
{
    BrowserRig rig;
    const std::string root = rig.samples.string();
    const fs::path source = fs::path(rig.folder.Path()) / "Import";
    const fs::path drums = source / "Drums";
    fs::create_directories(drums / "sub");
    // "B.WAV" tests that the ending is matched whatever its case, and "sub/c.wav" that a folder
    // import doesn't go into subfolders.
    for (const char* file : {"Drums/a.wav", "Drums/B.WAV", "Drums/sub/c.wav", "kick.wav", "x.wav", "y.wav"})
        testing::WriteSampleWav(source / file);
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the import reads the folder.
    std::ofstream(drums / "notes.txt") << "not a sample";
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}))), "");

    // A folder becomes a new user bank each time, never replacing one; a
    // trailing separator still names the folder.
    for (const std::string& path : {drums.string(), drums.string(), drums.string() + "/"})
        testing::CallSlot(*rig.browser, "AddFolder", path);
    for (const char* bank : {"Drums", "Drums(1)", "Drums(2)"})
    {
        EXPECT_EQ(FilesIn(rig.samples / "User" / bank), (std::vector<std::string>{"B.WAV", "a.wav"})) << bank;
    }
    EXPECT_FALSE(rig.browser->IsFactoryListShown());
    EXPECT_EQ(rig.browser->GetShownBank(), "Drums(2)");
    // No row is starred: importing a folder shows its new bank but loads none of its samples.
    EXPECT_EQ(rig.Rows(*rig.browser->GetSampleList()), "B a ");
    // A file given to the folder slot creates no bank.
    testing::CallSlot(*rig.browser, "AddFolder", (source / "kick.wav").string());
    EXPECT_EQ(FilesIn(rig.samples / "User"),
              (std::vector<std::string>{"Drums", "Drums(1)", "Drums(2)", "MyBank"}));

    // A file goes into the default user bank from a factory bank, next to
    // the same name, and is loaded.
    testing::CallSlot(*rig.browser, "ViewFactoryBankList", 1);
    testing::CallSlot(*rig.browser, "AddSample", (source / "kick.wav").string());
    EXPECT_EQ(rig.model.parameters[11].data, root + "/User/MyBank/kick(1).wav");
    // MyBank is on screen this time. The number is counted from the source's name, so the third
    // kick is "kick(2).wav" and not "kick(1)(1).wav".
    testing::CallSlot(*rig.browser, "AddSample", (source / "kick.wav").string());
    EXPECT_EQ(rig.model.parameters[11].data, root + "/User/MyBank/kick(2).wav");
    // Sorted by bytes: "(" comes before ".".
    EXPECT_EQ(rig.Rows(*rig.browser->GetSampleList()), "kick(1) kick(2)* kick ");

    // Several files load none; the last entry of a mixed list is loaded, an
    // entry that is neither a folder nor a sample skipped; after a folder
    // the files go into its new bank, which is on screen.
    const std::string x = (source / "x.wav").string();
    const std::string y = (source / "y.wav").string();
    testing::CallSlot(*rig.browser, "AddSamples", x + ";" + y);
    EXPECT_EQ(rig.model.parameters[11].data, root + "/User/MyBank/kick(2).wav");
    // The same two files again, so MyBank now gets "x(1).wav" and "y(1).wav" beside the "x.wav"
    // and "y.wav" of the call before. The separator at the end adds no further file.
    testing::CallSlot(*rig.browser, "AddMultipleSamples", x + ";" + y + ";");
    EXPECT_EQ(rig.model.parameters[11].data, root + "/User/MyBank/kick(2).wav");
    // Drums, Drums(1) and Drums(2) are taken, so the folder becomes Drums(3). The text file is
    // skipped, and y, as the last entry, is copied there under its own name and loaded.
    testing::CallSlot(*rig.browser, "AddMultipleSamples",
                      drums.string() + ";" + (drums / "notes.txt").string() + ";" + y);
    EXPECT_EQ(rig.model.parameters[11].data, root + "/User/Drums(3)/y.wav");
    EXPECT_EQ(FilesIn(rig.samples / "User/Drums(3)"), (std::vector<std::string>{"B.WAV", "a.wav", "y.wav"}));
    // Every copy went through a temporary name that is gone.
    EXPECT_EQ(FilesIn(rig.samples / "User/MyBank"),
              (std::vector<std::string>{"kick(1).wav", "kick(2).wav", "kick.wav", "x(1).wav", "x.wav",
                                        "y(1).wav", "y.wav"}));

    // The user banks on screen, the new bank's copies with the loaded one.
    rig.browser->OpenComponent();
    // The default user bank leads, although "Drums" sorts before "MyBank"; the others follow by
    // name. The star is on the bank of the loaded y.
    EXPECT_EQ(rig.Rows(*rig.browser->GetCurrentBankList()), "MyBank Drums Drums(1) Drums(2) Drums(3)* ");
    juce::Image image(juce::Image::ARGB, 400, 300, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF1C2026));
        rig.browser->paintEntireComponent(g, false);
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "sample-browser-imported"));
}

// Moves the display's pointer: a display suite.
TEST(SampleBrowserPointerTest, ClickingRowsChoosesBanksAndSamplesAndTheCloseButtonHides)
{
    BrowserRig rig;
    const std::string root = rig.samples.string();
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}))), "");
    rig.browser->OpenComponent();
    testing::DesktopMouse mouse{rig.root};
    // The mouse takes positions relative to the rig's root, so a nested part's bounds are
    // converted to that component before the middle is taken.
    const auto centre = [&](juce::Component& part)
    { return rig.root.getLocalArea(&part, part.getLocalBounds()).getCentre().toFloat(); };

    // Refers to the factory list. After the switch to the user banks further down,
    // GetCurrentBankList gives another list, so this one is read before that.
    SampleBankList& banks = *rig.browser->GetCurrentBankList();
    mouse.Click(centre(*banks.GetItems()[1]));
    EXPECT_EQ(rig.browser->GetShownBank(), "Pads");
    SampleList& samples = *rig.browser->GetSampleList();
    // Clicking a bank shows its samples without loading any, hence no star until the sample itself
    // is clicked.
    EXPECT_EQ(rig.Rows(samples), "warm ");
    mouse.Click(centre(*samples.GetItems()[0]));
    EXPECT_EQ(rig.model.parameters[11].data, root + "/Factory/Pads/warm.wav");
    EXPECT_EQ(rig.Rows(samples), "warm* ");
    EXPECT_EQ(rig.Rows(banks), "Kits Pads* ");

    // A user sample goes once its remove button, shown under the pointer,
    // and the question's "Ok" are clicked.
    testing::CallSlot(*rig.browser, "ViewFactoryBankList", 0);
    ASSERT_EQ(rig.Rows(samples), "kick ");
    SampleBrowserItem& kick = *samples.GetItems()[0];
    // Moves the pointer over the row without a button pressed, since the remove button shows only
    // under the pointer.
    mouse.Send(centre(kick), {});
    // The move arrives through the message loop, so the button has to be waited for before it can
    // be clicked.
    ASSERT_TRUE(Brenvik::testing::PumpMessagesUntil([&] { return kick.GetRemoveButton()->isVisible(); }));
    mouse.Click(centre(*kick.GetRemoveButton()));
    ASSERT_TRUE(rig.Popup().isVisible());
    EXPECT_TRUE(fs::exists(rig.samples / "User/MyBank/kick.wav"));
    mouse.Click(centre(*rig.Popup().GetButtonComponent(0)));
    EXPECT_FALSE(fs::exists(rig.samples / "User/MyBank/kick.wav"));
    EXPECT_TRUE(Brenvik::testing::PumpMessagesUntil([&] { return rig.Rows(samples).empty(); }));

    SmartComponent& close = *rig.browser->GetChild("Browser_Close", true);
    mouse.Click(centre(close));
    EXPECT_FALSE(rig.browser->isVisible());
}

// Takes the display's keyboard focus: a display suite.
TEST(SampleBrowserPointerTest, TheBankListGivenTheFocusGivesBackWhetherItWantedIt)
{
    BrowserRig rig;
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}))), "");
    // Opening comes first, because it hands the focus to the bank list, whose wish for it is what
    // the check follows while the sample list serves as the other component.
    rig.browser->OpenComponent();
    testing::DesktopMouse mouse{rig.root};
    mouse.Show();
    testing::ExpectTheFocusWishComesBack(*rig.browser->GetCurrentBankList(), *rig.browser->GetSampleList());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
