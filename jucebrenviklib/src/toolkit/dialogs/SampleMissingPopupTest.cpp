/*
 * Builds a missing-samples popup from a small XML view and drives it with a fake samples manager
 * and a scripted file chooser, so no real plugin or dialog is needed. Status reports enter through
 * the manager's listeners and become rows; a locate request goes from the popup to the chooser,
 * and the chosen path comes back to the manager through SetSamplePath, whose answer decides
 * whether the rows go or stay. The tests read the outcome from the popup's rows and from the calls
 * the manager recorded. Popups listen to managers by raw pointer, so each test must have its popup
 * destroyed before the managers it is attached to.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/xml/XMLFile.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/SampleMissingPopup.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr const char* kSampleMissingPopupView = R"(
    <sample-missing-popup title="SampleMissingPopup" x="0" y="0" w="600" h="200" bg-color="0xFF30343A"
        sample-bg-color="0xFF1C1E22" sample-text-color="0xFFE8E8E8" sample-button-hover="0xFF50565E" %EXTRA%>
      <smartcomponent title="SampleMissingPopup Top" x="0" y="0" w="600" h="60" bg-color="0xFF24272C"
          text="Missing samples" text-color="0xFFFFFFFF"/>
      <smartcomponent title="SampleMissingPopup Bottom" x="0" y="140" w="600" h="60">
        <button title="SampleMissingPopup Ok Button" x="250" y="10" w="100" h="40" bg-color="0xFF3A7BD5"
            text="Ok" text-color="0xFFFFFFFF"/>
      </smartcomponent>
    </sample-missing-popup>)";

std::string SampleMissingView(const std::string& extra = "")
{
    // The constant is copied first, so one test's extra attributes don't reach another. The 7 is
    // the length of "%EXTRA%"; with empty extra the marker simply disappears, leaving a plain
    // valid tag.
    std::string view = kSampleMissingPopupView;
    view.replace(view.find("%EXTRA%"), 7, extra);
    return view;
}

// A slot's samples manager: answers SetSamplePath with a status of its
// choice, reporting it to the listeners during the call when asked.
class FakeSlotSamplesManager : public WrapperLib::ISamplesManager
{
public:
    explicit FakeSlotSamplesManager(std::vector<int32_t> handled) : ids(std::move(handled)) {}
    std::vector<int32_t> GetSampleParamIds() const override { return ids; }
    std::vector<std::string> GetAcceptedExtensions() const override { return extensions; }
    unsigned int SetSamplePath(const std::string& path, int32_t id, int32_t flags) override
    {
        // One string holds the whole call, so tests compare order and arguments together: id 11,
        // path /new/kick.wav and flags 1 give "11=/new/kick.wav/1".
        calls.push_back(std::to_string(id) + "=" + path + "/" + std::to_string(flags));
        // Reporting here re-enters the popup while it is still inside its own SetSamplePath call,
        // so its rows may change under it. The loop walks a copy of the listener set, which stays
        // valid if a listener adds or removes itself meanwhile.
        if (reportDuringCall)
            for (IListener* listener : std::set<IListener*>(mListeners))
                listener->OnSampleStatusChanged(id, answer, path);
        return answer;
    }
    // Plays a status change that the popup did not ask for, and leaves answer and calls untouched.
    void Report(int32_t id, unsigned int status, const std::string& path)
    {
        for (IListener* listener : std::set<IListener*>(mListeners))
            listener->OnSampleStatusChanged(id, status, path);
    }

    std::vector<int32_t> ids;
    std::vector<std::string> extensions{".wav", ".aiff"};
    unsigned int answer = 0;
    bool reportDuringCall = false;
    std::vector<std::string> calls;
};

// Owns the manager, while the popup belongs to the builder and is held here only as a raw pointer.
// Tests set chosen and manager.answer before triggering a locate, then look at requests and
// manager.calls.
class SampleMissingPopupTest : public testing::DialogViewTest
{
protected:
    SampleMissingPopupTest() : DialogViewTest(900, 700) {}
    // The managers go after the popup, as the controller removes them.
    ~SampleMissingPopupTest() override
    {
        // Derived members are destroyed before the base class, so without these two steps the
        // manager would be gone while the builder's popup still listened to it.
        root.ClearRecordedChildren();
        builder.reset();
    }

    // Build returns an error text, empty on success. A failed ASSERT leaves only this helper, not
    // the calling test.
    void BuildPopup(const std::string& extra = "")
    {
        ASSERT_EQ(Build(SampleMissingView(extra)), "");
        popup = Find<SampleMissingPopup>("SampleMissingPopup");
        ASSERT_NE(popup, nullptr);
        popup->AttachSamplesManager(&manager);
        popup->SetFileChooser(
            [this](const SampleMissingPopup::LocateRequest& request,
                   std::function<void(const std::string&)> done)
            {
                requests.push_back(request);
                done(chosen);
            });
    }

    // Gives "(none)" for an id without a row, so a comparison fails with readable text instead of
    // reading a row that is not there.
    std::string PathOf(int32_t id) const
    {
        for (const SampleMissingPopup::MissingSample& row : popup->GetRows())
            if (row.id == id)
                return row.path;
        return "(none)";
    }

    FakeSlotSamplesManager manager{{11, 12, 13}};
    SampleMissingPopup* popup = nullptr;
    std::vector<SampleMissingPopup::LocateRequest> requests;
    std::string chosen;
};

TEST_F(SampleMissingPopupTest, MissingReportsAddRowsOpenThePopupAndUsableOnesCloseIt)
{
    BuildPopup();
    EXPECT_FALSE(popup->isVisible());
    manager.Report(11, 3, "/samples/kick.wav");
    // Two ids may miss the same file: rows are keyed by id, not by path, so this makes a second
    // row.
    manager.Report(12, 3, "/samples/kick.wav");
    EXPECT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->GetRows().size(), 2u);
    EXPECT_EQ(popup->GetRowButton(0)->GetText(), "Locate");
    EXPECT_EQ(popup->GetRowTextBox(1)->GetText(), "/samples/kick.wav");

    // A second report for a listed id only changes its path.
    manager.Report(12, 5, "/samples/snare.wav");
    ASSERT_EQ(popup->GetRows().size(), 2u);
    EXPECT_EQ(popup->GetRows()[1].path, "/samples/snare.wav");
    EXPECT_EQ(popup->GetRowTextBox(1)->GetText(), "/samples/snare.wav");

    // Usable statuses remove rows; the last one closes the popup.
    manager.Report(11, 0, "/samples/kick.wav");
    EXPECT_TRUE(popup->isVisible());
    // Status 7 removes the row just as 0 does, while 3 and 5 list one: not every nonzero status
    // means missing.
    manager.Report(12, 7, "/samples/snare.wav");
    EXPECT_TRUE(popup->GetRows().empty());
    EXPECT_FALSE(popup->isVisible());
    // A status of the usable kind for an id that has no row must neither add one nor reopen the
    // popup.
    manager.Report(13, 9, "/x.wav");
    EXPECT_TRUE(popup->GetRows().empty());
}

TEST_F(SampleMissingPopupTest, HeightAndRowsFollowTheWidthWithTheDesignRatios)
{
    BuildPopup();
    for (int32_t id : {11, 12, 13})
        manager.Report(id, 3, "/s/" + std::to_string(id) + ".wav");
    // Top 60 and bottom 60 at 600, rows 100 each.
    EXPECT_EQ(popup->getHeight(), 60 + 60 + 300);
    // Only the width counts here. The old height of 420 is passed in, and the popup corrects it to
    // 630 by scaling every part by 900 / 600 = 1.5.
    popup->setSize(900, popup->getHeight());
    EXPECT_EQ(popup->getHeight(), 90 + 90 + 450);
    // Pitch 150: margin 15, inner 120; x0 = 900 * 70 / 2400 = 26.
    EXPECT_EQ(popup->GetRowTextBox(0)->getBounds(), juce::Rectangle<int>(26, 105, 720, 120));
    // Rows start under the 90 high top part, so row 2 lies at 90 + 2 * 150 + 15 = 405 and row 1
    // below at 90 + 150 + 15 = 255.
    EXPECT_EQ(popup->GetRowTextBox(2)->getBounds(), juce::Rectangle<int>(26, 405, 720, 120));
    // The row fills the width exactly: 26 + 720 + 26 + 102 + 26 = 900, hence a button at x = 26 +
    // 720 + 26 = 772.
    EXPECT_EQ(popup->GetRowButton(1)->getBounds(), juce::Rectangle<int>(772, 255, 102, 120));
    EXPECT_EQ(popup->GetOkButton()->getParentComponent()->getY(), 630 - 90);

    popup->setSize(600, popup->getHeight());
    juce::Image snapshot = popup->createComponentSnapshot(popup->getLocalBounds());
    WritePng(snapshot, "sample_missing_popup");
    // Row text boxes wear the sample background; the popup its own.
    EXPECT_EQ(snapshot.getPixelAt(30, 75), juce::Colour(0xFF1C1E22));
    EXPECT_EQ(snapshot.getPixelAt(5, 75), juce::Colour(0xFF30343A));
}

TEST_F(SampleMissingPopupTest, OneLocateFixesEveryRowMissingThatFile)
{
    BuildPopup();
    manager.Report(11, 3, "/old/kick.wav");
    manager.Report(13, 3, "/old/hat.wav");
    manager.Report(12, 3, "/old/kick.wav");

    // The row's button posts; the chooser opens only with the message.
    Click(*popup->GetRowButton(0));
    EXPECT_TRUE(requests.empty());

    // The popup can learn the outcome from the return value alone, or also from a listener call
    // made during SetSamplePath. Both ways must give the same rows.
    for (const bool reports : {false, true})
    {
        SCOPED_TRACE(reports);
        manager.calls.clear();
        manager.reportDuringCall = reports;
        manager.answer = 3;
        chosen = "/new/kick.wav";
        popup->handleMessage(SampleMissingPopup::LocateMessage(11, "/old/kick.wav"));
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].title, "Locate Sample kick.wav");
        EXPECT_EQ(requests[0].startPath, "/old/kick.wav");
        EXPECT_EQ(requests[0].patterns, "*.wav;*.aiff");
        // Locating id 11 also sets id 12, which misses the same path, but not id 13, whose path
        // differs.
        EXPECT_EQ(manager.calls, (std::vector<std::string>{"11=/new/kick.wav/1", "12=/new/kick.wav/1"}));
        // Still missing at the new place: the rows follow it.
        EXPECT_EQ(PathOf(11), "/new/kick.wav");
        EXPECT_EQ(PathOf(12), "/new/kick.wav");
        EXPECT_EQ(PathOf(13), "/old/hat.wav");

        // Found: both rows go at once, the other stays.
        manager.calls.clear();
        manager.answer = 0;
        chosen = "/found/kick.wav";
        popup->handleMessage(SampleMissingPopup::LocateMessage(11, "/new/kick.wav"));
        ASSERT_EQ(popup->GetRows().size(), 1u);
        EXPECT_EQ(popup->GetRows()[0].id, 13);
        EXPECT_EQ(manager.calls.size(), 2u);
        // Lists both ids again and empties requests, so the second pass starts from the same paths
        // and requests[0] is again its first request.
        manager.Report(11, 3, "/old/kick.wav");
        manager.Report(12, 3, "/old/kick.wav");
        requests.clear();
    }

    // Cancelling the chooser changes nothing; other messages are ignored.
    chosen.clear();
    manager.calls.clear();
    popup->handleMessage(SampleMissingPopup::LocateMessage(13, "/old/hat.wav"));
    popup->handleMessage(juce::Message());
    EXPECT_TRUE(manager.calls.empty());
    // Three rows are left because the end of the last pass put 11 and 12 back beside 13.
    EXPECT_EQ(popup->GetRows().size(), 3u);
}

TEST_F(SampleMissingPopupTest, ReimportCopiesIntoTheMissingFolderWithoutReplacingAnotherFile)
{
    BuildPopup(R"(copy-no-relocate="1")");
    Brenvik::testing::TempFolder files;
    const std::string replacement = files.Write("picked/kick.wav", "RIFF new");
    const std::string missing = files / "gone/deeper/kick.wav";
    manager.Report(11, 3, missing);
    EXPECT_EQ(popup->GetRowButton(0)->GetText(), "Reimport");
    manager.answer = 0;
    chosen = replacement;
    popup->Locate(11, missing);
    // The manager is given the old missing path, not the picked one, because the file was copied
    // there before the call.
    EXPECT_EQ(manager.calls, std::vector<std::string>{"11=" + missing + "/1"});
    EXPECT_EQ(Brenvik::ReadFileContent(missing), "RIFF new");

    // Another file of the chosen name already lies there: it is kept and the
    // chosen file is used where it is.
    const std::string other = files.Write("gone/deeper/snare.wav", "RIFF mine");
    const std::string pickedSnare = files.Write("picked/snare.wav", "RIFF theirs");
    manager.calls.clear();
    manager.Report(12, 3, files / "gone/deeper/lost.wav");
    chosen = pickedSnare;
    popup->Locate(12, files / "gone/deeper/lost.wav");
    // Copying would have landed on the existing snare.wav, since the copy takes the chosen file's
    // name and not lost.wav. The content check proves that file was left alone.
    EXPECT_EQ(Brenvik::ReadFileContent(other), "RIFF mine");
    EXPECT_EQ(manager.calls, std::vector<std::string>{"12=" + pickedSnare + "/1"});
}

// The popup's style may choose copying, as it chooses the popup's look.
TEST_F(SampleMissingPopupTest, ThePopupsStyleMayChooseCopying)
{
    // The attribute comes only from the named style, passed as the third argument, and not from
    // the popup's own tag.
    ASSERT_EQ(Build(SampleMissingView(R"(predefined-style="copying")"), "",
                    R"(<predefined-style title="copying" copy-no-relocate="1"/>)"),
              "");
    popup = Find<SampleMissingPopup>("SampleMissingPopup");
    ASSERT_NE(popup, nullptr);
    popup->AttachSamplesManager(&manager);
    manager.Report(11, 3, "/samples/kick.wav");
    EXPECT_EQ(popup->GetRowButton(0)->GetText(), "Reimport");
    // The builder keeps the popup it made, for the editor to attach samples to.
    EXPECT_EQ(builder->GetKeptObjects().sampleMissingPopup.getComponent(), popup);
}

TEST_F(SampleMissingPopupTest, RemovedOrReplacedManagersTakeTheirRowsAlong)
{
    BuildPopup();
    FakeSlotSamplesManager second({21});
    popup->AttachSamplesManager(&second);
    // Attaching the same manager twice must leave a single registration.
    popup->AttachSamplesManager(&second);
    EXPECT_EQ(second.GetListeners().size(), 1u);
    manager.Report(11, 3, "/a.wav");
    second.Report(21, 3, "/b.wav");
    popup->OnSamplesManagerRemoved(&manager);
    ASSERT_EQ(popup->GetRows().size(), 1u);
    EXPECT_EQ(popup->GetRows()[0].id, 21);
    EXPECT_TRUE(popup->isVisible()) << "a removal does not close";

    FakeSlotSamplesManager third({21});
    // The third manager offers the same id 21, yet the row does not carry over: rows belong to the
    // manager that reported them.
    popup->OnSamplesManagerReplaced(&second, &third);
    EXPECT_TRUE(popup->GetRows().empty());
    EXPECT_EQ(third.GetListeners().count(popup), 1u);
    Click(*popup->GetOkButton());
    EXPECT_FALSE(popup->isVisible());

    // The popup leaves the listener sets when it goes.
    root.ClearRecordedChildren();
    builder.reset();
    EXPECT_TRUE(third.GetListeners().empty());
}

TEST_F(SampleMissingPopupTest, BadDeclarationsGiveTheirMessages)
{
    const struct
    {
        std::string view;
        const char* error;
    } cases[] = {
        {R"(<sample-missing-popup title="Samples" x="0" y="0" w="600" h="200"/>)",
         "sample-missing-popup must have title=\"SampleMissingPopup\"."},
        {R"(<sample-missing-popup title="SampleMissingPopup" x="0" y="0" w="600" h="200">
              <smartcomponent title="SampleMissingPopup Top" x="0" y="0" w="600" h="60"/>
            </sample-missing-popup>)",
         "Missing mandatory Top and/or Bottom part in SampleMissingPopup"},
        {R"(<sample-missing-popup title="SampleMissingPopup" x="0" y="0" w="600" h="200">
              <smartcomponent title="SampleMissingPopup Top" x="0" y="0" w="600" h="60"/>
              <smartcomponent title="SampleMissingPopup Bottom" x="0" y="140" w="600" h="60"/>
            </sample-missing-popup>)",
         "Missing mandatory Ok Button in SampleMissingPopup"},
        {R"(<sample-missing-popup title="SampleMissingPopup" x="0" y="0" w="600" h="200">
              <smartcomponent title="SampleMissingPopup Top" x="0" y="0" w="600" h="60"/>
              <smartcomponent title="SampleMissingPopup Bottom" x="0" y="140" w="600" h="60">
                <smartcomponent title="SampleMissingPopup Ok Button" x="0" y="0" w="10" h="10"/>
              </smartcomponent>
            </sample-missing-popup>)",
         "Missing mandatory Ok Button in SampleMissingPopup"},
        {R"(<sample-missing-popup title="SampleMissingPopup" x="0" y="0" w="0" h="200">
              <smartcomponent title="SampleMissingPopup Top" x="0" y="0" w="600" h="60"/>
              <smartcomponent title="SampleMissingPopup Bottom" x="0" y="140" w="600" h="60"/>
            </sample-missing-popup>)",
         "Width is negative or null for component SampleMissingPopup"},
    };
    for (const auto& c : cases)
    {
        const std::string error = Build(c.view);
        // Searches for the message within the error, so any text Build puts around it does not
        // matter.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.error << " <- " << error;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
