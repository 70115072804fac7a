#include "jucebrenviklib/src/toolkit/widgets/samples/FileNavigator.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/SystemFolders.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ButtonTesting::ButtonSignal;
using ButtonTesting::ButtonSlot;

constexpr uint32_t kFolderParam = 9;

// A navigator over a 256-byte data parameter, whose dialogs answer from a
// queue of choices.
class FileNavigatorTest : public ButtonTesting::ButtonFixture
{
protected:
    FileNavigatorTest()
    {
        model.params[kFolderParam] = {"Folder", {}, 0.0f, 0.0f, FileNavigator::kFolderDataSize, {}};
        navigator =
            std::make_unique<FileNavigator>("nav", "*.wav", &model, std::vector<uint32_t>{kFolderParam});
        Answer(*navigator);
    }

    void Answer(FileNavigator& target)
    {
        // `done` runs before this function returns, so a test can check the outcome right after
        // the open call. The lambda keeps `this`, so the fixture has to outlive the target.
        target.chooseFiles = [this](const std::string& title, const juce::File& start,
                                    const std::string& wildcard, int flags, FileNavigator::Choice done)
        {
            // The fields are joined with '|', which lets tests cut them apart: "|*" finds the
            // start of the wildcard, and the last '|' the start of the flags.
            asked.push_back(title + "|" + start.getFullPathName().toStdString() + "|" + wildcard + "|" +
                            std::to_string(flags));
            done(answer);
        };
    }

    std::string File(const std::string& name)
    {
        const std::string path = folder.Path() + "/" + name;
        // An output stream makes no directories, so "b/c.wav" needs its folder "b" made first.
        juce::File(path).getParentDirectory().createDirectory();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is used.
        std::ofstream(path) << "x";
        return path;
    }

    void Record(FileNavigator& target)
    {
        for (const char* name : {"FileChanged", "MultiFileChanged", "FolderChanged"})
            ButtonSignal<void(const std::string&)>(target, name)
                .connect([this, name](const std::string& text)
                         { seen.push_back(std::string(name) + " " + text); });
        ButtonSignal<void()>(target, "FileChangedVoid").connect([this] { seen.push_back("void"); });
    }

    std::string Stored() const
    {
        // All bytes are returned, padding zeros included, so that tests can check the size as well
        // as the text.
        const std::vector<uint8_t>& data = model.params.at(kFolderParam).data;
        return std::string(data.begin(), data.end());
    }

    std::unique_ptr<FileNavigator> navigator;
    juce::Array<juce::File> answer;
    std::vector<std::string> asked;
    std::vector<std::string> seen;
};

TEST_F(FileNavigatorTest, AChosenFileIsAnnouncedAndItsFolderStored)
{
    Record(*navigator);
    const std::string wav = File("b/c.wav");
    const std::string home =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName().toStdString();

    answer = {juce::File(wav)};
    ButtonSlot<void()>(*navigator, "OpenFileBrowser")();
    ASSERT_EQ(asked.size(), 1u);
    // With nothing stored yet the dialog starts in the home folder. The flags are JUCE's: 1 (open)
    // + 4 (files) = 5.
    EXPECT_EQ(asked[0], "Please select a file to load...|" + home + "|*.wav|5");
    EXPECT_EQ(seen, (std::vector<std::string>{"FileChanged " + wav, "void"}));
    EXPECT_EQ(navigator->GetLastPath(), wav);
    // 256 bytes: the folder, then zeros; it moves the next dialog there.
    const std::string stored = Stored();
    ASSERT_EQ(stored.size(), FileNavigator::kFolderDataSize);
    EXPECT_EQ(stored.substr(0, stored.find('\0')), folder.Path() + "/b");
    EXPECT_EQ(navigator->GetCurrentLocation().getFullPathName().toStdString(), folder.Path() + "/b");
    navigator->OpenFileBrowser(true);
    EXPECT_EQ(asked[1].substr(0, asked[1].find("|*")),
              "Please select a file to load...|" + folder.Path() + "/b");

    // Cancelled, vanished or a folder: nothing is announced.
    seen.clear();
    answer = {};
    EXPECT_FALSE(navigator->AcceptChoice(FileNavigator::Kind::kFile, answer, true));
    EXPECT_FALSE(
        navigator->AcceptChoice(FileNavigator::Kind::kFile, {juce::File(folder.Path() + "/gone.wav")}, true));
    // "b" exists since `File("b/c.wav")` made it, so it is refused for being a folder and not for
    // being missing.
    EXPECT_FALSE(
        navigator->AcceptChoice(FileNavigator::Kind::kFile, {juce::File(folder.Path() + "/b")}, true));
    EXPECT_TRUE(seen.empty());
    // Without notify the choice is kept but not told.
    EXPECT_TRUE(navigator->AcceptChoice(FileNavigator::Kind::kFile, {juce::File(wav)}, false));
    EXPECT_TRUE(seen.empty());
}

TEST_F(FileNavigatorTest, SeveralFilesAndFoldersHaveTheirOwnSignals)
{
    Record(*navigator);
    const std::string x = File("x.wav");
    const std::string y = File("y.wav");
    answer = {juce::File(x), juce::File(y)};
    ButtonSlot<void()>(*navigator, "OpenMultiFileBrowser")();
    // 1 (open) + 4 (files) + 16 (several items) = 21.
    EXPECT_EQ(asked.back().substr(asked.back().rfind('|')), "|21");
    // Each path is followed by ';', the last one too, and the whole choice is one signal.
    EXPECT_EQ(seen, (std::vector<std::string>{"MultiFileChanged " + x + ";" + y + ";", "void"}));
    EXPECT_EQ(navigator->GetLastPath(), "");
    // A folder among them spoils the choice.
    seen.clear();
    // The choice is taken whole or not at all: x.wav alone would be valid, but it is not announced
    // either.
    answer = {juce::File(x), juce::File(folder.Path())};
    navigator->OpenMultiFileBrowser(true);
    EXPECT_TRUE(seen.empty());

    answer = {juce::File(folder.Path())};
    ButtonSlot<void()>(*navigator, "OpenFolderBrowser")();
    // 1 (open) + 8 (folders) = 9.
    EXPECT_EQ(asked.back().substr(asked.back().rfind('|')), "|9");
    EXPECT_EQ(seen, (std::vector<std::string>{"FolderChanged " + folder.Path(), "void"}));
    EXPECT_EQ(navigator->GetLastPath(), folder.Path());
}

TEST_F(FileNavigatorTest, StoredFoldersAreCutAndCheckedPathsOnly)
{
    // A 300-byte folder keeps its first 256 bytes, with no zero after them.
    const std::string deep = "/" + std::string(299, 'd');
    // f.wav does not exist, so the result is ignored here; the folder is expected in the parameter
    // all the same.
    answer = {juce::File(deep + "/f.wav")};
    (void)navigator->AcceptChoice(FileNavigator::Kind::kFile, answer, true);
    // What is left is '/' and 255 of the 299 letters. A reader of the parameter can't count on
    // finding a zero.
    EXPECT_EQ(Stored(), deep.substr(0, 256));
    // A relative folder from a preset or the state is not a place.
    const juce::File before = navigator->GetCurrentLocation();
    const std::string relative = "relative/folder";
    // Writes the bytes past the navigator, as a loaded state would, so `ParamChanged` has to be
    // called by hand.
    model.params[kFolderParam].data.assign(relative.begin(), relative.end());
    navigator->ParamChanged(kFolderParam);
    EXPECT_EQ(navigator->GetCurrentLocation(), before);
}

TEST_F(FileNavigatorTest, TheElementSetsDefaultPlaceTitlesAndSelector)
{
    const std::string there = folder.Path() + "/there";
    // Only the second `default-path` names a folder that exists when the element is built, and
    // that one is expected to win over the missing one.
    juce::File(there).createDirectory();
    ASSERT_EQ(Build("<file_navigator title=\"nav\" x=\"0\" y=\"0\" w=\"50\" h=\"20\" default-path=\"" +
                    folder.Path() + "/missing\" default-path=\"" + there +
                    "\" file-navigator-title=\"Pick\" selector-name=\"pick\">"
                    "<smartcomponent title=\"pick\" x=\"0\" y=\"0\" w=\"50\" h=\"20\"/></file_navigator>"
                    "<file_navigator title=\"shared\" x=\"0\" y=\"0\" default-path=\"${__PROGRAM_DATA__}\" "
                    "w=\"1\" h=\"1\"/>"),
              "");
    auto* built = Find<FileNavigator>("nav");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetDefaultLocation().getFullPathName().toStdString(), there);
    EXPECT_EQ(built->GetTitle(FileNavigator::Kind::kFile), "Pick");
    EXPECT_EQ(built->GetTitle(FileNavigator::Kind::kFolder), "Please select a folder to load...");
    Answer(*built);
    // The default place only while asked for.
    ButtonSlot<void(int)>(*built, "UseDefaultPath")(1);
    auto* pick = Find<DeclarativeUI::SmartComponent>("pick");
    ASSERT_NE(pick, nullptr);
    built->onSmartComponentClicked(pick, Event(*pick));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].substr(0, asked[0].find("|*")), "Pick|" + there);
    ButtonSlot<void(int)>(*built, "UseDefaultPath")(0);
    built->OpenFileBrowser(true);
    // `rfind` at position 0 only tests the beginning, so npos means that the dialog did not start
    // in the default place.
    EXPECT_EQ(asked[1].rfind("Pick|" + there, 0), std::string::npos);
    // Clicks elsewhere open nothing.
    built->onSmartComponentClicked(built, Event(*built));
    EXPECT_EQ(asked.size(), 2u);

    auto* shared = Find<FileNavigator>("shared");
    ASSERT_NE(shared, nullptr);
    std::string programData;
    ASSERT_TRUE(GetSystemFolder(kSystemFolderProgramData, programData));
    // The program data folder need not exist on the test machine, and the default place is
    // compared only where it does.
    if (juce::File(programData).isDirectory())
    {
        EXPECT_EQ(shared->GetDefaultLocation(), juce::File(programData));
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
