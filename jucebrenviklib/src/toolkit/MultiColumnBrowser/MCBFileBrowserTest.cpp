/*
 * Builds browsers from markup over a temporary sounds folder on disk, then checks what the columns
 * show, what the bound path and the signals carry, and which files saving and deleting may touch.
 * The fixture writes its files and text parameters first; a test adds further files or a bound
 * path before Build() when the browser has to open on them. After a build, the tests drive the
 * browser through keys, clicks, slots and ParamChanged(), and compare row labels, nodes, parameter
 * bytes and the disk. Tests that build in a loop call StartOver() before each build. The last test
 * calls the file functions directly and needs no view.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBFileOperations.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserItem.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBBrowserListContainer.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBDispatcher.h"
#include "jucebrenviklib/src/toolkit/MultiColumnBrowser/MCBFileBrowser.h"
#include "jucebrenviklib/src/toolkit/SampleBrowser/fixtures/SampleBrowserRig.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{
namespace fs = std::filesystem;

// Each child's title starts with the popup's own name, such as "MessagePopup Title Icon" or
// "TextInputPopup Buttons 2", so two popups can stand in one view without sharing a component
// name.
std::string FileBrowserPopupChildren(const std::string& name)
{
    std::string view = "<smartcomponent title=\"" + name + R"( Title" x="0" y="0" w="300" h="20"/>
        <smartcomponent title=")" +
                       name + R"( Title Icon" x="0" y="0" w="20" h="20"/>
        <smartcomponent title=")" +
                       name + R"( Message" x="0" y="20" w="300" h="40"/>)";
    // Button 1 lands at x 10 and button 2 at x 110; at 80 wide they leave a gap of 20 between
    // them.
    for (int b = 1; b <= 2; ++b)
        view += "<smartcomponent title=\"" + name + " Buttons " + std::to_string(b) + "\" x=\"" +
                std::to_string(10 + 100 * (b - 1)) + R"(" y="100" w="80" h="20"/>)";
    return view;
}

// A browser's InitAfterAllGUILoaded() throws without both popups, so every view needs them once.
// The dispatcher tests cut this text off the front of Browser() by its length, so it has to stay
// the first part of that markup and come out the same on each call.
std::string FileBrowserPopups()
{
    // Only the text popup gets an editable textbox, under the title and message it shares in form
    // with the other popup.
    return R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
           FileBrowserPopupChildren("MessagePopup") +
           R"(</message-popup><text-input-popup title="TextInputPopup" x="0" y="0" w="300" h="150">)" +
           FileBrowserPopupChildren("TextInputPopup") +
           R"(<textbox title="TextInputPopup Text Entry" x="10" y="60" w="280" h="20" editable="1"/>)"
           "</text-input-popup>";
}

// A file browser over a sounds folder with factory and user content, in
// columns 120 wide inside a scrolling row.
class MCBFileBrowserTest : public ButtonTesting::ButtonFixture
{
protected:
    // Runs before any Build(), so the first read of the disk already finds these files.
    MCBFileBrowserTest()
    {
        // The path is kept as zero-padded bytes in a fixed block of 512; Text() and SetText() rely
        // on the padding to find where the text ends.
        model.params[20] = {"Path", {}, 0.0f, 0.0f, 512, std::vector<uint8_t>(512, 0)};
        model.params[21] = {"Name", {}, 0.0f, 0.0f, 128, std::vector<uint8_t>(128, 0)};
        // Each name checks one rule: b10 against B2 the natural order without regard to case,
        // Sub.WAV an extension in capitals, notes.txt a file filtered out beside an accepted one,
        // Empty a folder left with nothing to show, and .git a hidden folder. Mine.wav is the only
        // user content, directly in the root.
        for (const char* file :
             {"Sounds/Factory/Bass/b10.wav", "Sounds/Factory/Bass/B2.wav", "Sounds/Factory/Bass/Sub.WAV",
              "Sounds/Factory/Keys/Piano.wav", "Sounds/Factory/Keys/notes.txt",
              "Sounds/Factory/Empty/readme.txt", "Sounds/Factory/.git/hidden.wav", "Sounds/User/Mine.wav"})
            Touch(file);
        // The relative root-folder "Sounds" is looked up below this folder, so it must be set
        // before a build.
        builder.GetShared().mResourcesFolder = folder.Path();
    }

    // Takes a path relative to the temporary folder and makes missing parents. An existing file is
    // simply overwritten, so calling it again for the same path does no harm.
    void Touch(const std::string& relative)
    {
        const fs::path path = fs::path(folder.Path()) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }

    // Puts attributes inside the browser's opening tag, after the standard ones, and params
    // between that tag and the child components. Several tests search this text for exact pieces
    // and cut or replace them, trailing space included, so a change to the spacing or to an
    // attribute here must be matched there.
    std::string Browser(const std::string& attributes, const std::string& params = "")
    {
        return FileBrowserPopups() +
               R"(<MCBFileBrowser title="files" x="0" y="0" w="400" h="120" root-folder="Sounds" extensions=".wav"
                    user-folders-file="folders.json" zoomable-component="zoom" list-container="lists"
                    list-template="col" item-template="row" animation-duration-ms="0" )" +
               attributes + ">" + params +
               R"(<zoomablecomponent title="zoom" x="0" y="0" w="400" h="120" attached_comp="lists">
                    <flex-horizontal title="lists" x="0" y="0" w="400" h="120" adapt-to-children-length="1"/>
                  </zoomablecomponent>
                  <MCBBrowserlistcontainer title="col" x="0" y="0" w="120" h="120"/>
                  <MCBBrowsertextitem title="row" x="0" y="0" w="120" h="20" text="Row"
                    text-color="#FFC0C0C0" bg-color="#FF202020" text-color-active="#FF101010"
                    bg-active-color="#FFE0A030" bg-color-pre-selected="#FF3060A0"/>
                </MCBFileBrowser>)";
    }

    // The reference belongs to the view built last; it must be fetched again after StartOver() and
    // a new Build().
    MCBFileBrowser& Files() { return *Find<MCBFileBrowser>("files"); }

    // Gives one entry per slot, so a position in the result is also the row index. Rows far from
    // the view have no widget yet and read "?", which suits short columns only; a column that does
    // not exist throws through at().
    std::vector<std::string> Labels(uint64_t column)
    {
        std::vector<std::string> labels;
        const MCBBrowserListContainer* list = Files().GetColumns().at(column);
        for (uint64_t row = 0; row < list->GetSlotCount(); ++row)
            labels.push_back(list->GetItem(row) != nullptr ? list->GetItem(row)->GetText() : "?");
        return labels;
    }

    // Cuts at the first zero byte. A block filled to its last byte has none, and find() then gives
    // npos, which keeps the whole text.
    std::string Text(uint32_t id)
    {
        const std::vector<uint8_t>& bytes = model.params[id].data;
        const std::string text(bytes.begin(), bytes.end());
        return text.substr(0, text.find('\0'));
    }

    // Clears the block first, so a shorter path leaves no tail of the longer one before it. The
    // text must fit the block, 512 bytes for the path, as the copy does not check. Only the bytes
    // change here: a browser already built learns of it when the test calls ParamChanged().
    void SetText(uint32_t id, const std::string& text)
    {
        std::vector<uint8_t>& bytes = model.params[id].data;
        std::fill(bytes.begin(), bytes.end(), 0);
        std::copy(text.begin(), text.end(), bytes.begin());
    }

    // Gives the full path on disk, the form in which the bound parameter and SaveFile name a file.
    std::string Sounds(const std::string& relative)
    {
        return (fs::path(folder.Path()) / "Sounds" / relative).string();
    }

    // Passed as Browser()'s params to bind the path parameter to the selected item; a browser in a
    // dispatcher goes without it, since there the dispatcher holds the binding.
    static constexpr const char* kPathParam = R"(<multiple_params param="Path" title="selected-item"/>)";
};

// The first column shows what the root folders hold, then each column the
// folder chosen to its left: "Factory" first and "User" last, folders
// before files, natural order; hidden folders, other extensions and
// folders without an accepted file stay out.
TEST_F(MCBFileBrowserTest, ColumnsShowTheFoldersOnDiskInOrder)
{
    // Folders named User and Factory below the first level check that the order of names holds in
    // deeper columns too.
    for (const char* file :
         {"Sounds/Factory/Mix/User/x.wav", "Sounds/Factory/Mix/Factory/y.wav", "Sounds/Factory/Mix/b10/z.wav",
          "Sounds/Factory/Mix/B2/w.wav", "Sounds/Factory/Mix/a.wav"})
        Touch(file);
    ASSERT_EQ(Build(Browser("", kPathParam)), "");
    MCBFileBrowser& files = Files();
    ASSERT_EQ(files.GetColumns().size(), 2u);
    EXPECT_EQ(files.GetColumns()[0]->getName(), "List #0");
    EXPECT_EQ(files.GetColumns()[1]->getName(), "List #1");
    // Both root variants are merged into one column without a row of their own: Bass, Keys and Mix
    // come from Factory, Mine from User. Mine stands last because files follow folders, and labels
    // drop the extension.
    EXPECT_EQ(Labels(0), (std::vector<std::string>{"Bass", "Keys", "Mix", "Mine"}));
    EXPECT_EQ(Labels(1), (std::vector<std::string>{"B2", "b10", "Sub"}));
    std::vector<std::string> mix;
    // Nodes are addressed by the names shown in the tree, so the path starts at Mix and leaves out
    // the Factory root above it.
    for (const auto& child : files.GetRoot()->FindNodeByPath("Mix")->children)
        mix.emplace_back(child->GetDisplayName());
    // Each place follows from one rule: Factory leads, B2 precedes b10 because 2 is less than 10,
    // the file a follows the folders although its letter sorts before theirs, and User closes the
    // list even after files.
    EXPECT_EQ(mix, (std::vector<std::string>{"Factory", "B2", "b10", "a", "User"}));
    // The bound path is empty: the first leaf, marked as missing.
    ASSERT_NE(files.GetSelectedNode(), nullptr);
    // Bass is the first folder and B2 its first file, so that is where the search for a leaf ends.
    EXPECT_EQ(files.GetSelectedNode()->GetPath(), Sounds("Factory/Bass/B2.wav"));
    EXPECT_TRUE(files.IsDefaultItemMissing());
    EXPECT_EQ(files.GetColumns()[0]->GetSelectedIndex(), 0);
    EXPECT_EQ(files.GetColumns()[1]->GetSelectedIndex(), 0);
    // Columns sit side by side in the scrolling row.
    EXPECT_EQ(files.GetColumns()[1]->getX(), 120);
    const juce::Image picture = files.createComponentSnapshot(files.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(picture, "mcb_file_browser"));

    // A bound path whose file is gone takes the first leaf again and
    // announces an empty path, the file's stem, and no parent.
    std::vector<std::string> announced;
    // Connected after the build, so the signals of the first selection are not recorded. Each
    // handler keeps its own copy of the signal's name, because the loop variable is gone by the
    // time a signal arrives.
    for (const char* signal :
         {"ItemPathChanged", "ItemNameChanged", "ParentItemNameChanged", "FirstColumnItemNameChanged"})
        SignalOf<void(const std::string&)>(files, signal)
            .connect([&announced, signal](const std::string& text)
                     { announced.push_back(std::string(signal) + "=" + text); });
    SetText(20, Sounds("Factory/Bass/Gone.wav"));
    files.ParamChanged(20);
    // The file lies two folders deep, so its parent, b10, and its first-column entry, Mix, differ
    // and the two signals can be told apart.
    SetText(20, Sounds("Factory/Mix/b10/z.wav"));
    files.ParamChanged(20);
    EXPECT_EQ(announced, (std::vector<std::string>{
                             "ItemPathChanged=", "ItemNameChanged=Gone", "ParentItemNameChanged=",
                             "FirstColumnItemNameChanged=", "ItemPathChanged=z.wav", "ItemNameChanged=z",
                             "ParentItemNameChanged=b10", "FirstColumnItemNameChanged=Mix"}));
    EXPECT_FALSE(files.IsDefaultItemMissing());
    // Mix, b10 and z.wav take one column each; the file is the only row of the third.
    EXPECT_EQ(files.GetColumns()[2]->GetSelectedIndex(), 0);
}

// The declaration decides what is read: "wildcards" keeps only its "*"
// pieces (a lone "*" accepts names without extension, folders included)
// and is announced as legacy, as is a browser with no extension list at
// all, which takes every entry that is not a link, hidden and ignored
// folders included. An ignore list starting with "all" enters no folder
// below the first column, and a folder whose name has an accepted
// extension is read although listed.
TEST_F(MCBFileBrowserTest, TheDeclarationChoosesWhatIsRead)
{
    // Old and all serve the ignore lists, Deep has a file both beside and inside a subfolder, and
    // Samples.wav is a folder that looks like a file with an accepted extension.
    for (const char* file : {"Sounds/Factory/noext", "Sounds/Factory/x.aif", "Sounds/Factory/Old/o.wav",
                             "Sounds/Factory/all/a.wav", "Sounds/Factory/Deep/Sub/d.wav",
                             "Sounds/Factory/Deep/top.wav", "Sounds/Factory/Samples.wav/s.wav"})
        Touch(file);
    // One link points to an accepted file and one to a folder with an accepted file, so only the
    // fact that they are links can keep them out.
    fs::create_symlink(Sounds("Factory/Bass/B2.wav"), Sounds("Factory/Bass/link.wav"));
    fs::create_directory_symlink(Sounds("Factory/Keys"), Sounds("Factory/KeysLink"));
    struct Case
    {
        // Markup added for the case, then what is expected: the parsed extension list, the labels
        // of the first column, and the labels inside Deep.
        std::string attributes;
        std::vector<std::string> extensions;
        std::vector<std::string> firstColumn;
        std::vector<std::string> deep;
    };
    // In the first case "aif" has no star and is dropped, so x.aif stays out while noext comes in.
    // In the second nothing is filtered, so Empty appears because its readme.txt now counts. In
    // the third Deep shows only top, as Sub lies below the first column, and the listed
    // Samples.wav still shows while Old does not.
    const Case cases[] = {
        {R"(wildcards="*.wav;aif;*")",
         {".wav", ""},
         {"all", "Bass", "Deep", "Keys", "Old", "Samples", "Mine", "noext"},
         {"Sub", "top"}},
        {R"(ignore-folder="Old")",
         {},
         {"", "all", "Bass", "Deep", "Empty", "Keys", "Old", "Samples", "Mine", "noext", "x"},
         {"Sub", "top"}},
        {R"(extensions=".wav" ignore-folder="all;Old;Samples.wav")",
         {".wav"},
         {"Bass", "Deep", "Keys", "Samples", "Mine"},
         {"top"}},
    };
    for (const Case& c : cases)
    {
        std::string view = Browser(c.attributes, kPathParam);
        // Removes the standard extensions attribute, 17 characters long, so that the case alone
        // decides. The case's attributes come later in the text, so the first match is the
        // standard one.
        view.erase(view.find(R"(extensions=".wav")"), 17);
        // The old view goes before the capture starts, and the capture must exist before Build(),
        // because the legacy warning is written while the browser is being built.
        StartOver();
        ::Brenvik::testing::LogCapture log({"gui"}, kLogWarning);
        ASSERT_EQ(Build(view), "") << c.attributes;
        MCBFileBrowser& files = Files();
        EXPECT_EQ(files.GetExtensions(), c.extensions) << c.attributes;
        EXPECT_EQ(Labels(0), c.firstColumn) << c.attributes;
        // A folder the browser left out gives an empty list, so a wrong tree fails the comparison
        // instead of following a null node.
        const auto children = [&](const char* folderName, bool withExtension)
        {
            std::vector<std::string> names;
            if (const MCBTreeNode* node = files.GetRoot()->FindNodeByPath(folderName))
                for (const auto& child : node->children)
                    names.emplace_back(withExtension ? child->GetName() : child->GetDisplayName());
            return names;
        };
        EXPECT_EQ(children("Deep", false), c.deep) << c.attributes;
        // Names with their extension are compared here, so Sub.WAV also shows that the spelling on
        // disk is kept. The result is the same for all three cases.
        EXPECT_EQ(children("Bass", true), (std::vector<std::string>{"B2.wav", "b10.wav", "Sub.WAV"}))
            << "no link, " << c.attributes;
        const std::vector<std::string> legacy = log.Matching("MCBFileBrowser uses legacy attribute");
        // True only for the third case, so the first two must each warn exactly once and the third
        // not at all.
        const bool listed = c.attributes.find("extensions") != std::string::npos;
        ASSERT_EQ(legacy.size(), listed ? 0u : 1u) << c.attributes;
        if (listed)
            continue;
        const auto line = ::Brenvik::testing::LogCapture::Split(legacy.front());
        EXPECT_EQ(line.level, "warning");
        // The message starts with the browser's title and names "wildcards" even for the case that
        // declares neither attribute.
        EXPECT_EQ(line.text, "files MCBFileBrowser uses legacy attribute \"wildcards\", should be ported to "
                             "\"extensions\" and format should be adapted.");
    }
}

// The browser's glyphs mark entries and categories: a chosen row shows the
// active glyph, a pre-selected one keeps the normal glyph.
TEST_F(MCBFileBrowserTest, RowsShowTheBrowsersGlyphsForTheirKind)
{
    // Four different glyphs, so each row's text tells both its kind and whether it counts as
    // chosen.
    ASSERT_EQ(Build(Browser(R"(leaf-icon-text="L" leaf-icon-text-active="LA" node-icon-text="N"
                               node-icon-text-active="NA")",
                            kPathParam)),
              "");
    MCBFileBrowser& files = Files();
    // A row without a widget gives "?", which matches none of the four glyphs and so fails the
    // check.
    const auto glyph = [&](uint64_t column, uint64_t row)
    {
        const IMCBBrowserItem* item = files.GetColumns().at(column)->GetItem(row);
        return item != nullptr ? item->GetIconText() : std::string("?");
    };
    // Bass and its B2 are chosen.
    EXPECT_EQ(glyph(0, 0), "NA");
    // Keys is a folder off the chosen path and b10 a file off it, so both keep the normal glyph.
    EXPECT_EQ(glyph(0, 1), "N");
    EXPECT_EQ(glyph(1, 0), "LA");
    EXPECT_EQ(glyph(1, 1), "L");
    files.setVisible(true);
    EXPECT_TRUE(files.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    // Down moves the pre-selection from B2 to b10 while B2 stays the chosen file, which is why row
    // 0 keeps "LA" below.
    ASSERT_EQ(files.GetPreSelectedNode()->GetName(), "b10.wav");
    EXPECT_EQ(glyph(1, 1), "L");
    EXPECT_EQ(glyph(1, 0), "LA");
}

// A recolouring of the chosen rows' background reaches the columns made
// after it, and every column carries the template column's effects.
TEST_F(MCBFileBrowserTest, LaterColumnsKeepTheRecolouringAndTheTemplatesEffects)
{
    std::string view = Browser("", kPathParam);
    const std::string column = R"(<MCBBrowserlistcontainer title="col" x="0" y="0" w="120" h="120")";
    // Guards the replace() that follows, which would throw if the text were not found.
    ASSERT_NE(view.find(column), std::string::npos);
    // The searched text stops before the tag's closing bracket, so the effect attributes land
    // inside the template's opening tag.
    view.replace(view.find(column), column.size(),
                 column + R"( fx1="drop-shadow" fx1-drop-shadow-radius="4")");
    ASSERT_EQ(Build(view), "");
    MCBFileBrowser& files = Files();
    SignalInfo slot;
    ASSERT_TRUE(files.GetSlot("SetItemsBGActiveColor", slot));
    // boost::any_cast needs the exact function type the slot was stored with and throws for any
    // other. The colour is passed as hex text with alpha first and no "#".
    boost::any_cast<std::function<void(const std::string&)>>(slot.object)("FF112233");

    // An ASSERT cannot be used in a lambda that returns a value, so a missing item is reported by
    // EXPECT and the default colour is returned in its place.
    const auto onBackground = [](const IMCBBrowserItem* item)
    {
        EXPECT_NE(item, nullptr);
        return item != nullptr
                   ? juce::Colour(item->GetAttributesMap().GetEntry("bg-active-color").getter(*item))
                   : juce::Colour();
    };
    EXPECT_EQ(onBackground(files.GetColumns().at(1)->GetItem(0)), juce::Colour(0xFF112233u));
    // The chosen path fills two columns, so index 2 is a column made after the recolouring. Its
    // item template is examined instead of a row, since the rows take their look from it.
    MCBBrowserListContainer* later = files.GetOrCreateList(2);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(onBackground(later->GetItemTemplate()), juce::Colour(0xFF112233u));
    for (MCBBrowserListContainer* shown : files.GetColumns())
        EXPECT_EQ(shown->GetComponentFX().size(), 1u) << shown->getName();
}

// Keys move the pre-selection, return chooses it, writes the bound path
// and the item signals, and closes the browser; a click does the same.
TEST_F(MCBFileBrowserTest, KeysAndClicksChooseAFile)
{
    // Set before the build, so the browser opens on Piano.wav and not on the first leaf.
    SetText(20, Sounds("Factory/Keys/Piano.wav"));
    ASSERT_EQ(Build(Browser("", kPathParam)), "");
    MCBFileBrowser& files = Files();
    ASSERT_NE(files.GetSelectedNode(), nullptr);
    EXPECT_EQ(files.GetSelectedNode()->GetName(), "Piano.wav");
    EXPECT_FALSE(files.IsDefaultItemMissing());
    // Keys is row 1 of the first column, after Bass.
    EXPECT_EQ(files.GetColumns()[0]->GetSelectedIndex(), 1);
    EXPECT_EQ(Labels(1), (std::vector<std::string>{"Piano"}));

    std::vector<std::string> names;
    SignalOf<void(const std::string&)>(files, "ItemNameChanged")
        .connect([&](const std::string& n) { names.push_back(n); });
    files.setVisible(true);
    // Back to the categories, up to Bass (whose files show), into it and
    // down one.
    EXPECT_TRUE(files.keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_TRUE(files.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    ASSERT_NE(files.GetPreSelectedNode(), nullptr);
    EXPECT_EQ(files.GetPreSelectedNode()->GetName(), "Bass");
    EXPECT_EQ(Labels(1), (std::vector<std::string>{"B2", "b10", "Sub"}));
    // Right enters Bass at its first row, B2, and down moves on to b10.
    EXPECT_TRUE(files.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_TRUE(files.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(files.GetPreSelectedNode()->GetName(), "b10.wav");
    EXPECT_EQ(Text(20), Sounds("Factory/Keys/Piano.wav")) << "a pre-selection is no choice";
    EXPECT_TRUE(files.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(Text(20), Sounds("Factory/Bass/b10.wav"));
    // One entry after five keys: moving the pre-selection announced nothing, and the choice gave
    // the file's name without its extension.
    EXPECT_EQ(names, (std::vector<std::string>{"b10"}));
    EXPECT_FALSE(files.isVisible()) << "return closes the browser";

    // A click on a row of the open browser chooses it the same way.
    files.OpenBrowser();
    ASSERT_EQ(files.GetColumns().size(), 2u);
    EXPECT_EQ(files.GetSelectedNode()->GetName(), "b10.wav");
    // Row 2 is Sub, after B2 and b10.
    IMCBBrowserItem* sub = files.GetColumns()[1]->GetItem(2);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetText(), "Sub");
    Click(*sub);
    // The path written keeps the spelling on disk, with the extension in capitals, although the
    // row shows only "Sub".
    EXPECT_EQ(Text(20), Sounds("Factory/Bass/Sub.WAV"));
    EXPECT_FALSE(files.isVisible());
}

// Build() answers with the error text, which is empty on success, so each case looks for its
// message inside that answer.
TEST_F(MCBFileBrowserTest, BadDeclarationsStopTheBuild)
{
    struct Case
    {
        std::string attributes;
        std::string dropped;
        std::string error;
    };
    // The first case removes the standard item-template so that the wrong name is the only one
    // declared. The second keeps the standard extensions and adds wildcards to bring both
    // together. The third adds nothing and only removes the root folder.
    const Case cases[] = {
        {R"(item-template="nothing")", R"(item-template="row" )",
         "The declared item template nothing could not be found !"},
        {R"(wildcards="*.wav")", "", "cannot use both attributes 'wildcards' and 'extensions'"},
        {"", R"(root-folder="Sounds" )", "Attribute (root-folder) required not defined"},
    };
    for (const auto& [attributes, dropped, error] : cases)
    {
        std::string view = Browser(attributes);
        // Cases without a text to drop skip the search, so the markup then changes only by the
        // added attributes.
        if (!dropped.empty())
            view.replace(view.find(dropped), dropped.size(), "");
        StartOver();
        EXPECT_NE(Build(view).find(error), std::string::npos) << attributes;
    }
}

// With "uses-sample-folder" the roots lie in the sample manager's folder,
// category first; an editor without one, or without a sample folder, reads
// the resources folder.
TEST_F(MCBFileBrowserTest, TheSampleFolderHoldsTheRootsWhenAsked)
{
    // Both trees put Factory above Sounds, the reverse of the fixture's own files. Pads lies only
    // in the sample folder and Keys only below the resources folder, so the first column tells
    // which base was read; none of the fixture's Bass files may appear.
    Touch("Samples/Factory/Sounds/Pads/Warm.wav");
    Touch("Factory/Sounds/Keys/Organ.wav");
    testing::RootSamplesManager samples;
    struct Case
    {
        WrapperLib::ISamplesManager* manager;
        std::string root;
        std::string base;
        std::vector<std::string> firstColumn;
    };
    const std::string samplesFolder = (fs::path(folder.Path()) / "Samples").string();
    // The three rounds cover a manager with a folder, a manager whose folder is empty, and no
    // manager at all; the last two must give the same result.
    const Case cases[] = {
        {&samples, samplesFolder, samplesFolder + "/", {"Pads"}},
        {&samples, "", "", {"Keys"}},
        {nullptr, "", "", {"Keys"}},
    };
    for (const auto& [manager, root, base, firstColumn] : cases)
    {
        samples.root = root;
        // Set before the build, since the base folder is worked out while the browser is being
        // made.
        builder.GetShared().mSamplesManager = manager;
        StartOver();
        ASSERT_EQ(Build(Browser(R"(uses-sample-folder="1")", kPathParam)), "") << root;
        // The base folder is expected to end in exactly one slash, so one is added only where the
        // temporary path lacks it.
        const std::string resources = folder.Path() + (folder.Path().back() == '/' ? "" : "/");
        EXPECT_EQ(Files().GetBaseFolder(), base.empty() ? resources : base) << root;
        EXPECT_EQ(Labels(0), firstColumn) << root;
    }
    // The manager is a local of this test while the fixture outlives it, so the shared pointer is
    // cleared before the local is gone.
    builder.GetShared().mSamplesManager = nullptr;
}

// Rows are made only near the view: a column of 100 files with rows 20
// high in a column 120 high holds three screens of widgets.
TEST_F(MCBFileBrowserTest, LongColumnsMakeTheirRowsLazily)
{
    // In natural order f2 comes before f10, so a file's number is also its row: f50 is row 50.
    for (int i = 0; i < 100; ++i)
        Touch("Sounds/User/Many/f" + std::to_string(i) + ".wav");
    SetText(20, Sounds("User/Many/f50.wav"));
    ASSERT_EQ(Build(Browser("", kPathParam)), "");
    MCBBrowserListContainer& column = *Files().GetColumns().at(1);
    ASSERT_EQ(column.GetSlotCount(), 100u);
    uint64_t made = 0;
    for (uint64_t row = 0; row < 100; ++row)
        made += column.GetItem(row) != nullptr ? 1 : 0;
    // A screen is 120 / 20 = 6 rows, so three screens are 18. The limit of 40 leaves room for two
    // such stretches, 36 rows, and is still far below the 100 files.
    EXPECT_LE(made, 40u) << "three screens around each row asked for";
    ASSERT_NE(column.GetItem(50), nullptr) << "the selected row exists";
    EXPECT_EQ(column.GetItem(50)->GetText(), "f50");
    // Row 99 lies nine rows past 90, so a single call there has to reach the end of the column.
    column.CreateRowsAround(90);
    EXPECT_NE(column.GetItem(99), nullptr);
}

// A column opened on a chosen file shows that row in the middle of the
// column, not at its edge; a step down from there scrolls nothing.
TEST_F(MCBFileBrowserTest, AnOpenedColumnCentresItsChosenRow)
{
    // With 100 rows there is enough above and below row 50 for the view to centre it without
    // meeting either end of the column.
    for (int i = 0; i < 100; ++i)
        Touch("Sounds/User/Many/f" + std::to_string(i) + ".wav");
    SetText(20, Sounds("User/Many/f50.wav"));
    ASSERT_EQ(Build(Browser("", kPathParam)), "");
    Files().setVisible(true);
    Files().OpenBrowser();
    MCBBrowserListContainer& column = *Files().GetColumns().at(1);
    ASSERT_EQ(column.GetSlotCount(), 100u);
    const IMCBBrowserItem* chosen = column.GetItem(50);
    ASSERT_NE(chosen, nullptr);
    // Distance in pixels from the middle of the view to the middle of the row, positive when the
    // row lies lower. With rows 20 high, row 50 has its middle at 1010; a view starting at 950 has
    // its middle at 950 + 60 = 1010, which gives 0.
    const auto middle = [&column](const IMCBBrowserItem& item)
    {
        const int top = column.GetViewport().getViewPositionY();
        return item.getY() + item.getHeight() / 2 - (top + column.getHeight() / 2);
    };
    // One row height of tolerance. A view starting at 900, with the row at its lower edge, would
    // give 50 and fail.
    EXPECT_LE(std::abs(middle(*chosen)), 20) << "view at " << column.GetViewport().getViewPositionY();
    const int top = column.GetViewport().getViewPositionY();
    // Row 51 spans 1020 to 1040 and a centred view about 950 to 1070, so the row is already in
    // sight and the view must not move.
    EXPECT_TRUE(Files().keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(column.GetViewport().getViewPositionY(), top);
}

// Deleting asks first and acts only on user content: a factory file has no
// delete action at all and stays on disk even when asked directly.
TEST_F(MCBFileBrowserTest, DeletionNeverTouchesFactoryFiles)
{
    // Opens the browser on a user file, so the node to delete is simply the selected one.
    SetText(20, Sounds("User/Mine.wav"));
    Touch("Sounds/User/Held.wav");
    ASSERT_EQ(Build(Browser("", kPathParam)), "");
    MCBFileBrowser& files = Files();
    MCBTreeNode* mine = files.GetSelectedNode();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetName(), "Mine.wav");
    // The first column reads Bass, Keys, Held, Mine, so row 2 is a user file and row 0 a factory
    // folder.
    EXPECT_TRUE(files.GetItemInfo(0, 2).isDeletable);
    EXPECT_FALSE(files.GetItemInfo(0, 0).isDeletable) << "a factory folder";

    MCBTreeNode* factory = files.GetRoot()->FindNodeByPath("Bass/B2.wav");
    ASSERT_NE(factory, nullptr);
    EXPECT_TRUE(factory->isFactory);
    // Called without the question, which shows that the refusal lies in DeleteItem() itself and
    // not only in the missing action on the row.
    EXPECT_FALSE(files.DeleteItem(*factory));
    EXPECT_TRUE(fs::exists(Sounds("Factory/Bass/B2.wav")));

    // A removal that fails keeps the question up; Ok then removes the file
    // and closes it.
    const auto shown = [&](std::string_view name) -> MCBTreeNode*
    {
        // Looks the entry up by its shown name on each call. The tree owns its nodes, so a pointer
        // kept from before a removal could not be used to ask whether the entry is still there.
        for (const auto& child : files.GetRoot()->children)
            if (child != nullptr && child->GetDisplayName() == name)
                return child.get();
        return nullptr;
    };
    MCBTreeNode* held = shown("Held");
    ASSERT_NE(held, nullptr);
    MessagePopup& popup = *Find<MessagePopup>("MessagePopup");
    files.DeleteItemWithConfirmation(held);
    // The file disappears while the question is up, so Ok finds nothing to remove; the click
    // answers false and the entry stays.
    fs::remove(Sounds("User/Held.wav"));
    EXPECT_FALSE(popup.OnButtonClicked(popup.GetButtonComponent(0)));
    EXPECT_NE(shown("Held"), nullptr) << "a refused removal keeps the entry";

    // Asked while the question for Held is still open; the next Ok must act on Mine alone.
    files.DeleteItemWithConfirmation(mine);
    EXPECT_TRUE(fs::exists(Sounds("User/Mine.wav"))) << "nothing goes before the answer";
    EXPECT_TRUE(popup.OnButtonClicked(popup.GetButtonComponent(0)));
    EXPECT_FALSE(fs::exists(Sounds("User/Mine.wav")));
    EXPECT_EQ(files.GetRoot()->FindNodeByPath("Mine.wav"), nullptr);
    // Held is still listed although its file is gone from disk: a deletion takes out the one entry
    // and does not read the folders again.
    EXPECT_EQ(Labels(0), (std::vector<std::string>{"Bass", "Keys", "Held"}));
}

// The sound-design mode edits the factory content: its files offer
// removal, are removed and are saved over; without it they are never
// touched.
TEST_F(MCBFileBrowserTest, TheSoundDesignModeEditsFactoryFiles)
{
    // The text written to the marker file, and whether factory content may then be changed.
    const std::pair<const char*, bool> modes[] = {{"0", false}, {"1", true}};
    for (const auto& [marker, editable] : modes)
    {
        // XDG_DATA_DIRS names the folders for data shared by the whole machine. Pointing it at a
        // fresh folder makes the browser read this round's marker, whatever the machine running
        // the test holds. It must be in place before the browser is built.
        Brenvik::testing::TempFolder machineData;
        machineData.Write("Brenvik/sounddesignmode.txt", marker);
        Brenvik::testing::ScopedEnvironment dataFolders{"XDG_DATA_DIRS", machineData.Path().c_str()};
        // Every round starts with the file on disk, whatever the one before did to it.
        Touch("Sounds/Factory/Bass/B2.wav");
        StartOver();
        ASSERT_EQ(Build(Browser("", kPathParam)), "");
        MCBFileBrowser& files = Files();
        EXPECT_EQ(files.GetItemInfo(0, 0).isDeletable, editable)
            << "the factory folder Bass, marker " << marker;

        std::vector<std::string> saved;
        SignalOf<void(const std::string&)>(files, "SaveFile")
            .connect([&](const std::string& path) { saved.push_back(path); });
        MCBTreeNode* factory = files.GetRoot()->FindNodeByPath("Bass/B2.wav");
        ASSERT_NE(factory, nullptr);
        // OnItemAction() saves to the selected entry, so the file must be truly chosen and not
        // just pre-selected.
        files.SelectItem(factory, /*preSelect=*/false, /*navigation=*/false);
        files.OnItemAction();
        // Without the mode the list stays empty: the refused save sends no signal at all.
        EXPECT_EQ(saved, editable ? std::vector<std::string>{Sounds("Factory/Bass/B2.wav")}
                                  : std::vector<std::string>{})
            << marker;

        // Fetched again and not carried over from before the save, so the test does not depend on
        // the tree staying the same through it.
        factory = files.GetRoot()->FindNodeByPath("Bass/B2.wav");
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(files.DeleteItem(*factory), editable) << marker;
        EXPECT_EQ(fs::exists(Sounds("Factory/Bass/B2.wav")), !editable) << marker;
    }
}

// User folders persist in their JSON file; a folder added twice (once
// through a link) stays one entry, a missing one is refused with the
// popup, and its files show in the first column's folder.
TEST_F(MCBFileBrowserTest, UserFoldersPersistInTheirFile)
{
    ::Brenvik::testing::LogCapture log({"filesystem"}, kLogDebug);
    // The folder lies outside Sounds, so it can appear only through the user folder list.
    Touch("Elsewhere/Drums/kick.wav");
    const std::string elsewhere = (fs::path(folder.Path()) / "Elsewhere").string();
    // A second path to the same folder; comparing the two paths as text would not find the
    // duplicate.
    fs::create_directory_symlink(elsewhere, fs::path(folder.Path()) / "link");
    ASSERT_EQ(Build(Browser("", kPathParam)), "");
    MCBFileBrowser& files = Files();
    files.AddUserPath(elsewhere);
    files.AddUserPath((fs::path(folder.Path()) / "link").string());
    const std::string listFile = (fs::path(folder.Path()) / "folders.json").string();
    // The list stores the canonical path, with links resolved, so both spellings come down to the
    // same single entry.
    EXPECT_EQ(ReadUserFolderList(listFile), (std::vector<std::string>{fs::canonical(elsewhere).string()}));
    const std::vector<std::string> first = Labels(0);
    // The row is searched for by name, and its position is then used as the row index, because
    // Labels() gives one entry per row.
    const auto at = std::find(first.begin(), first.end(), "Elsewhere");
    ASSERT_NE(at, first.end()) << "a user folder shows in the first column";
    EXPECT_TRUE(files.GetItemInfo(0, static_cast<uint64_t>(at - first.begin())).isDeletable);

    files.AddUserPath("/nowhere/at/all");
    // Counted before "/" is tried, so the number covers the missing folder alone.
    EXPECT_EQ(log.Matching("Tried to add unsupported user path to MCB : files").size(), 1u);
    EXPECT_TRUE(Find<MessagePopup>("MessagePopup")->isVisible());
    files.AddUserPath("/");
    EXPECT_EQ(ReadUserFolderList(listFile).size(), 1u) << "a whole drive is refused";

    // Removing a user folder only takes it off the list and out of the browser; unlike
    // DeleteItem(), it leaves the files alone.
    files.RemoveUserPath(elsewhere, true);
    EXPECT_TRUE(ReadUserFolderList(listFile).empty());
    EXPECT_TRUE(fs::exists(elsewhere + "/Drums/kick.wav")) << "the folder stays on disk";
}

// Save As writes only a valid name inside the user directory; the target is
// announced through "SaveFile".
TEST_F(MCBFileBrowserTest, SaveAsStaysInsideTheUserDirectory)
{
    // With this attribute the build makes the user directory itself, as the next checks expect to
    // find it on disk.
    ASSERT_EQ(Build(Browser(R"(create-user-directory="1")", kPathParam)), "");
    MCBFileBrowser& files = Files();
    const std::string userDirectory = files.GetUserDirectory();
    EXPECT_TRUE(fs::is_directory(userDirectory));
    // The path asked about names no existing file; only its place below the User root counts.
    EXPECT_TRUE(IsInsideFolder(Sounds("User"), userDirectory + "/x.wav"));
    struct Case
    {
        const char* name;
        bool accepted;
    };
    // The refused names would climb out of the directory, reach into a subfolder, start with a
    // space, end in a dot or be empty.
    const Case cases[] = {{"Kick", true},   {"../../escape", false}, {"a/b", false}, {"..", false},
                          {" lead", false}, {"dot.", false},         {"", false}};
    for (const Case& c : cases)
    {
        const std::optional<std::string> target = SaveAsTarget(userDirectory, c.name, ".wav");
        EXPECT_EQ(target.has_value(), c.accepted) << c.name;
    }
    // The extension is added to the typed name, so "Kick" becomes Kick.wav directly in the user
    // directory.
    EXPECT_EQ(*SaveAsTarget(userDirectory, "Kick", ".wav"), (fs::path(userDirectory) / "Kick.wav").string());

    std::vector<std::string> saved;
    SignalOf<void(const std::string&)>(files, "SaveFile")
        .connect([&](const std::string& p) { saved.push_back(p); });
    // Saving over the selected factory file is refused.
    files.OnItemAction();
    // No path was bound, so the selected entry is the first leaf, the factory file B2.wav.
    EXPECT_TRUE(saved.empty());
}

// Two browsers in one place: the view's commands and the item signals go
// through the active one; a path only the second holds activates it; the
// active browser's close request closes the group.
TEST_F(MCBFileBrowserTest, DispatcherForwardsToTheActiveBrowser)
{
    // A second root with a file that the first browser cannot find in Sounds.
    Touch("Other/Factory/Pads/Warm.wav");
    std::string first = Browser("");
    std::string second = Browser(R"(root-folder="Other")");
    // Both texts start with the popups; they are cut off here and added once for the whole view,
    // so that their names stay unique.
    for (std::string* view : {&first, &second})
        view->erase(0, FileBrowserPopups().size());
    second.replace(second.find(R"(title="files")"), 13, R"(title="pads")");
    // The second text now holds two root folders. Removing the standard one, 21 characters with
    // its space, leaves only "Other".
    second.replace(second.find(R"(root-folder="Sounds" )"), 21, "");
    // Every component of a view has a name of its own.
    for (const std::string name : {"zoom", "lists", "col", "row"})
        for (size_t at = second.find('"' + name + '"'); at != std::string::npos;
             at = second.find('"' + name + '"', at + 1))
            second.replace(at + 1, name.size(), "pads " + name);
    // The path is bound to the dispatcher and not to the browsers, so it is the dispatcher that
    // picks the browser for a path.
    ASSERT_EQ(Build(FileBrowserPopups() +
                    R"(<MCBDispatcher title="group" x="0" y="0" w="400" h="120" default-browser="files">)" +
                    kPathParam + first + second + "</MCBDispatcher>"),
              "");
    MCBDispatcher& group = *Find<MCBDispatcher>("group");
    ASSERT_EQ(group.GetBrowsers().size(), 2u);
    // The browsers are listed in the order they were declared: files is index 0 and pads index 1.
    IMCBBrowser& files = *group.GetBrowsers()[0];
    IMCBBrowser& pads = *group.GetBrowsers()[1];
    EXPECT_EQ(group.GetActiveBrowser(), &files);
    EXPECT_FALSE(pads.isVisible());

    std::vector<int> active;
    SignalOf<void(int)>(group, "ActiveBrowserChanged").connect([&](int i) { active.push_back(i); });
    std::vector<std::string> names;
    SignalOf<void(const std::string&)>(group, "ItemNameChanged")
        .connect([&](const std::string& n) { names.push_back(n); });
    group.ActivateBrowser(0);
    EXPECT_TRUE(active.empty()) << "the active browser again changes nothing";

    // A signal of the inactive browser is not passed on.
    pads.EmitItemSignal(MCBItemNameChanged, "quiet");
    files.EmitItemSignal(MCBItemNameChanged, "loud");
    EXPECT_EQ(names, (std::vector<std::string>{"loud"}));

    SetText(20, (fs::path(folder.Path()) / "Other/Factory/Pads/Warm.wav").string());
    // Sent to the group alone; that pads becomes active shows the group asked its browsers for the
    // path.
    group.ParamChanged(20);
    EXPECT_EQ(group.GetActiveBrowser(), &pads);
    EXPECT_EQ(active, (std::vector<int>{1}));
    EXPECT_TRUE(pads.isVisible());
    EXPECT_FALSE(files.isVisible());

    // A negative index names no browser: every one hides.
    SignalInfo slot;
    ASSERT_TRUE(group.GetSlot("ChangeActiveBrowserIndex", slot));
    boost::any_cast<std::function<void(int)>>(slot.object)(-1);
    // Hiding every browser is announced like any other change, with the index -1.
    EXPECT_EQ(active, (std::vector<int>{1, -1}));
    EXPECT_FALSE(pads.isVisible());
    EXPECT_FALSE(files.isVisible());
    boost::any_cast<std::function<void(int)>>(slot.object)(1);
    EXPECT_EQ(active, (std::vector<int>{1, -1, 1}));
    EXPECT_TRUE(pads.isVisible());

    group.setVisible(true);
    pads.CloseBrowser();
    EXPECT_FALSE(group.isVisible()) << "the active browser's close closes the group";
    // Only the group is hidden. The browser keeps its own visible flag, so showing the group again
    // shows it as well.
    EXPECT_TRUE(pads.isVisible());
}

// The view's commands are slots of a browser and of its dispatcher alike;
// the dispatcher's run on its active browser.
TEST_F(MCBFileBrowserTest, DispatcherOffersTheBrowsersCommands)
{
    std::string files = Browser("");
    files.erase(0, FileBrowserPopups().size());
    ASSERT_EQ(Build(FileBrowserPopups() +
                    R"(<MCBDispatcher title="group" x="0" y="0" w="400" h="120" default-browser="files">)" +
                    kPathParam + files + "</MCBDispatcher>"),
              "");
    MCBDispatcher& group = *Find<MCBDispatcher>("group");
    IMCBBrowser& browser = *group.GetBrowsers().at(0);
    SignalInfo slot;
    // Commands that both levels must offer; RefreshData is checked on the browser alone.
    for (const char* name : {"Next", "Previous", "NavigateToNext", "NavigateToPrevious", "Validate", "Back",
                             "ToggleVisibleBrowser", "SelectRandom", "OpenBrowser", "CloseBrowser"})
    {
        EXPECT_TRUE(browser.GetSlot(name, slot)) << name;
        EXPECT_TRUE(group.GetSlot(name, slot)) << name;
    }
    EXPECT_TRUE(browser.GetSlot("RefreshData", slot));

    group.setVisible(true);
    // The same variable took every slot looked up before and now holds RefreshData, so the close
    // command has to be fetched again before it is called.
    ASSERT_TRUE(group.GetSlot("CloseBrowser", slot));
    boost::any_cast<std::function<void()>>(slot.object)();
    EXPECT_FALSE(group.isVisible()) << "the active browser closed, and with it the group";
}

// Calls the removal and list functions on plain paths, with no browser or view, so each result can
// be checked by itself.
TEST(MCBFileOperationsTest, RemovalStaysInsideTheUserFolders)
{
    Brenvik::testing::TempFolder temp;
    const fs::path base(temp.Path());
    fs::create_directories(base / "User/sub");
    fs::create_directories(base / "Factory");
    std::ofstream(base / "User/a.wav") << "a";
    std::ofstream(base / "User/sub/b.wav") << "b";
    std::ofstream(base / "Factory/f.wav") << "f";
    // A link inside the user folder whose target is factory content, used to see which of the two
    // a removal takes.
    fs::create_symlink(base / "Factory/f.wav", base / "User/link.wav");
    const std::vector<std::string> user = {(base / "User").string()};
    std::string error;
    struct Case
    {
        fs::path path;
        MCBRemoveResult result;
    };
    // The first path starts inside User as text but leads to Factory, so the check has to resolve
    // the dots. The user folder itself counts as outside its own content. A folder that still has
    // files is not emptied, and a missing file has a result of its own, apart from Refused and
    // Failed.
    const Case cases[] = {
        {base / "User/../Factory/f.wav", MCBRemoveResult::Refused},
        {base / "Factory/f.wav", MCBRemoveResult::Refused},
        {base / "User", MCBRemoveResult::Refused},
        {base / "User/sub", MCBRemoveResult::Failed}, // not empty
        {base / "User/nothing.wav", MCBRemoveResult::Missing},
        {base / "User/link.wav", MCBRemoveResult::Removed}, // the link, not its target
        {base / "User/a.wav", MCBRemoveResult::Removed},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(RemoveUserFile(c.path.string(), user, error), c.result) << c.path;
    }
    // Checked after all removals: the link's target and the file in the folder that could not be
    // removed are both still there.
    EXPECT_TRUE(fs::exists(base / "Factory/f.wav"));
    EXPECT_TRUE(fs::exists(base / "User/sub/b.wav"));

    // Malformed list files read as empty; strings inside the array count.
    const std::pair<std::string, std::vector<std::string>> files[] = {
        {R"({"user-folders": "x"})", {}},
        {R"({"user-folders": [1, "/a", {}, "/b"]})", {"/a", "/b"}},
        {"not json", {}},
        {R"(["/a"])", {}},
    };
    const std::string listFile = (base / "list.json").string();
    // The same file is truncated and rewritten for each text, so nothing of the previous round is
    // read again.
    for (const auto& [text, expected] : files)
    {
        std::ofstream(listFile, std::ios::trunc) << text;
        EXPECT_EQ(ReadUserFolderList(listFile), expected) << text;
    }
    // The folder "new" does not exist yet, so writing the list has to make it; reading back gives
    // the same entries in the same order.
    ASSERT_TRUE(WriteUserFolderList((base / "new/list.json").string(), {"/a", "/b"}));
    EXPECT_EQ(ReadUserFolderList((base / "new/list.json").string()), (std::vector<std::string>{"/a", "/b"}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
