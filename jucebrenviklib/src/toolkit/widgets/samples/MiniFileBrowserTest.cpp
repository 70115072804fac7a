#include "jucebrenviklib/src/toolkit/widgets/samples/MiniFileBrowser.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "wrapperlib/src/core/actions/ISamplesManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ButtonTesting::ButtonSignal;
using ButtonTesting::ButtonSlot;

class MiniFileBrowserTest : public ButtonTesting::ButtonFixture
{
protected:
    std::string Dir(const std::string& name)
    {
        const std::string path = folder.Path() + "/" + name;
        juce::File(path).createDirectory();
        return path;
    }

    std::string File(const std::string& path)
    {
        std::ofstream(path) << "x";
        return path;
    }

    MiniFileBrowser* BuildBrowser(const std::string& attributes, const std::string& children)
    {
        EXPECT_EQ(Build("<mini_file_browser title=\"files\" x=\"0\" y=\"0\" w=\"120\" h=\"20\" " +
                        attributes + ">" + children + "</mini_file_browser>"),
                  "");
        return Find<MiniFileBrowser>("files");
    }

    static std::vector<std::string> MenuTexts(const juce::PopupMenu& menu)
    {
        std::vector<std::string> texts;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            texts.push_back(it.getItem().isSeparator ? "-" : it.getItem().text.toStdString());
        return texts;
    }

    static bool Choose(const juce::PopupMenu& menu, const std::string& text)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text.toStdString() == text && it.getItem().action)
            {
                it.getItem().action();
                return true;
            }
        return false;
    }

    void Record(MiniFileBrowser& browser)
    {
        for (const char* name :
             {"SaveFile", "FilePathChanged", "FileNameWithExtensionChanged", "FileNameChanged"})
            ButtonSignal<void(const std::string&)>(browser, name)
                .connect([this, name](const std::string& text)
                         { seen.push_back(std::string(name) + " " + text); });
    }

    std::vector<std::string> seen;
};

TEST_F(MiniFileBrowserTest, ListsDefaultFirstThenByteOrderAndFiltersExtensions)
{
    const std::string sounds = Dir("sounds");
    for (const char* name : {"a.wav", "B.wav", "Default.wav", "x.WAV", "y.aif", "z.mp3", ".DS_Store"})
        File(sounds + "/" + name);
    Dir("sounds/sub.wav");
    MiniFileBrowser* browser = BuildBrowser("extension=\".wav;*.aif\" empty-selection-text=\"None\"",
                                            "<folder path=\"" + sounds + "\"/><separator/><open/>");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(MenuTexts(browser->BuildMenu()),
              (std::vector<std::string>{"Default", "B", "a", "x", "y", "-", "Open..."}));
    EXPECT_EQ(browser->GetText(), "None");

    Record(*browser);
    ASSERT_TRUE(Choose(browser->BuildMenu(), "B"));
    EXPECT_EQ(seen, (std::vector<std::string>{"FilePathChanged " + sounds + "/B.wav",
                                              "FileNameWithExtensionChanged B.wav", "FileNameChanged B"}));
    EXPECT_EQ(browser->GetText(), "B");
    seen.clear();
    ButtonSlot<void()>(*browser, "ResetFileName")();
    EXPECT_EQ(seen, (std::vector<std::string>{"FileNameWithExtensionChanged ", "FileNameChanged "}));
    EXPECT_EQ(browser->GetText(), "None");
    EXPECT_EQ(browser->GetCurrentFile(), sounds + "/B.wav");

    // "Open..." asks with the patterns and selects the answer.
    std::string patterns;
    browser->chooseFile =
        [&](const std::string&, const std::string& asked, std::function<void(const std::string&)> done)
    {
        patterns = asked;
        done(sounds + "/z.mp3");
    };
    ASSERT_TRUE(Choose(browser->BuildMenu(), "Open..."));
    EXPECT_EQ(patterns, "*;*.wav;*.aif");
    EXPECT_EQ(browser->GetCurrentFile(), sounds + "/z.mp3");
}

TEST_F(MiniFileBrowserTest, StepsWrapAndNamesComeFromTheEarlierFolder)
{
    const std::string first = Dir("first");
    const std::string second = Dir("second");
    File(first + "/k.txt");
    File(second + "/k.txt");
    File(second + "/m.txt");
    MiniFileBrowser* browser = BuildBrowser("", "<folder path=\"" + first + "\"/><folder path=\"" + second +
                                                    "\" dont-show-in-list=\"1\"/>");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(MenuTexts(browser->BuildMenu()), (std::vector<std::string>{"k"}));
    const auto set = ButtonSlot<void(const std::string&)>(*browser, "SetFile");
    set("k.txt");
    EXPECT_EQ(browser->GetCurrentFile(), first + "/k.txt");
    // The hidden folder's files count for the steps.
    set("next");
    EXPECT_EQ(browser->GetCurrentFile(), second + "/k.txt");
    set("next");
    EXPECT_EQ(browser->GetCurrentFile(), second + "/m.txt");
    set("next");
    EXPECT_EQ(browser->GetCurrentFile(), first + "/k.txt");
    set("prev");
    EXPECT_EQ(browser->GetCurrentFile(), second + "/m.txt");
    // A name is one file of a folder, never a way out of it.
    set("../second/m.txt");
    EXPECT_EQ(browser->GetCurrentFile(), second + "/m.txt");
}

TEST_F(MiniFileBrowserTest, SaveAsStaysInTheWritableFolder)
{
    const std::string factory = Dir("factory");
    const std::string user = Dir("user");
    File(factory + "/f.txt");
    File(user + "/old.txt");
    // The delete entry needs the editor's message popup.
    ASSERT_EQ(Build("<smartcomponent title=\"MessagePopup\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/>"
                    "<mini_file_browser title=\"files\" x=\"0\" y=\"0\" w=\"120\" h=\"20\" "
                    "extension=\".txt\"><folder path=\"" +
                    factory + "\" is-read-only=\"1\"/><folder path=\"" + user +
                    "\"/><save/><delete/></mini_file_browser>"),
              "");
    MiniFileBrowser* browser = Find<MiniFileBrowser>("files");
    ASSERT_NE(browser, nullptr);
    Record(*browser);
    for (const char* refused : {"", " x", "x.", "CON", "../x", "a/b", "..", "sub\\x"})
        EXPECT_FALSE(browser->ConfirmSaveAs(refused, ".txt")) << refused;
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(browser->ConfirmSaveAs("new", ".txt"));
    EXPECT_EQ(seen.front(), "SaveFile " + user + "/new.txt");
    EXPECT_EQ(browser->GetCurrentFile(), user + "/new.txt");

    // Delete is offered only for a file of a writable folder.
    ButtonSlot<void(const std::string&)>(*browser, "SetFilePath")(factory + "/f.txt");
    std::vector<std::string> texts = MenuTexts(browser->BuildMenu());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Delete"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Save"), 1);
    ButtonSlot<void(const std::string&)>(*browser, "SetFilePath")(user + "/old.txt");
    texts = MenuTexts(browser->BuildMenu());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Delete"), 1);
}

TEST_F(MiniFileBrowserTest, BadElementsFailTheBuild)
{
    const std::string file = File(folder.Path() + "/plain");
    EXPECT_NE(
        Build("<mini_file_browser title=\"b\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"><folders/></mini_file_browser>")
            .find("MiniFileBrowser : invalid sub-node folders"),
        std::string::npos);
    EXPECT_NE(Build("<mini_file_browser title=\"b\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"><folder path=\"" + file +
                    "\"/></mini_file_browser>")
                  .find("is not a directory."),
              std::string::npos);
    EXPECT_NE(Build("<mini_file_browser title=\"b\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"><folder path=\"" +
                    folder.Path() + "/none\"/></mini_file_browser>")
                  .find("doesn't exist. Add create-if-doesnt-exist=\"1\""),
              std::string::npos);
}

TEST_F(MiniFileBrowserTest, AFolderAskedForIsCreatedWhenTheMenuOpens)
{
    MiniFileBrowser* browser =
        BuildBrowser("", "<folder path=\"" + folder.Path() + "/made\" create-if-doesnt-exist=\"1\"/>");
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(juce::File(folder.Path() + "/made").exists());
    (void)browser->BuildMenu();
    EXPECT_TRUE(juce::File(folder.Path() + "/made").isDirectory());
}

TEST_F(MiniFileBrowserTest, TheControlledBrowserSelectsThroughItsPathParameter)
{
    const std::string sounds = Dir("sounds");
    File(sounds + "/kick.wav");
    model.params[20] = {"Path", {}, 0.0f, 0.0f, 1024, {}};
    model.params[21] = {"Name", {}, 0.0f, 0.0f, 8, {}};
    MiniFileBrowserControlled browser("files", &model, {20, 21}, 20, 21);
    browser.SelectFile(sounds + "/kick.wav");
    const std::vector<uint8_t>& path = model.params[20].data;
    EXPECT_EQ(std::string(path.begin(), path.end()), sounds + "/kick.wav");
    EXPECT_EQ(browser.GetCurrentFile(), sounds + "/kick.wav");
    const std::vector<uint8_t>& name = model.params[21].data;
    EXPECT_EQ(std::string(name.begin(), name.end()), std::string("kick\0\0\0\0", 8));
    EXPECT_THROW(MiniFileBrowserControlled("bad", &model, {4}, 4, -1), CException);
}

// The element's own "param" is the file path unless a titled parameter
// names it; titles give the roles; no parameter makes a plain browser.
TEST_F(MiniFileBrowserTest, ParametersTakeTheirRolesFromTheElement)
{
    const std::string sounds = Dir("sounds");
    File(sounds + "/kick.wav");
    model.params[20] = {"Path", {}, 0.0f, 0.0f, 1024, {}};
    model.params[21] = {"Name", {}, 0.0f, 0.0f, 8, {}};
    const std::string path = R"(<multiple_params param="Path" title="file-path"/>)";
    const std::string name = R"(<multiple_params param="Name" title="file-name"/>)";
    const struct
    {
        std::string attributes;
        std::string children;
        bool controlled;
        bool pathWritten;
        bool nameWritten;
    } cases[] = {
        {"", "", false, false, false},       {R"(param="Path")", "", true, true, false},
        {"", path, true, true, false},       {R"(param="Path")", path, true, true, false},
        {"", path + name, true, true, true}, {R"(param="Path")", name, true, true, true},
        {"", name, true, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes + c.children);
        StartOver();
        model.params[20].data.clear();
        model.params[21].data.clear();
        MiniFileBrowser* browser =
            BuildBrowser(c.attributes, "<folder path=\"" + sounds + "\"/>" + c.children);
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(dynamic_cast<MiniFileBrowserControlled*>(browser) != nullptr, c.controlled);
        browser->SelectFile(sounds + "/kick.wav");
        EXPECT_EQ(browser->GetCurrentFile(), sounds + "/kick.wav");
        const std::vector<uint8_t>& written = model.params[20].data;
        EXPECT_EQ(std::string(written.begin(), written.end()), c.pathWritten ? sounds + "/kick.wav" : "");
        EXPECT_EQ(model.params[21].data.empty(), !c.nameWritten);
    }
    StartOver();
    EXPECT_NE(Build(R"(<mini_file_browser title="b" x="0" y="0" w="9" h="9">)"
                    R"(<multiple_params param="Path" title="path"/></mini_file_browser>)")
                  .find("unsupported parameter path"),
              std::string::npos);
}

// A samples manager that only knows its root folder.
class RootSamplesManager : public WrapperLib::ISamplesManager
{
public:
    explicit RootSamplesManager(std::string root) : mRoot(std::move(root)) {}
    std::vector<int32_t> GetSampleParamIds() const override { return {}; }
    std::vector<std::string> GetAcceptedExtensions() const override { return {}; }
    unsigned int SetSamplePath(const std::string&, int32_t, int32_t) override { return Success; }
    std::string GetRootFolder() const override { return mRoot; }

private:
    std::string mRoot;
};

// A folder marked as a sample path lies under the samples' root.
TEST_F(MiniFileBrowserTest, ASamplePathFolderIsUnderTheSamplesRoot)
{
    const std::string root = Dir("samples");
    Dir("samples/loops");
    File(root + "/loops/beat.wav");
    RootSamplesManager samples(root);
    builder.GetShared().mSamplesManager = &samples;
    MiniFileBrowser* browser = BuildBrowser("", R"(<folder path="loops" is-sample-path="1"/>)");
    builder.GetShared().mSamplesManager = nullptr;
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(MenuTexts(browser->BuildMenu()), (std::vector<std::string>{"beat"}));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
