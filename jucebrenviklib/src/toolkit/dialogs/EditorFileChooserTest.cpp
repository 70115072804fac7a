#include "jucebrenviklib/src/toolkit/dialogs/EditorFileChooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/core/SoundStore/fixtures/MessagePump.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Brenvik::testing::PumpMessagesUntil;
using Brenvik::testing::TempFolder;

constexpr int kSave = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
constexpr int kOpen = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

// An editor of the given size with a button inside, where dialogs open from.
struct EditorRig
{
    explicit EditorRig(int width, int height)
    {
        editor.setSize(width, height);
        button.setBounds(10, 10, 40, 20);
        editor.addAndMakeVisible(button);
    }
    juce::Component editor;
    juce::Component button;
};

juce::TextEditor& FileNameBox(EditorFileChooser& chooser)
{
    for (juce::Component* child : chooser.GetBrowser().getChildren())
    {
        if (auto* box = dynamic_cast<juce::TextEditor*>(child))
            return *box;
    }
    throw std::runtime_error("no file name box");
}

// A path typed into the file field, then Return, as a person's keys do.
void TypeAndReturn(EditorFileChooser& chooser, const std::string& typed)
{
    juce::TextEditor& box = FileNameBox(chooser);
    box.setText(juce::String::fromUTF8(typed.c_str()), /*sendTextChangeMessage=*/true);
    box.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
}

TEST(EditorFileChooserTest, TheDialogLiesInsideTheEditorItOpensFrom)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    TempFolder folder;
    // At 100 % and 70 %, and an editor smaller than the dialog's own size.
    for (const auto& [width, height] : {std::pair{1200, 934}, std::pair{840, 654}, std::pair{500, 400}})
    {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        EditorRig rig(width, height);
        EditorFileChooser chooser(&rig.button, "Export Bank User/Pads", juce::File(folder.Path()), "*", kSave,
                                  [](const juce::File&) {});
        EXPECT_EQ(chooser.GetDialog().getParentComponent(), &rig.editor);
        EXPECT_TRUE(rig.editor.getLocalBounds().contains(chooser.GetDialog().getBounds()))
            << chooser.GetDialog().getBounds().toString();
        EXPECT_TRUE(chooser.GetDialog().isCurrentlyModal());
        EXPECT_EQ(chooser.GetDialog().getName(), "Export Bank User/Pads");
    }
}

TEST(EditorFileChooserTest, ATypedPathIsAnsweredWithOneReturn)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    TempFolder folder;
    const std::string existing = folder.Write("in/kept.preset", "preset");
    struct Case
    {
        const char* name;
        int flags;
        std::string typed;
        std::string answered;
    };
    const Case cases[] = {
        {"a new file's path", kSave, folder / "in/bank.zip", folder / "in/bank.zip"},
        {"a name alone", kSave, "named.zip", folder / "named.zip"},
        {"a file to open", kOpen, existing, existing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorRig rig(1200, 934);
        std::optional<juce::File> answer;
        EditorFileChooser chooser(&rig.button, "Export", juce::File(folder.Path()), "*", c.flags,
                                  [&](const juce::File& chosen) { answer = chosen; });
        TypeAndReturn(chooser, c.typed);
        ASSERT_TRUE(PumpMessagesUntil([&] { return answer.has_value(); })) << "one Return answers nothing";
        EXPECT_EQ(answer->getFullPathName().toStdString(), c.answered);
        EXPECT_FALSE(chooser.GetDialog().isVisible());
    }

    // A folder's path takes the dialog there; the dialog stays to be answered.
    EditorRig rig(1200, 934);
    std::optional<juce::File> answer;
    EditorFileChooser chooser(&rig.button, "Export", juce::File(folder.Path()), "*", kSave,
                              [&](const juce::File& chosen) { answer = chosen; });
    TypeAndReturn(chooser, folder / "in");
    // Whatever the Return posted has run.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(chooser.GetBrowser().getRoot().getFullPathName().toStdString(), folder / "in");
}

TEST(EditorFileChooserTest, ADialogThatOpensSeveralFilesAnswersWithEveryChosenOne)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    TempFolder folder;
    for (const char* name : {"a.bpack", "b.bpack", "c.bpack"})
        folder.Write(name, "x");
    EditorRig rig(1200, 934);
    std::optional<juce::File> answer;
    EditorFileChooser chooser(&rig.button, "Import", juce::File(folder.Path()), "*",
                              kOpen | juce::FileBrowserComponent::canSelectMultipleItems,
                              [&](const juce::File& chosen) { answer = chosen; });
    auto* rows = dynamic_cast<juce::ListBox*>(chooser.GetBrowser().getDisplayComponent());
    ASSERT_NE(rows, nullptr);
    // The folder is read on the browser's own thread.
    ASSERT_TRUE(PumpMessagesUntil(
        [&] { return rows->getModel() != nullptr && rows->getModel()->getNumRows() == 3; }));
    rows->updateContent();
    rows->selectRow(0);
    rows->selectRow(2, /*dontScrollToShowThisRow=*/false, /*deselectOthersFirst=*/false);
    chooser.GetDialog().exitModalState(1);
    ASSERT_TRUE(PumpMessagesUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->getFileName(), "a.bpack");
    std::vector<std::string> chosen;
    for (const juce::File& file : chooser.GetChosenFiles())
        chosen.push_back(file.getFileName().toStdString());
    EXPECT_EQ(chosen, (std::vector<std::string>{"a.bpack", "c.bpack"}));
}

TEST(EditorFileChooserTest, AFolderThatIsNotThereOpensOnTheNearestThatIs)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    TempFolder folder;
    EXPECT_EQ(EditorFileChooser::ExistingFolder(juce::File(folder / "Documents/deeper")).getFullPathName(),
              juce::String(folder.Path()));
    EXPECT_EQ(EditorFileChooser::ExistingFolder(juce::File()),
              juce::File::getSpecialLocation(juce::File::userHomeDirectory));

    // A proposed file in such a folder keeps its name in the one that is.
    EditorRig rig(1200, 934);
    EditorFileChooser chooser(&rig.button, "Export", juce::File(folder / "Documents/Bank_Pads"), "*", kSave,
                              [](const juce::File&) {});
    EXPECT_EQ(chooser.GetBrowser().getRoot().getFullPathName().toStdString(), folder.Path());
    EXPECT_EQ(FileNameBox(chooser).getText(), "Bank_Pads");
}

// An editor in a window of the display, where keys reach the component
// that has the focus as a person's do, through the window's peer. The tests
// that type run on a display of their own: another test's window on a
// shared one may take the keyboard from theirs.
struct WindowRig : EditorRig
{
    WindowRig() : EditorRig(1200, 934)
    {
        WrapperLib::InstallX11ErrorHandler();
        editor.addToDesktop(0);
        editor.setVisible(true);
    }
    ~WindowRig() { editor.removeFromDesktop(); }
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    void Key(int code, juce::juce_wchar character = 0)
    {
        editor.getPeer()->handleKeyPress(code, character);
        PumpPosted();
    }
    void Key(const juce::KeyPress& key)
    {
        editor.getPeer()->handleKeyPress(key);
        PumpPosted();
    }
    void Type(const std::string& text)
    {
        for (const char c : text)
            Key(c, static_cast<juce::juce_wchar>(c));
    }
    static void PumpPosted()
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
        {
        }
    }
};

juce::Button& UpButton(EditorFileChooser& chooser)
{
    for (juce::Component* child : chooser.GetBrowser().getChildren())
    {
        if (auto* button = dynamic_cast<juce::DrawableButton*>(child))
            return *button;
    }
    throw std::runtime_error("no up button");
}

// A click as the toolkit takes it: the focus first, when the button takes
// it, then the click.
void ClickButton(juce::Button& button)
{
    if (button.getWantsKeyboardFocus())
        button.grabKeyboardFocus();
    button.triggerClick();
    WindowRig::PumpPosted();
}

// After the up button, what is typed names the file and Return answers with
// it in the folder shown; Escape in the name field cancels.
TEST(EditorFileChooserKeysTest, KeysAfterTheUpButtonGoToTheName)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "keys need a window on an X display";
    const juce::ScopedJuceInitialiser_GUI gui;
    TempFolder folder;
    folder.Write("deep/er/kept", "");
    WindowRig rig;
    std::optional<juce::File> answer;
    EditorFileChooser chooser(&rig.button, "Export Bank", juce::File(folder / "deep/er/Bank_Pads"), "*",
                              kSave | juce::FileBrowserComponent::warnAboutOverwriting,
                              [&](const juce::File& chosen) { answer = chosen; });
    WindowRig::PumpPosted();
    ASSERT_TRUE(FileNameBox(chooser).hasKeyboardFocus(false)) << "the name field has no focus";

    ClickButton(UpButton(chooser));
    ASSERT_EQ(chooser.GetBrowser().getRoot().getFullPathName().toStdString(), folder / "deep");
    rig.Type("Mine");
    rig.Key(juce::KeyPress::returnKey, '\r');
    ASSERT_TRUE(PumpMessagesUntil([&] { return answer.has_value(); })) << "Return answered nothing";
    EXPECT_EQ(answer->getFullPathName().toStdString(), folder / "deep/Mine");
    EXPECT_EQ(chooser.GetBrowser().getRoot().getFullPathName().toStdString(), folder / "deep");
}

TEST(EditorFileChooserKeysTest, EscapeInTheNameFieldCancels)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "keys need a window on an X display";
    const juce::ScopedJuceInitialiser_GUI gui;
    TempFolder folder;
    WindowRig rig;
    std::optional<juce::File> answer;
    EditorFileChooser chooser(&rig.button, "Export Preset", juce::File(folder / "Pad"), "*", kSave,
                              [&](const juce::File& chosen) { answer = chosen; });
    WindowRig::PumpPosted();
    ASSERT_TRUE(FileNameBox(chooser).hasKeyboardFocus(false));
    rig.Type("Other");
    rig.Key(juce::KeyPress::escapeKey, 0x1b);
    ASSERT_TRUE(PumpMessagesUntil([&] { return answer.has_value(); })) << "Escape did not close the dialog";
    EXPECT_EQ(*answer, juce::File());
    EXPECT_FALSE(chooser.GetDialog().isVisible());
}

// Tab and Shift+Tab go between the folder's path and the file name, the
// whole text of each selected; a path typed there is entered on the way
// back, and Return then answers with the name in that folder.
TEST(EditorFileChooserKeysTest, TabGoesBetweenTheFoldersPathAndTheFileName)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "keys need a window on an X display";
    const juce::ScopedJuceInitialiser_GUI gui;
    TempFolder folder;
    folder.Write("deep/kept", "");
    WindowRig rig;
    std::optional<juce::File> answer;
    EditorFileChooser chooser(&rig.button, "Export Bank", juce::File(folder / "Bank_Pads"), "*", kSave,
                              [&](const juce::File& chosen) { answer = chosen; });
    WindowRig::PumpPosted();
    juce::TextEditor& name = FileNameBox(chooser);
    ASSERT_TRUE(name.hasKeyboardFocus(false)) << "the name field has no focus";
    juce::ComboBox* path = nullptr;
    for (juce::Component* child : chooser.GetBrowser().getChildren())
        if (path == nullptr)
            path = dynamic_cast<juce::ComboBox*>(child);
    ASSERT_NE(path, nullptr);
    const auto pathEditor = [&]() -> juce::TextEditor*
    {
        for (juce::Component* child : path->getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                return label->getCurrentTextEditor();
        return nullptr;
    };
    const juce::KeyPress tab(juce::KeyPress::tabKey);
    const juce::KeyPress shiftTab(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    // Whether the keys are with that field, its whole text selected.
    const auto holds = [](juce::TextEditor* field)
    {
        return field != nullptr && field->hasKeyboardFocus(false) &&
               field->getHighlightedRegion().getLength() == field->getTotalNumChars();
    };

    for (const juce::KeyPress& key : {tab, shiftTab})
    {
        SCOPED_TRACE(key.getTextDescription());
        rig.Key(key);
        ASSERT_TRUE(PumpMessagesUntil([&] { return holds(pathEditor()); })) << "the path takes no keys";
        rig.Key(key);
        ASSERT_TRUE(PumpMessagesUntil([&] { return holds(&name); })) << "the keys stay on the path";
        EXPECT_EQ(name.getText(), "Bank_Pads");
    }
    rig.Key(tab);
    ASSERT_TRUE(PumpMessagesUntil([&] { return holds(pathEditor()); }));
    rig.Type((folder / "deep").c_str());
    rig.Key(shiftTab);
    ASSERT_TRUE(PumpMessagesUntil(
        [&]
        {
            return chooser.GetBrowser().getRoot().getFullPathName().toStdString() == folder / "deep" &&
                   holds(&name);
        }))
        << "the typed folder was not entered";
    rig.Type("Mine");
    rig.Key(juce::KeyPress::returnKey, '\r');
    ASSERT_TRUE(PumpMessagesUntil([&] { return answer.has_value(); })) << "Return answered nothing";
    EXPECT_EQ(answer->getFullPathName().toStdString(), folder / "deep/Mine");
}

juce::Button& ButtonNamed(EditorFileChooser& chooser, const juce::String& text)
{
    juce::Button* found = nullptr;
    std::function<void(juce::Component&)> search = [&](juce::Component& parent)
    {
        for (juce::Component* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*>(child);
                button != nullptr && button->getButtonText() == text)
                found = button;
            search(*child);
        }
    };
    search(chooser.GetDialog());
    if (found == nullptr)
        throw std::runtime_error("no button " + text.toStdString());
    return *found;
}

template <typename Part> Part* ChildOf(juce::Component& parent)
{
    for (juce::Component* child : parent.getChildren())
        if (auto* part = dynamic_cast<Part*>(child))
            return part;
    return nullptr;
}

// A folder typed in any form, its name alone among them, is entered with
// the proposed name back, selected, and Save ready: the next Return
// answers with that name in the folder.
TEST(EditorFileChooserKeysTest, ATypedFolderInEveryFormIsEnteredWithTheNameBack)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "keys need a window on an X display";
    const juce::ScopedJuceInitialiser_GUI gui;
    TempFolder folder;
    const Brenvik::testing::ScopedEnvironment home("HOME", (folder / "home").c_str());
    for (const char* made : {"shown/dest-rel", "home/dest-tilde", "home/dest-dotdot", "dest-abs"})
        std::filesystem::create_directories(folder / made);
    const struct
    {
        std::string typed;
        std::string entered;
    } cases[] = {
        {"dest-rel", folder / "shown/dest-rel"},
        {"~/dest-tilde", folder / "home/dest-tilde"},
        {"../home/dest-dotdot", folder / "home/dest-dotdot"},
        {folder / "dest-abs", folder / "dest-abs"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        WindowRig rig;
        std::optional<juce::File> answer;
        EditorFileChooser chooser(&rig.button, "Export Bank", juce::File(folder / "shown/Bank_Pads"), "*",
                                  kSave, [&](const juce::File& chosen) { answer = chosen; });
        WindowRig::PumpPosted();
        juce::TextEditor& name = FileNameBox(chooser);
        name.selectAll();
        rig.Type(c.typed);
        rig.Key(juce::KeyPress::returnKey, '\r');
        EXPECT_FALSE(answer.has_value());
        EXPECT_EQ(chooser.GetBrowser().getRoot().getFullPathName().toStdString(), c.entered);
        EXPECT_EQ(name.getText(), "Bank_Pads");
        EXPECT_EQ(name.getHighlightedRegion(), juce::Range<int>(0, 9)) << "the name is not selected";
        EXPECT_TRUE(ButtonNamed(chooser, "Save").isEnabled());
        rig.Key(juce::KeyPress::returnKey, '\r');
        ASSERT_TRUE(PumpMessagesUntil([&] { return answer.has_value(); }))
            << "the next Return answered nothing";
        EXPECT_EQ(answer->getFullPathName().toStdString(), c.entered + "/Bank_Pads");
    }
}

// New Folder asks inside the dialog, with the keys: a name that a file
// holds is refused with the reason, the question staying; a free name makes
// the folder in the folder shown and enters it, the proposed name kept and
// the keys back in the name field; Escape asks no more.
TEST(EditorFileChooserKeysTest, NewFolderAsksInsideTheDialogAndEntersTheFolderMade)
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "keys need a window on an X display";
    const juce::ScopedJuceInitialiser_GUI gui;
    TempFolder folder;
    folder.Write("taken", "");
    WindowRig rig;
    EditorFileChooser chooser(&rig.button, "Export Bank", juce::File(folder / "Bank_Pads"), "*", kSave,
                              [](const juce::File&) {});
    WindowRig::PumpPosted();
    ClickButton(ButtonNamed(chooser, "New Folder"));
    juce::Component* question = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(chooser.GetDialog().isParentOf(question)) << "the question is not inside the dialog";
    auto* name = ChildOf<juce::TextEditor>(*question);
    auto* message = ChildOf<juce::Label>(*question);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(name->hasKeyboardFocus(false));

    rig.Type("taken");
    rig.Key(juce::KeyPress::returnKey, '\r');
    EXPECT_TRUE(question->isVisible());
    EXPECT_TRUE(message->getText().startsWith("The folder could not be made: ")) << message->getText();
    EXPECT_FALSE(juce::File(folder / "taken").isDirectory());

    name->clear();
    rig.Type("nf");
    rig.Key(juce::KeyPress::returnKey, '\r');
    EXPECT_FALSE(question->isVisible());
    EXPECT_TRUE(juce::File(folder / "nf").isDirectory());
    EXPECT_EQ(chooser.GetBrowser().getRoot().getFullPathName().toStdString(), folder / "nf");
    EXPECT_EQ(FileNameBox(chooser).getText(), "Bank_Pads");
    EXPECT_TRUE(FileNameBox(chooser).hasKeyboardFocus(false)) << "the name field has no keys";

    ClickButton(ButtonNamed(chooser, "New Folder"));
    ASSERT_TRUE(question->isVisible());
    rig.Key(juce::KeyPress::escapeKey, 0x1b);
    EXPECT_FALSE(question->isVisible());
    EXPECT_TRUE(chooser.GetDialog().isVisible()) << "Escape in the question closed the dialog";
    EXPECT_TRUE(FileNameBox(chooser).hasKeyboardFocus(false));
}

// A typed folder is entered with the name kept; a save whose pattern names
// one extension gets it when the name lacks it.
TEST(EditorFileChooserTest, TypedFoldersKeepTheNameAndSavesGetTheExtension)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    TempFolder folder;
    folder.Write("in/kept", "");
    {
        EditorRig rig(1200, 934);
        EditorFileChooser chooser(&rig.button, "Export", juce::File(folder / "Bank_Pads"), "*", kSave,
                                  [](const juce::File&) {});
        TypeAndReturn(chooser, folder / "in");
        WindowRig::PumpPosted();
        EXPECT_EQ(chooser.GetBrowser().getRoot().getFullPathName().toStdString(), folder / "in");
        EXPECT_EQ(FileNameBox(chooser).getText(), "Bank_Pads");
    }

    const struct
    {
        const char* typed;
        const char* answered;
    } cases[] = {{"Gig one", "Gig one.bplst"}, {"Gig.bplst", "Gig.bplst"}, {"Gig.v2", "Gig.v2.bplst"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        EditorRig rig(1200, 934);
        std::optional<juce::File> answer;
        EditorFileChooser chooser(&rig.button, "Export Playlist", juce::File(folder / "Gig"), "*.bplst",
                                  kSave, [&](const juce::File& chosen) { answer = chosen; });
        TypeAndReturn(chooser, c.typed);
        ASSERT_TRUE(PumpMessagesUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->getFullPathName().toStdString(), folder / c.answered);
    }
    EXPECT_EQ(EditorFileChooser::SavedExtension("*"), "");
    EXPECT_EQ(EditorFileChooser::SavedExtension("*.zip;*.bplst"), "");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
