/*
 * Builds real sample browsers from XML, over a parameter model held in memory and a samples folder
 * written to disk, and checks what they load, show, report and store. BrowserRig carries all of
 * it: its constructor writes the files and the parameters, Build creates the view, and Listen then
 * records the emitted names in "heard". Tests set parameters either before Build, to choose the
 * starting state, or afterwards through the model's setters, which makes the browser react. The
 * last suite clicks with the real pointer, while the others call the handlers and slots directly.
 */
#include "jucebrenviklib/src/SampleBrowser/SampleBrowser.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/SampleBrowser/SampleBrowserTestSupport.h"
#include "jucebrenviklib/src/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/widgets/DesktopMouseTestSupport.h"
#include "wrapperlib/src/actions/ISamplesManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

// Supplies the samples root and the accepted extension. SetSamplePath reports success and stores
// nothing, so the paths the tests read back come from the parameter model and not from here.
class RootSamplesManager : public WrapperLib::ISamplesManager
{
public:
    std::vector<int32_t> GetSampleParamIds() const override { return {}; }
    std::vector<std::string> GetAcceptedExtensions() const override { return {".wav"}; }
    unsigned int SetSamplePath(const std::string&, int32_t, int32_t) override { return Success; }
    std::string GetRootFolder() const override { return root; }
    std::string root;
};

// Slot 10 (two slots), paths 11 and 12, additional parameters 13 and 14, and
// a float 15; samples root with Factory/Kits, Factory/Pads, User/MyBank.
struct BrowserRig
{
    // Declared first because members are destroyed in reverse order: JUCE is running before the
    // first component is constructed and shuts down after the last one is gone. For the same
    // reason the builder, declared after the model and the root component it refers to, is
    // destroyed before them.
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    testing::ViewParameterModel model;
    SmartComponent root{"root"};
    std::unique_ptr<testing::ViewActionBuilder> builder;
    RootSamplesManager manager;
    fs::path samples;
    // Does not own the browser; Build looks it up again each time, and it is null when no browser
    // of that title was found.
    SampleBrowser* browser = nullptr;
    std::vector<std::string> heard;

    // Writes the files and fills the parameters but builds no view, so a test can still change
    // stored paths, values or slot names that the browser meets while it is being built.
    BrowserRig()
    {
        root.setBounds(0, 0, 420, 320);
        samples = fs::path(folder.Path()) / "Samples";
        // "Other" lies below the root but is neither of the two categories, and its
        // MyBank/kick.wav has the same bank and file name as the one below User. Only the category
        // can tell these two paths apart.
        for (const char* file : {"Factory/Kits/kick.wav", "Factory/Kits/snare.wav", "Factory/Pads/warm.wav",
                                 "User/MyBank/kick.wav", "Other/MyBank/kick.wav"})
        {
            fs::create_directories((samples / file).parent_path());
            testing::WriteSampleWav(samples / file);
        }
        manager.root = samples.string();
        model.writable = true;
        // The last flag is true for the two paths, which hold text data. The others hold a float,
        // and this is what makes "Level" unfit as a sample path.
        model.parameters = {
            {10, {"Slot", 0.0f, {"A", "B"}, {}, false}}, {11, {"PathA", 0.0f, {}, "", true}},
            {12, {"PathB", 0.0f, {}, "", true}},         {13, {"AddA", 1.0f, {}, {}, false}},
            {14, {"AddB", 0.3f, {}, {}, false}},         {15, {"Level", 0.0f, {}, {}, false}}};
    }

    // The order of the names is the order of the browser's parameter positions: the slot parameter
    // first when there are several samples, then the paths, then the additional parameters.
    static std::string Params(const std::vector<std::string>& names)
    {
        std::string text;
        for (const std::string& name : names)
            text += "<multiple_params param=\"" + name + "\"/>";
        return text;
    }
    // The user bank list and the two import buttons can be left out separately, because the
    // browser takes all three or none of them; passing one true and one false gives the incomplete
    // sets it refuses.
    static std::string UserChildren(bool list, bool buttons)
    {
        // The explicit std::string on the second half is needed: both conditionals yield plain
        // character pointers, and two pointers cannot be added.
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
    // The child titles start with the browser's own title, "Browser", and the browser's error text
    // asks for them under these names, so the title and its prefix must change together.
    static std::string Browser(const std::string& attributes, const std::string& params,
                               const std::string& extraChildren = UserChildren(true, true))
    {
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
    // "No sample" is also the text of the sample list's first row, which is why the expected rows
    // below start with it. The extra text is appended unchanged inside the element's attributes.
    static std::string Defaults(const std::string& more = "")
    {
        return R"(default-bank="Kits" default-sample="No sample" default-user-bank="MyBank" )" + more;
    }

    // The build's error text; empty when it built.
    std::string Build(const std::string& browserXml, bool withPopup = true, bool withManager = true)
    {
        // One rig can be built several times, so the bindings left by the previous view are
        // dropped before the next one is made.
        model.bindings.clear();
        builder = std::make_unique<testing::ViewActionBuilder>(root, model);
        // A null manager leaves the browser without a samples root, which makes the build fail.
        builder->GetShared().mSamplesManager = withManager ? &manager : nullptr;
        builder->BuildUI(folder.Write("main.xml", R"(<rootnode syntax_version="2"><components>)" +
                                                      (withPopup ? testing::SampleBrowserPopupXml() : "") +
                                                      browserXml + "</components></rootnode>"));
        browser = dynamic_cast<SampleBrowser*>(builder->FindComponent("Browser"));
        return builder->GetLastError();
    }
    // Call it after Build, so that names reported while the view loads are not recorded. Both
    // signals write to one vector, which keeps their relative order: a sample loaded in slot 0
    // gives "kick" and then "kick@0".
    void Listen()
    {
        testing::ConnectSignal<void(const std::string&)>(
            *browser, "FileNameChanged", [this](const std::string& n) { heard.push_back(n); });
        testing::ConnectSignal<void(const std::string&, int)>(
            *browser, "FileNameChangedOnIdx",
            [this](const std::string& n, int i) { heard.push_back(n + "@" + std::to_string(i)); });
    }
    // Joins category, bank and sample name, the last without its extension:
    // root/User/MyBank/kick.wav gives "User|MyBank|kick".
    std::string Loaded() const
    {
        return browser->GetLoadedCategory() + "|" + browser->GetLoadedBank() + "|" +
               browser->GetLoadedSample();
    }
    // Writes each row's text followed by a space, with a star before the space on the selected
    // row, as in "No sample kick* snare ". The selection is compared by name, not by item.
    std::string Rows(SampleBrowserList& list) const
    {
        std::string text;
        for (const auto& item : list.GetItems())
            text += item->GetText() + (list.GetSelectedName() == item->GetText() ? "* " : " ");
        return text;
    }
    // Needs a view built with the popup; the cast to a reference throws when the component found
    // is of another type.
    MessagePopup& Popup() { return dynamic_cast<MessagePopup&>(*builder->FindComponent("MessagePopup")); }
};

TEST(SampleBrowserTest, ConstructionRefusesViewsThatDoNotFitTheParameters)
{
    struct Case
    {
        std::string xml;
        bool popup;
        bool manager;
        std::string error;
        std::vector<std::string> slotValues = {"A", "B"};
    };
    // Apart from the first case, the slot has its two values, so that one thing is wrong at a
    // time. With Slot, PathA and Level, for example, the count of two paths fits, and the build
    // fails only because Level is a float.
    const std::vector<Case> cases{
        // Three slot values against four sample-path parameters.
        {BrowserRig::Browser(BrowserRig::Defaults(),
                             BrowserRig::Params({"Slot", "PathA", "PathB", "PathA", "PathB"})),
         true,
         true,
         "SampleBrowser : Invalid correspondance between current slot discrete values and nb of samples.",
         {"A", "B", "C"}},
        {BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"Slot", "PathA", "Level"})), true,
         true, "SampleBrowser : Sample path param must be a data."},
        {BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"})), true, false,
         "SampleBrowser : sample root folder not defined."},
        {BrowserRig::Browser(R"(default-bank="Kits" default-user-bank="MyBank")",
                             BrowserRig::Params({"PathA"})),
         true, true, "Attribute (default-sample) required not defined"},
        {BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}),
                             BrowserRig::UserChildren(true, false)),
         true, true,
         "SampleBrowser : To support user sample, define all children Browser_UserBankList, "
         "Browser_ImportFolder, "
         "Browser_ImportSample. Define none of them to support only Factory samples"},
        {BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}),
                             BrowserRig::UserChildren(false, true)),
         true, true, "SampleBrowser : To support user sample"},
        {BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"})), false, true,
         "Mandatory component MessagePopup not found"},
    };
    for (const Case& c : cases)
    {
        // A fresh rig for each case, so that a failed build leaves nothing behind for the next.
        BrowserRig rig;
        rig.model.parameters[10].items = c.slotValues;
        const std::string error = rig.Build(c.xml, c.popup, c.manager);
        // Searches for a part of the message, since some expected texts give only its beginning.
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
    // Three ids again, but without the additional parameters they are read as a slot and two
    // paths, hence two samples where the previous build had one.
    EXPECT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(),
                                            BrowserRig::Params({"Slot", "PathA", "PathB"}))),
              "");
    EXPECT_EQ(rig.browser->GetSampleCount(), 2);
    EXPECT_FALSE(rig.browser->IsSingleSample());
}

TEST(SampleBrowserTest, StoredPathsShowTheirBankAndReportTheirName)
{
    BrowserRig rig;
    const std::string root = rig.samples.string();
    struct Case
    {
        std::string stored;
        std::string loaded;
        std::string samples;
        std::string reported;
    };
    // The cases run in this order on one browser, and the checks after the loop rely on the last
    // one leaving the factory bank Kits on screen. A row is marked by name alone:
    // /elsewhere/snare.wav lies outside the root, yet "snare" is marked in the default bank.
    const std::vector<Case> cases{
        {root + "/User/MyBank/kick.wav", "User|MyBank|kick", "No sample kick* ", "kick"},
        // A category that is neither factory nor user: the default bank.
        {root + "/Other/MyBank/kick.wav", "Factory|Kits|kick", "No sample kick* snare ", "kick"},
        {root + "/Factory/Pads/warm.wav", "Factory|Pads|warm", "No sample warm* ", "warm"},
        {"/elsewhere/snare.wav", "Factory|Kits|snare", "No sample kick snare* ", "snare"},
        {"", "Factory|Kits|No sample", "No sample* kick snare ", "No sample"},
    };
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}))), "");
    rig.Listen();
    for (const Case& c : cases)
    {
        rig.heard.clear();
        rig.model.SetData(11, c.stored);
        EXPECT_EQ(rig.Loaded(), c.loaded) << c.stored;
        EXPECT_EQ(rig.Rows(*rig.browser->GetSampleList()), c.samples) << c.stored;
        // Comparing the whole vector also proves that each signal is emitted exactly once for a
        // change.
        EXPECT_EQ(rig.heard, (std::vector<std::string>{c.reported, c.reported + "@0"})) << c.stored;
    }
    EXPECT_EQ(rig.Rows(*rig.browser->GetCurrentBankList()), "Kits* Pads ");
    EXPECT_TRUE(rig.browser->IsFactoryListShown());

    // The root reached through a link (of the root's length) is still the
    // root.
    const fs::path link = fs::path(rig.folder.Path()) / "Linked1";
    fs::create_directory_symlink(rig.samples, link);
    // The text of this path does not begin with the root's text. The previous case left Kits
    // loaded, so finding Pads shows that the path was really resolved.
    rig.model.SetData(11, link.string() + "/Factory/Pads/warm.wav");
    EXPECT_EQ(rig.Loaded(), "Factory|Pads|warm");

    // Without a default sample an empty path keeps the bank shown and
    // reports "Empty".
    BrowserRig bare;
    // Stored before the build, so the browser starts in Pads. Were the default bank used for the
    // empty path below, the result would show Kits instead.
    bare.model.parameters[11].data = bare.samples.string() + "/Factory/Pads/warm.wav";
    ASSERT_EQ(
        bare.Build(BrowserRig::Browser(R"(default-bank="Kits" default-sample="" default-user-bank="MyBank")",
                                       BrowserRig::Params({"PathA"}))),
        "");
    EXPECT_EQ(bare.Loaded(), "Factory|Pads|warm");
    bare.Listen();
    bare.model.SetData(11, "");
    // The sample name itself stays empty; "Empty" exists only in the reported text.
    EXPECT_EQ(bare.Loaded(), "Factory|Pads|");
    EXPECT_EQ(bare.heard, (std::vector<std::string>{"Empty", "Empty@0"}));
}

TEST(SampleBrowserTest, SlotsFollowTheirParametersAndTheirAdditionalParameters)
{
    BrowserRig rig;
    const std::string root = rig.samples.string();
    // Five ids make two slots: position 0 is the slot, 1 and 2 are the paths, 3 and 4 the
    // additional parameters.
    rig.model.parameters[11].data = root + "/Factory/Pads/warm.wav";
    rig.model.parameters[12].data = root + "/User/MyBank/kick.wav";
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(R"(additional-parameters="1")"),
                                            BrowserRig::Params({"Slot", "PathA", "PathB", "AddA", "AddB"}))),
              "");
    EXPECT_EQ(rig.Loaded(), "Factory|Pads|warm");
    rig.Listen();

    // Another slot's sample: only its name and slot are reported.
    rig.model.SetData(12, root + "/User/MyBank/snare.wav");
    rig.model.SetData(12, "");
    // The signal without an index stays silent for a slot that is not the current one. An emptied
    // path is reported as "Empty" here, although the default sample is "No sample".
    EXPECT_EQ(rig.heard, (std::vector<std::string>{"snare@1", "Empty@1"}));
    EXPECT_EQ(rig.Loaded(), "Factory|Pads|warm");

    // Slot B's additional parameter is 0.3: the factory default bank, nothing
    // reported, its path not read.
    rig.heard.clear();
    // Writes the model's field directly, so the browser is not told; it can learn of this path
    // only by reading it when the slot changes.
    rig.model.parameters[12].data = root + "/User/MyBank/kick.wav";
    rig.model.Set(10, 1.0f);
    EXPECT_EQ(rig.browser->GetCurrentSlot(), 1);
    // The bank is the default one, but "warm" is still slot A's sample name, because slot B's path
    // was not read.
    EXPECT_EQ(rig.Loaded(), "Factory|Kits|warm");
    EXPECT_TRUE(rig.browser->IsFactoryListShown());
    EXPECT_EQ(rig.heard, std::vector<std::string>{});

    // Switched on, the slot shows its own sample.
    rig.model.parameters[14].value = 1.0f;
    // The value is the same as before. Setting it again serves to notify the browser, which the
    // direct write to the additional parameter did not do.
    rig.model.Set(10, 1.0f);
    EXPECT_EQ(rig.Loaded(), "User|MyBank|kick");
    EXPECT_EQ(rig.heard, (std::vector<std::string>{"kick", "kick@1"}));

    // A slot change keeps the list on screen; a path change shows its bank.
    EXPECT_TRUE(rig.browser->IsFactoryListShown());
    // This path is already stored too; the notification alone brings the user bank list on screen.
    rig.model.SetData(12, root + "/User/MyBank/kick.wav");
    EXPECT_FALSE(rig.browser->IsFactoryListShown());
    EXPECT_EQ(rig.Rows(*rig.browser->GetCurrentBankList()), "MyBank* ");

    // The trigger slots write the current additional parameter.
    testing::CallSlot(*rig.browser, "AdditionalParamTrigger", 1);
    // The value written depends on the loaded bank as well as on the argument: the same call with
    // 1 leaves 1.0 for User/MyBank and gives 0.0 for Kits, the factory default bank.
    EXPECT_EQ(rig.model.parameters[14].value, 1.0f);
    rig.model.SetData(12, root + "/Factory/Kits/kick.wav");
    testing::CallSlot(*rig.browser, "AdditionalParamTrigger", 1);
    EXPECT_EQ(rig.model.parameters[14].value, 0.0f);
    rig.model.SetData(12, root + "/Factory/Pads/warm.wav");
    testing::CallSlot(*rig.browser, "FactoryButtonClicked");
    // Pads is a factory bank but not the default one, so the parameter goes from 0.0 to 1.0; with
    // Kits stored, the same slot turns it off again.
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
    // Row 0 is "No sample", so kick is row 1 and snare row 2.
    SampleBrowserItem& snare = *list.GetItems()[2];
    list.onSmartComponentClicked(&snare, snare.MakeSyntheticMouseEvent());
    EXPECT_EQ(rig.model.parameters[11].data, root + "/Factory/Kits/snare.wav");
    EXPECT_EQ(rig.Rows(list), "No sample kick snare* ");
    // From another bank, no sample shows the default bank: the list is
    // filled again under the click.
    rig.model.SetData(11, root + "/Factory/Pads/warm.wav");
    EXPECT_EQ(rig.Rows(list), "No sample warm* ");
    // This reference is good only until the click, which fills the list again; the rows are read
    // afresh afterwards.
    SampleBrowserItem& none = *list.GetItems()[0];
    list.onSmartComponentClicked(&none, none.MakeSyntheticMouseEvent());
    EXPECT_EQ(rig.model.parameters[11].data, "");
    EXPECT_EQ(rig.Rows(list), "No sample* kick snare ");

    // The sample record holds 255 characters.
    const std::string longest = "/" + std::string(250, 'a') + ".wav";
    // One slash, 250 letters and the four characters of ".wav" make exactly 255. No such file
    // exists, and the path is stored all the same.
    ASSERT_EQ(longest.size(), 255u);
    rig.browser->OnSampleSelected(longest, false);
    EXPECT_EQ(rig.model.parameters[11].data, longest);
    EXPECT_FALSE(rig.Popup().isVisible());
    // With 256 characters the path is refused as a whole, not shortened: the parameter keeps the
    // previous one.
    rig.browser->OnSampleSelected(longest + "x", false);
    EXPECT_EQ(rig.model.parameters[11].data, longest);
    EXPECT_TRUE(rig.Popup().isVisible());
    EXPECT_EQ(rig.Popup().GetType(), 4);
    EXPECT_EQ(rig.Popup().GetTitleLabelText(), "Loading failed");
    EXPECT_EQ(rig.Popup().GetMessageComponent()->GetText(),
              "Failed to load sample: Sample path is too long.");
    rig.Popup().OnButtonClicked(rig.Popup().GetButtonComponent(0));
    EXPECT_FALSE(rig.Popup().isVisible());

    testing::CallSlot(*rig.browser, "LoadingFailed");
    // The slot is called without a reason, so the message ends after "sample" with a full stop
    // instead of a colon and a text.
    EXPECT_EQ(rig.Popup().GetMessageComponent()->GetText(), "Failed to load sample.");
}

TEST(SampleBrowserTest, TheBrowserShowsTheLoadedBankAndSample)
{
    BrowserRig rig;
    rig.model.parameters[11].data = rig.samples.string() + "/Factory/Kits/snare.wav";
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}))), "");
    rig.browser->OpenComponent();
    EXPECT_EQ(rig.Rows(*rig.browser->GetCurrentBankList()), "Kits* Pads ");
    // As large as the browser in the XML, 400 by 300, and cleared on creation.
    juce::Image image(juce::Image::ARGB, 400, 300, true);
    {
        // The inner block destroys the graphics context before the image is compared, so that all
        // drawing has reached the image by then.
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF1C2026));
        rig.browser->paintEntireComponent(g, false);
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "sample-browser"));
}

// Moves the display's pointer: a display suite.
TEST(SampleBrowserPointerTest, ClickingRowsChoosesBanksAndSamplesAndTheCloseButtonHides)
{
    BrowserRig rig;
    const std::string root = rig.samples.string();
    ASSERT_EQ(rig.Build(BrowserRig::Browser(BrowserRig::Defaults(), BrowserRig::Params({"PathA"}))), "");
    rig.browser->OpenComponent();
    testing::DesktopMouse mouse{rig.root};
    // Converts a row's centre through its nested parents into the root component's coordinates,
    // which the mouse helper is given.
    const auto centre = [&](juce::Component& part)
    { return rig.root.getLocalArea(&part, part.getLocalBounds()).getCentre().toFloat(); };

    SampleBankList& banks = *rig.browser->GetCurrentBankList();
    mouse.Click(centre(*banks.GetItems()[1]));
    EXPECT_EQ(rig.browser->GetShownBank(), "Pads");
    SampleList& samples = *rig.browser->GetSampleList();
    // Choosing a bank only lists its samples. No row is marked, since nothing from Pads is loaded
    // until a sample is clicked.
    EXPECT_EQ(rig.Rows(samples), "No sample warm ");
    // Row 1 is "warm", after "No sample"; this click is what stores the path and marks the row.
    mouse.Click(centre(*samples.GetItems()[1]));
    EXPECT_EQ(rig.model.parameters[11].data, root + "/Factory/Pads/warm.wav");
    EXPECT_EQ(rig.Rows(samples), "No sample warm* ");
    EXPECT_EQ(rig.Rows(banks), "Kits Pads* ");

    SmartComponent& close = *rig.browser->GetChild("Browser_Close", true);
    mouse.Click(centre(close));
    EXPECT_FALSE(rig.browser->isVisible());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
