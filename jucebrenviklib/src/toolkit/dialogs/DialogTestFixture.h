#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace juce
{
// The toolkit's own message dispatch, for tests that wait on posted messages
// without a modal loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Brenvik::JuceBrenvikLib::testing
{

// Handles every message posted so far (and those they post).
inline void PumpDialogMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// Whether desktop windows can open (an X display), with the error handler
// a bare display needs.
inline bool DialogDisplayAvailable()
{
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        return false;
    WrapperLib::InstallX11ErrorHandler();
    return true;
}

// Builds view XML under a root of a given size and finds what it built.
class DialogViewTest : public ::testing::Test
{
protected:
    explicit DialogViewTest(int width = 801, int height = 400) { root.setBounds(0, 0, width, height); }

    // The error text of the build, empty on success. The root keeps what an
    // earlier build made unless cleared.
    std::string Build(const std::string& components, const std::string& actions = "",
                      const std::string& styles = "")
    {
        root.ClearRecordedChildren();
        builder = std::make_unique<DeclarativeUI::UIBuilder>(nullptr, nullptr, &root, 0);
        const std::string main =
            folder.Write("main.xml", "<rootnode syntax_version=\"2\"><predefined-styles>" + styles +
                                         "</predefined-styles><components>" + components +
                                         "</components><actions>" + actions + "</actions></rootnode>");
        builder->BuildUI(main);
        return builder->GetLastError();
    }

    template <typename T = DeclarativeUI::SmartComponent> T* Find(const std::string& name)
    {
        return dynamic_cast<T*>(builder->FindComponent(name));
    }

    // A click as the toolkit sends it: down, then up.
    static void Click(DeclarativeUI::SmartComponent& target)
    {
        const juce::MouseEvent event = target.MakeSyntheticMouseEvent();
        target.mouseDown(event);
        target.mouseUp(event);
    }

    static void WritePng(const juce::Image& image, const std::string& name)
    {
        EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, name));
    }

    // The root as painted, compared with its approved picture.
    juce::Image SnapshotRoot(const std::string& name)
    {
        const juce::Image image = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
        WritePng(image, name);
        return image;
    }

    // 0 for white, 255 for black.
    static int Darkness(const juce::Image& image, int x, int y)
    {
        const juce::Colour c = image.getPixelAt(x, y);
        return 255 - (c.getRed() + c.getGreen() + c.getBlue()) / 3;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::SmartComponent root{"root"};
    std::unique_ptr<DeclarativeUI::UIBuilder> builder;
};

} // namespace Brenvik::JuceBrenvikLib::testing
