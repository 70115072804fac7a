/*
 * Tests the drop target by building views from XML and calling the drag callbacks directly, so no
 * real drag is needed. The fixture base supplies Build, whose result is compared with an empty
 * string for success and searched for the message on failure, and Find, which looks a widget up by
 * title. Real files, a folder and a pipe are created where the type on disk matters; the signal
 * test uses made-up paths, because filesDropped does not look at the disk.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/FileDropTarget.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ButtonTesting::ButtonSignal;
using ButtonTesting::ButtonSlot;

class FileDropTargetTest : public ButtonTesting::ButtonFixture
{
protected:
    // Uses EXPECT because ASSERT needs a function returning void; the callers therefore check the
    // pointer themselves. The position of 10,10 and the size of 200 by 100 matter to the overlay
    // test.
    FileDropTarget* BuildTarget(const std::string& attributes)
    {
        EXPECT_EQ(Build("<filedroptarget title=\"drop\" x=\"10\" y=\"10\" w=\"200\" h=\"100\" " + attributes +
                        "/>"),
                  "");
        return Find<FileDropTarget>("drop");
    }

    // The temporary stream closes at the end of its statement, so the file is complete on disk
    // before the path is returned.
    std::string File(const std::string& name)
    {
        const std::string path = folder.Path() + "/" + name;
        std::ofstream(path) << "x";
        return path;
    }

    std::string Folder(const std::string& name)
    {
        const std::string path = folder.Path() + "/" + name;
        juce::File(path).createDirectory();
        return path;
    }

    static juce::StringArray Paths(const std::vector<std::string>& paths)
    {
        juce::StringArray array;
        for (const std::string& path : paths)
            array.add(path);
        return array;
    }
};

// Escaping twice would turn "\." into "\\\.", which these exact strings would catch. The second
// input ends in a single backslash, which has to come out as two.
TEST(FileDropTargetWildcardTest, SpecialCharactersAreEscapedOnce)
{
    EXPECT_EQ(FileDropTargetAttributes::WildcardToRegex("*.wav;*.aif"), ".*\\.wav|.*\\.aif");
    EXPECT_EQ(FileDropTargetAttributes::WildcardToRegex("a?(b)[c]+^$/\\"),
              "a.\\(b\\)\\[c\\]\\+\\^\\$\\/\\\\");
}

// Runs one table of attributes and path lists through isInterestedInFileDrag, with a separate
// widget for each row.
TEST_F(FileDropTargetTest, InterestFollowsKindCountAndPattern)
{
    const std::string wav = File("a.wav");
    const std::string aif = File("b.aif");
    const std::string upper = File("a.WAV");
    const std::string backup = File("a.wav.bak");
    const std::string text = File("abc.txt");
    const std::string other = File("abd.txt");
    const std::string dir = Folder("sub");
    // Never created, so its type reads as not found although the name would suit a wav pattern.
    const std::string missing = folder.Path() + "/gone.wav";
    const std::string fifo = folder.Path() + "/pipe.wav";
    // A named pipe exists but is neither file nor folder, which leads to the default branch of the
    // type switch. It is only examined, never opened, so the test cannot block on it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // The paths of a case are offered together as one drag, so a single refused path decides the
    // row.
    struct Case
    {
        const char* attributes;
        std::vector<std::string> paths;
        bool interested;
    };
    // Rows worth tracing: accept-folder alone leaves accept-file at its default of true, so both
    // kinds are on and the missing path passes, while the pipe still fails. "*.wav" refuses
    // "a.wav.bak" because the match must reach the end, and "a.WAV" because case counts. "abc.txt"
    // fails where "*abc.txt" succeeds, since the path starts with its folder.
    const Case cases[] = {
        {"", {wav}, true},
        {"", {dir}, false},
        {"", {wav, aif}, false},
        {"", {missing}, false},
        {"", {}, true},
        {"accept-multiple=\"1\"", {wav, aif}, true},
        {"accept-file=\"0\" accept-folder=\"1\"", {dir}, true},
        {"accept-file=\"0\" accept-folder=\"1\" accept-multiple=\"1\"", {dir, wav}, false},
        {"accept-file=\"0\"", {wav}, false},
        {"accept-folder=\"1\"", {missing}, true},
        {"accept-folder=\"1\"", {fifo}, false},
        {"wildcard=\"*.wav;*.aif\"", {wav}, true},
        {"wildcard=\"*.wav;*.aif\"", {aif}, true},
        {"wildcard=\"*.wav;*.aif\"", {upper}, false},
        {"wildcard=\"*.wav;*.aif\"", {backup}, false},
        {"wildcard=\"abc.txt\"", {text}, false},
        {"wildcard=\"*abc.txt\"", {text}, true},
        {"wildcard=\"*ab?.txt\"", {other}, true},
        {"regex=\".*/a\\.(wav|WAV)\"", {upper}, true},
    };
    // One view holds a target per case.
    std::string view;
    // The index makes each title unique, so Find returns the widget of that row. They all lie on
    // the same spot, which is harmless as no mouse position is used.
    for (size_t i = 0; i < std::size(cases); ++i)
        view += "<filedroptarget title=\"drop" + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" " +
                cases[i].attributes + "/>";
    ASSERT_EQ(Build(view), "");
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& test = cases[i];
        auto* target = Find<FileDropTarget>("drop" + std::to_string(i));
        ASSERT_NE(target, nullptr) << test.attributes;
        // The attributes and first path are printed on failure, since the line number is the same
        // for every row.
        EXPECT_EQ(target->isInterestedInFileDrag(Paths(test.paths)), test.interested)
            << test.attributes << " " << (test.paths.empty() ? "" : test.paths.front());
    }
}

// Each error is searched for as a part of the build's message. For the unclosed "(a" the text
// stops after the colon, because what follows is the standard library's own wording.
TEST_F(FileDropTargetTest, BadPatternsFailTheBuild)
{
    EXPECT_NE(Build(R"(<filedroptarget title="drop" x="0" y="0" w="10" h="10" wildcard="*.wav" regex=".*"/>)")
                  .find("filedroptarget: pattern and regex are mutually exclusive."),
              std::string::npos);
    // A failed build must leave no widget behind to be found.
    EXPECT_EQ(Find<FileDropTarget>("drop"), nullptr);
    EXPECT_NE(Build(R"(<filedroptarget title="drop" x="0" y="0" w="10" h="10" regex="(a"/>)")
                  .find("Bad regex in filedroptarget: \"(a\" : "),
              std::string::npos);
}

// All four signals write into one list, so their order relative to each other is checked as well
// as their content.
TEST_F(FileDropTargetTest, DropEmitsEachPathThenTheDropThenTheList)
{
    FileDropTarget* target = BuildTarget("accept-multiple=\"1\"");
    ASSERT_NE(target, nullptr);
    std::vector<std::string> seen;
    ButtonSignal<void(const std::string&)>(*target, "FileDropped")
        .connect([&](const std::string& path) { seen.push_back("file " + path); });
    ButtonSignal<void(const std::string&, int, int)>(*target, "FileDroppedCoords")
        .connect([&](const std::string& path, int x, int y)
                 { seen.push_back("at " + path + " " + std::to_string(x) + "," + std::to_string(y)); });
    // This recording slot is connected ahead of the throwing one on the same signal, so "void" is
    // noted first; the list entry after it shows that the failure did not stop the next signal.
    ButtonSignal<void()>(*target, "FileDroppedVoid").connect([&] { seen.push_back("void"); });
    ButtonSignal<void(const std::string&)>(*target, "MultipleFilesDropped")
        .connect([&](const std::string& paths) { seen.push_back("all " + paths); });
    // A slot that throws stays inside the widget.
    ButtonSignal<void()>(*target, "FileDroppedVoid").connect([] { throw std::runtime_error("receiver"); });

    target->filesDropped(Paths({"/x/a", "/x/b", "/x/c"}), 4, 7);
    // Three paths give two entries each, then one for the drop and one for the list: eight in all,
    // with the same coordinates for every path.
    const std::vector<std::string> expected = {"file /x/a", "at /x/a 4,7", "file /x/b", "at /x/b 4,7",
                                               "file /x/c", "at /x/c 4,7", "void",      "all /x/a;/x/b;/x/c"};
    EXPECT_EQ(seen, expected);
}

TEST_F(FileDropTargetTest, DragShowsTheDragLookAndRestoresIt)
{
    FileDropTarget* target = BuildTarget(
        R"(fg-color="30000000" fg-color-drag="8040A0FF" drag-text="Drop here" text="Idle" text-fontsize="14"
                       text-color="FFFFFFFF")");
    ASSERT_NE(target, nullptr);
    // Saves 30000000 and "Idle", the values that the exit below has to bring back.
    target->UpdateAfterChildrenLoading();
    const juce::StringArray files = Paths({File("a.wav")});
    target->fileDragEnter(files, 1, 1);
    EXPECT_EQ(target->GetForeground().GetColour(), juce::Colour(0x8040A0FFu));
    EXPECT_EQ(target->GetText(), "Drop here");
    const juce::Image drag = target->createComponentSnapshot(target->getLocalBounds(), true, 1.0f);
    // The veil in the drag colour (the editor's own picture shows the text).
    const juce::Colour veil = drag.getPixelAt(2, 2);
    // Alpha is compared exactly, the colours within 2, because the image stores them multiplied by
    // alpha: 0x40 at alpha 0x80 is kept as about 32 and does not scale back precisely.
    EXPECT_EQ(veil.getAlpha(), 0x80);
    EXPECT_NEAR(veil.getRed(), 0x40, 2);
    EXPECT_NEAR(veil.getGreen(), 0xA0, 2);
    EXPECT_NEAR(veil.getBlue(), 0xFF, 2);
    target->fileDragExit(files);
    EXPECT_EQ(target->GetForeground().GetColour(), juce::Colour(0x30000000u));
    EXPECT_EQ(target->GetText(), "Idle");
}

// Here the drag ends in a drop with no separate exit call, so the test also shows that
// filesDropped restores the colour by itself.
TEST_F(FileDropTargetTest, TheBackgroundCanTakeTheDragColour)
{
    FileDropTarget* target = BuildTarget(R"(bg-color="FF101010" fg-color-drag="FF40A0FF" use-bg-color="1")");
    const juce::StringArray files = Paths({File("a.wav")});
    ASSERT_NE(target, nullptr);
    target->UpdateAfterChildrenLoading();
    target->fileDragEnter(files, 1, 1);
    EXPECT_EQ(target->GetBackground().GetColour(), juce::Colour(0xFF40A0FFu));
    target->filesDropped(files, 1, 1);
    EXPECT_EQ(target->GetBackground().GetColour(), juce::Colour(0xFF101010u));
}

TEST_F(FileDropTargetTest, OverlayShowsTheDragLookInstead)
{
    // The editor's OpenGL pass walks only components that hold its context.
    DeclarativeUI::RenderContext context;
    // Set before the view is built, because the overlay takes over the context while the widget is
    // loading.
    root.SetRenderContext(&context);
    FileDropTarget* target = BuildTarget(
        R"(fg-color="30000000" fg-color-drag="8040A0FF" drag-text="Drop" use-opengl-overlay="1")");
    ASSERT_NE(target, nullptr);
    DeclarativeUI::SmartComponent* overlay = target->GetOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getName(), "drop_OpenGLOverlay");
    // The widget sits at 10,10, yet the overlay starts at 0,0, as a child's bounds are relative to
    // its parent.
    EXPECT_EQ(overlay->getBounds(), juce::Rectangle<int>(0, 0, 200, 100));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->GetForeground().GetColour(), juce::Colour(0x8040A0FFu));
    EXPECT_EQ(overlay->GetText(), "Drop");
    EXPECT_EQ(overlay->GetRenderContext(), &context);
    EXPECT_TRUE(context.hasOpenGLContent);

    const juce::StringArray files = Paths({File("a.wav")});
    target->fileDragEnter(files, 1, 1);
    EXPECT_TRUE(overlay->isVisible());
    // With an overlay the widget's own foreground must keep its idle colour during the drag.
    EXPECT_EQ(target->GetForeground().GetColour(), juce::Colour(0x30000000u));
    target->fileDragExit(files);
    EXPECT_FALSE(overlay->isVisible());
    StartOver();
    // The context is a local of this test, so root must let go of the pointer before the body
    // ends.
    root.SetRenderContext(nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
