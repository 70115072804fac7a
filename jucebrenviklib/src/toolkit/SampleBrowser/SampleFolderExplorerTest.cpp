#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleFolderExplorer.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/SampleBrowserTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

struct ExplorerOwner : NewSampleList::Owner
{
    void FocusBankList() override { heard.push_back("focus banks"); }
    void SelectSample(const std::string& path, bool, uint64_t depth) override
    {
        heard.push_back("load " + fs::path(path).filename().string() + "@" + std::to_string(depth));
    }
    void CueSample(const std::string& path, uint64_t depth) override
    {
        heard.push_back("cue " + fs::path(path).filename().string() + "@" + std::to_string(depth));
    }
    void DeleteSampleFile(const std::string&) override {}
    void OnSampleDoubleClicked(const std::string&) override {}
    std::vector<std::string> heard;
};

// Bass/, Drums/{Kicks/k.wav, d1.wav}, x/y.wav, a.wav, b.wav.
struct ExplorerRig : testing::SampleListViewRig
{
    fs::path top;
    ExplorerOwner owner;
    SampleFolderExplorer* explorer = nullptr;

    ExplorerRig()
    {
        top = fs::path(folder.Path()) / "Mine";
        for (const char* sub : {"Bass", "Drums/Kicks", "x"})
            fs::create_directories(top / sub);
        for (const char* file : {"Drums/Kicks/k.wav", "Drums/d1.wav", "x/y.wav", "b.wav", "a.wav"})
            testing::WriteSampleWav(top / file);
        BuildComponents(
            "explorer.xml",
            R"(<zoomablecomponent title="Scroll" attached_comp="Explorer" zooming="0" x="0" y="0" w="200" h="200">)"
            R"(<samplefolderexplorer title="Explorer" x="0" y="0" w="200" h="200" item-height="24" predefined-style="Tree" )"
            R"(text-color="#FFC8CCD0" border-thickness="1" text-color-selected="#FFFFB040" border-color-selected="#FFFFB040" text-justify="l" text-x="8"/>)"
            R"(</zoomablecomponent>)",
            // The style's flag counts; its indent and wildcard do not.
            R"(<predefined-style title="Tree" use-cue-item="1" folder-item-offsetx="50" wildcard="*.mp3"/>)");
        explorer = &Find<SampleFolderExplorer>("Explorer");
        explorer->SetOwner(&owner);
    }
    // Name@depth of every row.
    std::string Rows() const
    {
        std::string text;
        for (const auto& item : explorer->GetItems())
            text += fs::path(item->getName().toStdString()).filename().string() + "@" +
                    std::to_string(item->GetDepth()) + " ";
        return text;
    }
    void Choose(const std::string& relative, bool load = true)
    {
        for (const auto& item : explorer->GetItems())
            if (item->getName().toStdString() == (top / relative).string())
            {
                explorer->SelectItem(item.get(), load);
                return;
            }
        FAIL() << "no row " << relative;
    }
    bool Press(int key) { return explorer->keyPressed(juce::KeyPress(key)); }
};

TEST(SampleFolderExplorerTest, FoldersOpenInPlaceAndTheLastChainOpensAgainAfterARefresh)
{
    ExplorerRig rig;
    rig.explorer->SetFolder(rig.top.string(), false, false, false);
    EXPECT_EQ(rig.Rows(), "Bass@0 Drums@0 x@0 a.wav@0 b.wav@0 ");
    // No cursor yet: keys are not handled.
    EXPECT_FALSE(rig.Press(juce::KeyPress::downKey));

    rig.Choose("Drums");
    EXPECT_EQ(rig.Rows(), "Bass@0 Drums@0 Kicks@1 d1.wav@1 x@0 a.wav@0 b.wav@0 ");
    EXPECT_EQ(rig.explorer->GetItems()[2]->getX(), 20);
    rig.Choose("Drums/Kicks");
    EXPECT_EQ(rig.Rows(), "Bass@0 Drums@0 Kicks@1 k.wav@2 d1.wav@1 x@0 a.wav@0 b.wav@0 ");
    EXPECT_EQ(rig.explorer->GetOpenedFolders(), (std::vector<std::string>{"Drums", "Kicks"}));
    EXPECT_EQ(rig.owner.heard, std::vector<std::string>{});

    // Closing a folder takes its whole open subtree.
    rig.Choose("Drums");
    EXPECT_EQ(rig.Rows(), "Bass@0 Drums@0 x@0 a.wav@0 b.wav@0 ");
    rig.Choose("Drums");
    rig.Choose("Drums/Kicks");
    rig.Choose("Bass");
    // A refresh opens only the chain of the folder opened last; a chain
    // through a one-character folder is not kept.
    rig.explorer->SetFolder(rig.top.string(), true, false, false);
    EXPECT_EQ(rig.Rows(), "Bass@0 Drums@0 x@0 a.wav@0 b.wav@0 ");
    rig.Choose("Drums");
    rig.Choose("Drums/Kicks");
    rig.explorer->SetFolder(rig.top.string(), true, false, false);
    EXPECT_EQ(rig.Rows(), "Bass@0 Drums@0 Kicks@1 k.wav@2 d1.wav@1 x@0 a.wav@0 b.wav@0 ");
    rig.Choose("x");
    EXPECT_EQ(rig.explorer->GetOpenedFolders(), std::vector<std::string>{});

    // The cursor: down cues files; left on an open folder below the top
    // closes it, at the top hands the focus over.
    rig.Choose("Drums/Kicks"); // closes it: it was open
    EXPECT_EQ(rig.explorer->GetOpenedFolders(), std::vector<std::string>{"Drums"});
    rig.Choose("Drums/Kicks"); // opens it again, the cursor on it
    EXPECT_EQ(rig.explorer->GetCurrentIndex(), 2);
    EXPECT_TRUE(rig.Press(juce::KeyPress::downKey));
    EXPECT_TRUE(rig.Press(juce::KeyPress::upKey));
    EXPECT_TRUE(rig.Press(juce::KeyPress::leftKey));
    EXPECT_EQ(rig.Rows(), "Bass@0 Drums@0 Kicks@1 d1.wav@1 x@0 y.wav@1 a.wav@0 b.wav@0 ");
    EXPECT_TRUE(rig.Press(juce::KeyPress::upKey));
    EXPECT_TRUE(rig.Press(juce::KeyPress::leftKey));
    EXPECT_FALSE(rig.Press('x'));
    EXPECT_EQ(rig.owner.heard, (std::vector<std::string>{"cue k.wav@2", "focus banks"}));
}

// Right (a cue here) and Return (a load) on a file row choose the cued row
// again, and the cursor goes with it: the next arrow key moves on from there.
TEST(SampleFolderExplorerTest, ChoosingTheCuedRowAgainBringsTheCursorOntoIt)
{
    for (const auto& [key, chosen] :
         {std::pair{juce::KeyPress::rightKey, "cue d1.wav@1"}, {juce::KeyPress::returnKey, "load d1.wav@1"}})
    {
        ExplorerRig rig;
        rig.explorer->SetFolder(rig.top.string(), /*force=*/false, /*readOnly=*/false,
                                /*withAdditionalElement=*/false);
        rig.Choose("Drums");
        rig.Choose("b.wav", /*load=*/false);
        // The browser marks the cued sample, row 3; the cursor goes on to a.wav.
        rig.explorer->SelectItemByName((rig.top / "Drums/d1.wav").string(), /*cue=*/true);
        ASSERT_TRUE(rig.Press(juce::KeyPress::upKey));
        ASSERT_EQ(rig.Rows(), "Bass@0 Drums@0 Kicks@1 d1.wav@1 x@0 a.wav@0 b.wav@0 ");
        rig.owner.heard.clear();

        EXPECT_TRUE(rig.Press(key));
        EXPECT_EQ(rig.explorer->GetCurrentIndex(), 3) << chosen;
        const auto& rows = rig.explorer->GetItems();
        EXPECT_EQ(rows[5]->GetBorder().GetColour(), rig.explorer->GetStyle().borderColour) << chosen;
        EXPECT_EQ(rows[3]->GetBorder().GetColour(), juce::Colour(0xFFFFB040)) << chosen;
        EXPECT_TRUE(rig.Press(juce::KeyPress::upKey));   // Kicks, a folder: no cue
        EXPECT_TRUE(rig.Press(juce::KeyPress::downKey)); // back on d1.wav
        EXPECT_EQ(rig.owner.heard, (std::vector<std::string>{chosen, "cue d1.wav@1"}));
    }
}

TEST(SampleFolderExplorerTest, RowsBelowAProtectedFolderStayProtected)
{
    ExplorerRig rig;
    rig.explorer->SetFolder(rig.top.string(), false, true, false);
    rig.Choose("Drums");
    for (const auto& item : rig.explorer->GetItems())
    {
        EXPECT_EQ(item->GetRemoveButton(), nullptr) << item->getName();
    }
    ExplorerRig open;
    open.explorer->SetFolder(open.top.string(), false, false, false);
    open.Choose("Drums");
    open.Choose("a.wav");
    EXPECT_EQ(open.owner.heard, std::vector<std::string>{"load a.wav@0"});
    EXPECT_NE(open.explorer->GetItems()[3]->GetRemoveButton(), nullptr);
    juce::Image image(juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF1C2026));
        open.explorer->paintEntireComponent(g, false);
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "sample-folder-explorer"));
}

// In the user's area the rows form a tree: no remove buttons, folder
// glyphs that open and close; elsewhere folders show as banks.
TEST(SampleFolderExplorerTest, UserAreaRowsFormATree)
{
    ExplorerRig rig;
    rig.explorer->SetUserArea(true);
    rig.explorer->SetFolder(rig.top.string(), false, false, false);
    rig.Choose("Drums");
    for (const auto& item : rig.explorer->GetItems())
    {
        EXPECT_EQ(item->GetRemoveButton(), nullptr) << item->getName();
        EXPECT_NE(item->GetExplorerIcon(), nullptr) << item->getName();
        EXPECT_EQ(item->GetLogo(), nullptr) << item->getName();
    }
    const NewSampleBrowserItem& drums = *rig.explorer->GetItems()[1];
    ASSERT_TRUE(drums.IsFolder());
    ASSERT_NE(drums.GetFolderIcon(), nullptr);
    EXPECT_NE(drums.GetFolderIcon()->GetText(), "");
    juce::Image image(juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFF1C2026));
        rig.explorer->paintEntireComponent(g, false);
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "sample-folder-explorer-user"));

    ExplorerRig banks;
    banks.explorer->SetFolder(banks.top.string(), false, false, false);
    const NewSampleBrowserItem& bass = *banks.explorer->GetItems()[0];
    ASSERT_TRUE(bass.IsFolder());
    EXPECT_NE(bass.GetLogo(), nullptr);
    EXPECT_EQ(bass.GetFolderIcon(), nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
