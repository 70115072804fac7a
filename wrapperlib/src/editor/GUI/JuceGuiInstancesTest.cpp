#include "JuceGuiInstances.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::WrapperLib
{
namespace
{

using JuceBrenvikLib::ALookAndFeel;
using JuceBrenvikLib::BrenvikImageManager;

// Controllers are only compared by address here.
const BaseController* FakeController(const int& tag)
{
    // The pointer is never followed, it only has to differ between tags. The tag must be a
    // variable that outlives the registration: a temporary's address could come back for another
    // tag.
    return reinterpret_cast<const BaseController*>(&tag);
}

// The message thread user is declared before the log capture, so it is destroyed after it.
class JuceGuiInstancesTest : public ::testing::Test
{
protected:
    bool DefaultIsOurs()
    {
        bool ours = false;
        MessageThread::CallSync(
            [&]
            {
                // IsCreated comes first: GetInstance creates a missing object, and the check would
                // then bring about what it looks for.
                ours = ALookAndFeel::IsCreated() &&
                       &juce::LookAndFeel::getDefaultLookAndFeel() == CSingleton<ALookAndFeel>::GetInstance();
            });
        return ours;
    }

    // Returns the lines written since the last call, cut down to the text from "JUCE" on, and
    // empties the capture. A line ending in "JUCE INITIALIZE GUI" and a newline comes back as just
    // those three words.
    std::vector<std::string> GuiLines()
    {
        std::vector<std::string> lines;
        for (const std::string& line : mCapture.Matching("JUCE"))
        {
            // Several instances in one host are a normal session.
            EXPECT_EQ(line.find("| error"), std::string::npos) << line;
            EXPECT_EQ(line.find("| warning"), std::string::npos) << line;
            // The controller's start-up lines say where they were written.
            if (line.find("JUCE INITIALIZE GUI") != std::string::npos ||
                line.find("JUCE already initialized") != std::string::npos)
                EXPECT_NE(line.find("JuceGuiInstances.cpp:"), std::string::npos) << line;
            lines.push_back(
                line.substr(line.find("JUCE"), line.find_last_not_of("\r\n") + 1 - line.find("JUCE")));
        }
        mCapture.Clear();
        return lines;
    }

    MessageThread::ScopedUser mMessageThread;
    Brenvik::testing::LogCapture mCapture{{"gui"}, kLogNotice};
    int mFirst = 1;
    int mSecond = 2;
};

TEST_F(JuceGuiInstancesTest, FirstEditorInstallsTheLookAndFeelAndTheLastInstanceDestroysTheSharedObjects)
{
    JuceGuiInstances::InstallLookAndFeel();
    EXPECT_FALSE(DefaultIsOurs()) << "no instance yet";
    JuceGuiInstances::RegisterJuceGuiInstance(FakeController(mFirst));
    EXPECT_FALSE(DefaultIsOurs()) << "an instance without an editor leaves the toolkit alone";
    JuceGuiInstances::InstallLookAndFeel();
    EXPECT_TRUE(DefaultIsOurs());
    JuceGuiInstances::RegisterJuceGuiInstance(FakeController(mSecond));
    JuceGuiInstances::InstallLookAndFeel();
    EXPECT_EQ(GuiLines(),
              (std::vector<std::string>{"JUCE INITIALIZE GUI", "JUCE already initialized, 1 running."}));

    // Creates the image manager, so that the last release has one to destroy.
    CSingleton<BrenvikImageManager>::GetInstance();
    const ALookAndFeel* lookAndFeel = CSingleton<ALookAndFeel>::GetInstance();

    JuceGuiInstances::ReleaseJuceGuiInstance(FakeController(mFirst));
    EXPECT_EQ(GuiLines(), (std::vector<std::string>{"JUCE shutdowned asked, still 1 running."}));
    EXPECT_TRUE(DefaultIsOurs());
    EXPECT_EQ(CSingleton<ALookAndFeel>::GetInstance(), lookAndFeel);

    JuceGuiInstances::ReleaseJuceGuiInstance(FakeController(mSecond));
    // The count is read after the removal, hence 0 for the last instance.
    EXPECT_EQ(GuiLines(), (std::vector<std::string>{"JUCE SHUTDOWN GUI 0 instance"}));
    EXPECT_FALSE(ALookAndFeel::IsCreated());
    EXPECT_FALSE(BrenvikImageManager::IsCreated());
    bool toolkitDefaultIsAnother = false;
    MessageThread::CallSync(
        [&]
        {
            toolkitDefaultIsAnother =
                !ALookAndFeel::IsCreated() &&
                dynamic_cast<ALookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()) == nullptr;
        });
    // With ours destroyed, the toolkit must not still hold a default of our type.
    EXPECT_TRUE(toolkitDefaultIsAnother);
}

TEST_F(JuceGuiInstancesTest, ReleasingAnUnknownControllerChangesNothing)
{
    // Its address is not in the list, so the release removes nothing; one instance is left and the
    // shared objects stay.
    const int stranger = 3;
    JuceGuiInstances::RegisterJuceGuiInstance(FakeController(mFirst));
    JuceGuiInstances::InstallLookAndFeel();
    // Drops the start-up line, so that the next check sees the release alone.
    GuiLines();
    JuceGuiInstances::ReleaseJuceGuiInstance(FakeController(stranger));
    EXPECT_EQ(GuiLines(), (std::vector<std::string>{"JUCE shutdowned asked, still 1 running."}));
    EXPECT_EQ(JuceGuiInstances::LiveGuiInstances().size(), 1);
    EXPECT_TRUE(DefaultIsOurs());
    // Empties the static list for the tests that follow in this process.
    JuceGuiInstances::ReleaseJuceGuiInstance(FakeController(mFirst));
}

TEST_F(JuceGuiInstancesTest, AnInstanceAfterTheShutdownGetsAFreshLookAndFeel)
{
    JuceGuiInstances::RegisterJuceGuiInstance(FakeController(mFirst));
    JuceGuiInstances::InstallLookAndFeel();
    JuceGuiInstances::ReleaseJuceGuiInstance(FakeController(mFirst));
    EXPECT_FALSE(ALookAndFeel::IsCreated());

    JuceGuiInstances::RegisterJuceGuiInstance(FakeController(mSecond));
    JuceGuiInstances::InstallLookAndFeel();
    EXPECT_TRUE(DefaultIsOurs());
    // Nothing emptied the capture in between, so both lifetimes show up in order.
    EXPECT_EQ(GuiLines(), (std::vector<std::string>{"JUCE INITIALIZE GUI", "JUCE SHUTDOWN GUI 0 instance",
                                                    "JUCE INITIALIZE GUI"}));
    JuceGuiInstances::ReleaseJuceGuiInstance(FakeController(mSecond));
}

} // namespace
} // namespace Brenvik::WrapperLib
