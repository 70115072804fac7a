// The preset browser views' log lines, read back as a log reader meets them:
// text, category and level.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/Preset/fixtures/PresetMenuRig.h"
#include "jucebrenviklib/src/model/PresetBrowser/PresetLoader.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserToolbarPreset.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledBank.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Brenvik::testing::LogCapture;

// A bank tile that shows nothing.
class QuietBankTile : public ISmartFilledBank
{
protected:
    // Drawing is left out because the test needs only the log lines that RunBankCommand writes.
    void ShowBankImage(const std::string&) override {}
};

TEST(PresetBrowserLogLinesTest, LinesHaveTheirTextCategoryAndLevel)
{
    // Each case is an action to run and the line expected from it. The key is searched for as
    // plain text and picks the line; the pattern is then matched against that line's whole text,
    // so additional words before or after it would fail.
    struct Case
    {
        const char* what;
        std::function<void()> write;
        std::string key; // a text only the line holds
        std::string category;
        std::string level;
        std::string text; // a pattern of the whole text
    };
    // The rig, alpha and tile are declared before the table because its lambdas capture them by
    // reference and run only in the loop below.
    PresetMenuTesting::PresetMenuRig rig;
    const PresetDataId alpha = rig.Find("Alpha");
    QuietBankTile tile;
    // Replaces the file dialog with an immediate answer of an empty path, so the import command
    // can run unattended. The line is expected although no picture was chosen.
    tile.chooseImageFile = [](std::function<void(const std::string&)> done) { done(""); };
    const std::vector<Case> cases = {
        {"a bar without a browser",
         []
         {
             // A manager made with a null argument has no browser controller, which is the state
             // this error line reports. The other bars use the rig's manager, which has one.
             WrapperLib::PresetManager alone(nullptr);
             BrowserToolbarPreset bar("bar", &alone, /*standalone=*/false, 0, 0);
             bar.LoadNextPreset();
         },
         "hasn't been created", "gui", "error",
         R"(\[BrowserToolbarPreset\] The preset Browser Controller hasn't been created yet)"},
        {"a step forward",
         [&]
         {
             BrowserToolbarPreset bar("bar", &rig.manager, /*standalone=*/false, 0, 0);
             bar.LoadNextPreset();
         },
         "Load Next Preset", "preset", "notice", R"(Load Next Preset - val:1)"},
        {"a step back",
         [&]
         {
             BrowserToolbarPreset bar("bar", &rig.manager, /*standalone=*/false, 0, 0);
             bar.LoadPreviousPreset();
         },
         "Load Previous Preset", "preset", "notice", R"(Load Previous Preset - val:1)"},
        {"the step's choice",
         [&]
         {
             BrowserToolbarPreset bar("bar", &rig.manager, /*standalone=*/false, 0, 0);
             bar.LoadNextPreset();
         },
         "PreviousNextReloadTimer", "preset", "notice", R"(PreviousNextReloadTimer Selected : [^,]+,.*)"},
        {"a save that fails",
         [&]
         {
             BrowserToolbarPreset bar("bar", &rig.manager, /*standalone=*/false, 0, 0);
             PresetDataId nameless = alpha;
             // The empty name is what makes the save fail; the rest of the identity is copied from
             // a preset that exists.
             nameless.name.clear();
             nameless.pack = "Mine";
             bar.PopupSaveOk(nameless);
         },
         "[PopupSaveOk]", "preset", "error",
         R"(BrowserToolbarPreset:498 \[PopupSaveOk\] could not save preset \.\.\. )"},
        {"a bank's deletion asked",
         [&] { tile.RunBankCommand(ISmartFilledBank::kDeleteBankCommand, "Mine", "Item 3"); },
         "Right-Click - Delete", "gui", "info", R"(Right-Click - Delete Item 3)"},
        {"a bank's export",
         [&] { tile.RunBankCommand(ISmartFilledBank::kExportBankCommand, "Mine", "Item 3"); },
         "Right-Click - Export", "gui", "info", R"(Right-Click - Export Item 3)"},
        {"a bank's picture import",
         [&] { tile.RunBankCommand(ISmartFilledBank::kImportImageCommand, "Mine", "Item 3"); },
         "Right-Click - Import", "gui", "info", R"(Right-Click - Import Pack Image Item 3)"},
        {"a preset applied by the plug-in's manager, the timing's own form",
         [&]
         {
             // The request carries the real file path of Alpha. The duration differs from run to
             // run, so the pattern accepts any number of milliseconds.
             PresetData preset;
             preset.id = alpha;
             PresetToLoad request;
             request.path = rig.browser->FindPresetFilePath(alpha);
             rig.manager.LoadPresetData(preset, request);
         },
         "PresetLoader::LoadPreset", "timing", "info", R"(PresetLoader::LoadPreset .*Alpha.* : [0-9]+ ms)"},
    };
    for (const Case& entry : cases)
    {
        // A new capture for each case keeps an earlier case's lines from being found. This matters
        // for the two cases that both call LoadNextPreset and look for different lines. It has to
        // exist before write() runs.
        LogCapture capture({"gui", "preset", "timing"}, kLogDebug);
        entry.write();
        std::vector<LogCapture::Entry> found;
        for (const std::string& line : capture.Matching(entry.key))
            found.push_back(LogCapture::Split(line));
        EXPECT_FALSE(found.empty()) << entry.what;
        // EXPECT_FALSE does not stop the test, so without this the checks below would read
        // found[0] of an empty vector. Skipping also lets the remaining cases still report.
        if (found.empty())
            continue;
        EXPECT_EQ(found[0].category, entry.category) << entry.what;
        EXPECT_EQ(found[0].level, entry.level) << entry.what;
        EXPECT_TRUE(std::regex_match(found[0].text, std::regex(entry.text)))
            << entry.what << ": " << found[0].text << "\n  wanted " << entry.text;
    }
    // The image manager is one instance for the whole process, so it is destroyed here to keep its
    // state from reaching the next test.
    BrenvikImageManager::DestroyInstance();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
