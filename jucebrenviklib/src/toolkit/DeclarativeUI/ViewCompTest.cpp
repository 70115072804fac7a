/*
 * Checks the root component of a view tree against small recording fakes: how it reports a failed
 * GUI build, sizes itself and its base view, paints in software or through an OpenGL context, and
 * tears its tree down. Two fixtures split most of the work. One runs on the test's own thread with
 * a JUCE initialiser and OpenGL switched off; the other sends its steps to the plug-in's message
 * thread through CallSync, so objects shared between steps live outside the lambdas. Results are
 * read from the fakes' fields, from snapshots or from captured log lines.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/debug/IPerformanceManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/dialogs/IMessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

// A base view as the root reaches it, recording what the root tells it.
class FakeBaseView : public juce::Component, public IBaseView
{
public:
    juce::Component& GetBaseViewComponent() override { return *this; }
    UIBuilder* GetUIBuilder() const override { return builder; }
    // Appended rather than overwritten, so a test can check how often the root reported and in
    // which order, not just the last answer.
    void SetGuiLoaded(bool loaded) override { guiLoaded.push_back(loaded); }
    // The view gives its permission, so in the software tests it is the static switch alone that
    // keeps a context from being made.
    bool IsOpenGLRenderingAllowed() override { return true; }
    void SetOpenGLVersion(const std::string& version) override { openGLVersion = version; }
    void OnScaleChanged() override {}

    // Not owned. Null stands for a view without a builder, which the root must report as loaded.
    UIBuilder* builder = nullptr;
    std::vector<bool> guiLoaded;
    std::string openGLVersion;
};

// The tree's message popup, recording how it was filled.
class FakePopup : public SmartComponent, public IMessagePopup
{
public:
    FakePopup() : SmartComponent("MessagePopup") {}
    void SetType(int32_t value) override { type = value; }
    // Clears both lists together, so that entry n of one keeps matching entry n of the other. The
    // title is left alone, which lets a test see whether the root set one itself.
    void Reset(int32_t value) override
    {
        type = value;
        buttons.clear();
        callbacks.clear();
    }
    bool SetTitleLabelText(const std::string& text) override
    {
        title = text;
        return true;
    }
    std::string GetTitleLabelText() const override { return title; }
    void SetMessageLabelVisible(bool) override {}
    void SetMessage(const std::string& text, bool) override { message = text; }
    // Appends in call order and keeps the index only in the text: index 1 with "Reinstall" and a
    // visible option gives "1:Reinstall". Setting one index twice would show as two entries.
    void SetButton(int32_t index, const std::string& text, ButtonCallback callback,
                   ButtonOptions options) override
    {
        buttons.push_back(std::to_string(index) + ":" + text + (options.visible ? "" : " (hidden)"));
        callbacks.push_back(std::move(callback));
    }
    void Show() override { shown = true; }
    void Hide() override { shown = false; }

    // Stays -1 until SetType or Reset is called.
    int32_t type = -1;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    // Kept so that a test can click a button by calling its entry.
    std::vector<ButtonCallback> callbacks;
    bool shown = false;
};

// A root whose screen leaves a fixed room.
class RootWithRoom : public ViewComp
{
public:
    RootWithRoom() : ViewComp("root") {}
    // The height limit that SetSize cuts to; a test changes room between two calls.
    int32_t GetMaxHeight() override { return room; }
    int32_t room = 500;
};

class ViewCompTest : public ::testing::Test
{
protected:
    // The switch is static and outlasts the test, so the destructor turns it back on for the
    // OpenGL test, which runs on the other fixture. mJuce is built before this body and destroyed
    // after the destructor's, so JUCE is up throughout.
    ViewCompTest() { ViewComp::SetOpenGLAllowed(false); }
    ~ViewCompTest() override { ViewComp::SetOpenGLAllowed(true); }

    juce::ScopedJuceInitialiser_GUI mJuce;
};

// The alert box is a window that goes on the message loop after it is
// dismissed: these tests run on the plug-in's own message thread.
class ViewCompAlertTest : public ::testing::Test
{
protected:
    // A member, so it is held from before the test body until after it, across all the CallSync
    // steps.
    WrapperLib::MessageThread::ScopedUser mUser;
};

// Compares exact colours, so even a slight change of antialiasing counts. The right and bottom
// edges are exclusive: an area of 21 by 40 looks at 840 pixels.
int CountDifferent(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                ++count;
    return count;
}

// Counts pixels whose brightest channel is above half, so solid and mostly covered glyph pixels
// count and the black panel does not. Alpha plays no part.
int CountWhite(const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getBrightness() > 0.5f)
                ++count;
    return count;
}

TEST_F(ViewCompTest, LoadErrorPanelShowsTheTitleAndTheErrorOnADarkPanel)
{
    // With these sizes the panel spans x 100 to 300 and y 80 to 240. Both sizes divide by sixteen,
    // so the fractions used below are exact.
    constexpr int kWidth = 400;
    constexpr int kHeight = 320;
    const auto paint = [](const std::string& text)
    {
        // Cleared to transparent, so a pixel shows just what the panel painted: the veil reads
        // back as 0x80000000 instead of being blended with a backdrop.
        juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
        juce::Graphics g(image);
        ViewComp::PaintLoadErrorPanel(g, kWidth, kHeight, text);
        return image;
    };
    const juce::Image image = paint("[XML] File not found: Morv V_gui.xml");
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, "error_panel"));

    // Half-dark veil outside the panel, opaque black inside, white outline.
    EXPECT_EQ(image.getPixelAt(5, 5).getARGB(), 0x80000000u);
    // The point (104, 236), four pixels in from the panel's bottom left corner and so clear of the
    // outline.
    EXPECT_EQ(image.getPixelAt(kWidth / 4 + 4, kHeight - kHeight / 4 - 4).getARGB(), 0xFF000000u);
    // The points (200, 80) and (100, 160), midpoints of the panel's top and left edges.
    EXPECT_EQ(image.getPixelAt(kWidth / 2, kHeight / 4).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(image.getPixelAt(kWidth / 4, kHeight / 2).getARGB(), 0xFFFFFFFFu);

    // The title fills the top eighth; the error's first line sits on the
    // eighth's lower edge, indented by a sixteenth.
    const juce::Image empty = paint("");
    // From x 102 to 298 and y 82 to 118: the title strip shrunk by two pixels on each side, so
    // that the white outline is not counted as text.
    const juce::Rectangle<int> title(kWidth / 4 + 2, kHeight / 4 + 2, kWidth / 2 - 4, kHeight / 8 - 4);
    EXPECT_GT(CountWhite(empty, title), 50);
    // 80 + 40 = 120. The strip below runs from y 108 to 124 and x 125 to 275, with room above the
    // baseline for the letters and a little below it for descenders.
    const int baseline = kHeight / 4 + kHeight / 8;
    const juce::Rectangle<int> firstLine(kWidth / 4 + kWidth / 16, baseline - 12, kWidth / 2 - kWidth / 8,
                                         16);
    // Comparing with the empty panel leaves the error text alone, as title and outline are the
    // same in both pictures.
    EXPECT_GT(CountDifferent(image, empty, firstLine), 50);
    // From x 102 to 123, between the outline and the indent at 125, where no text may start.
    EXPECT_EQ(CountDifferent(image, empty, {kWidth / 4 + 2, baseline + 2, kWidth / 16 - 4, 40}), 0);
    // Lines wrap inside the panel: nothing reaches its right eighth.
    EXPECT_EQ(
        CountDifferent(image, empty, {kWidth * 3 / 4 - kWidth / 16 + 2, baseline - 12, kWidth / 16 - 4, 60}),
        0);

    // Without a builder there is no stored error to show, so a fixed text stands in.
    EXPECT_EQ(ViewComp::GetLoadErrorText(nullptr), "Unknown error");
    UIBuilder builder(nullptr, nullptr, nullptr, 0);
    builder.SetLastError("bad view");
    EXPECT_EQ(ViewComp::GetLoadErrorText(&builder), "bad view");
}

TEST_F(ViewCompAlertTest, SetBaseViewPlacesTheRootAndReportsTheBuildError)
{
    using WrapperLib::MessageThread;
    // Declared outside the lambdas because both CallSync steps use them; they are made and deleted
    // on the message thread.
    FakeBaseView* view = nullptr;
    UIBuilder* builder = nullptr;
    std::unique_ptr<ViewComp> root;
    MessageThread::CallSync(
        [&]
        {
            view = new FakeBaseView();
            builder = new UIBuilder(nullptr, nullptr, nullptr, 0);
            root = std::make_unique<ViewComp>("root");
            // An offset position, to show that SetBaseView moves the root to the view's origin and
            // keeps its size.
            root->setBounds(30, 40, 300, 200);

            // No builder, then a builder without error: the GUI counts as
            // loaded.
            root->SetBaseView(view);
            EXPECT_EQ(root->getParentComponent(), view);
            EXPECT_EQ(root->getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
            view->builder = builder;
            root->SetBaseView(view);
            // One entry for each SetBaseView call: the first without a builder, the second with a
            // builder that has no error.
            EXPECT_EQ(view->guiLoaded, (std::vector<bool>{true, true}));
            EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);

            // An error without a message popup: an alert, and the view's
            // panel.
            builder->SetLastError("[XML] File not found");
            root->SetBaseView(view);
            EXPECT_EQ(view->guiLoaded.back(), false);
            // Without a display there is no alert: the error is logged.
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            {
                EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
                // Leaves only the lambda. The second step still runs and replaces the root there.
                return;
            }
            auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->getName(), ViewComp::kAlertTitle);
            EXPECT_EQ(alert->getNumButtons(), 2);
            // The alert outlives the root harmlessly.
            root.reset();
            // Dismissed only once the root is gone, so nothing the alert runs on closing may rely
            // on the root. The outcome is checked in the next CallSync, after the message loop has
            // had a turn.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        });
    MessageThread::CallSync(
        [&]
        {
            // Nothing may be modal at this point, or the check after the popup's clicks could not
            // tell an old alert from a new one.
            EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
            // With the tree's popup the error goes there and the GUI stays
            // shown.
            root = std::make_unique<ViewComp>("root");
            // Lives on this lambda's stack while the builder's shared map holds a plain pointer to
            // it, so the entry is erased below before the popup goes out of scope.
            FakePopup popup;
            builder->GetShared().mComponents["MessagePopup"] = &popup;
            root->SetBaseView(view);
            EXPECT_EQ(view->guiLoaded.back(), true);
            EXPECT_TRUE(popup.shown);
            // The error kind, titled "Error" by its reset.
            EXPECT_EQ(popup.type, IMessagePopup::kTypeError);
            // The fake's Reset sets no title, so an empty one shows that the root did not set it
            // either.
            EXPECT_EQ(popup.title, "");
            EXPECT_EQ(popup.message, "Error on GUI loading: [XML] File not found");
            EXPECT_EQ(popup.buttons, (std::vector<std::string>{"0:Ok", "1:Reinstall"}));
            // Both answer the click as handled; without a resources page the
            // reinstall opens nothing.
            for (const IMessagePopup::ButtonCallback& callback : popup.callbacks)
                EXPECT_TRUE(callback());
            EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
            builder->GetShared().mComponents.erase("MessagePopup");
            // The root goes first, while the view and the builder it was given still exist.
            root.reset();
            delete builder;
            delete view;
        });
}

// The product's description as the preset manager gives it.
class DescribedPresets : public IPresetManager
{
public:
    std::string description;
    std::string GetProductDescription(int32_t productId) override
    {
        // Answers for product 51 alone: a lookup with another id would get no description, and the
        // cases that expect an address would fail.
        return productId == 51 ? description : std::string();
    }
};

TEST(ViewCompReinstallTest, TheReinstallOpensOnlyTheProductsSecureResourcesPage)
{
    EXPECT_EQ(ViewComp::GetReinstallAddress(nullptr), "");
    // Each description is paired with the address expected from it. The scheme is matched whatever
    // its case, and the address comes back as written. Plain http, a file address, an address with
    // a space, another key and text that is not JSON all yield none.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"ResourcesUrl":"https://example.org/resources"})", "https://example.org/resources"},
        {R"({"ResourcesUrl":"HTTPS://example.org/r"})", "HTTPS://example.org/r"},
        {R"({"ResourcesUrl":"http://example.org/resources"})", ""},
        {R"({"ResourcesUrl":"file:///etc/passwd"})", ""},
        {R"({"ResourcesUrl":"https://example.org/a b"})", ""},
        {R"({"FAQUrl":"https://example.org/faq"})", ""},
        {"not json", ""},
        {"", ""},
    };
    DescribedPresets presets;
    for (const auto& [description, address] : cases)
    {
        presets.description = description;
        EXPECT_EQ(ViewComp::GetReinstallAddress(&presets), address) << description;
    }
}

// Polls check on the message thread every 20 ms for up to 5 s.
template <typename Check> bool ViewCompWaitFor(Check&& check)
{
    for (int i = 0; i < 250; ++i)
    {
        // Written by the lambda through a reference and read right after, which relies on CallSync
        // returning only when the lambda has run.
        bool done = false;
        WrapperLib::MessageThread::CallSync([&] { done = check(); });
        if (done)
            return true;
        // Sleeps on the calling thread between two checks, so the message thread stays free to do
        // the work being waited for.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(ViewCompAlertTest, OnAnXDisplayTheTreeRendersThroughOpenGL)
{
    using WrapperLib::MessageThread;
    // Opt-in: the toolkit's GLX attachment and the GL driver leak a few
    // blocks per context that the leak checker would report; scripts/test
    // runs it with MORV_OPENGL_TESTS=1 and detect_leaks=0.
    if (juce::SystemStats::getEnvironmentVariable("MORV_OPENGL_TESTS", "").isEmpty() ||
        juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
        GTEST_SKIP() << "needs MORV_OPENGL_TESTS and an X display";
    // Made and reset inside CallSync, on the message thread; the owners stand out here because
    // several steps and polls share them.
    std::unique_ptr<FakeBaseView> view;
    std::unique_ptr<ViewComp> root;
    ::Brenvik::testing::LogCapture log({"gui", "timing"}, kLogNotice);
    // The log capture has to exist before InitOpenGL runs, or the version line could be missed.
    MessageThread::CallSync(
        [&]
        {
            view = std::make_unique<FakeBaseView>();
            view->setBounds(0, 0, 160, 120);
            // Gives the view a native window, which JUCE needs before it can create an OpenGL
            // context for a component inside it.
            view->addToDesktop(0);
            view->setVisible(true);
            root = std::make_unique<ViewComp>("root");
            root->setBounds(0, 0, 160, 120);
            root->SetBaseView(view.get());
            root->InitOpenGL();
            EXPECT_NE(root->GetOpenGLContext(), nullptr);
        });
    // The version may arrive after InitOpenGL has returned, hence the poll. A timeout is no
    // failure: the checks are passed over, the teardown still runs and the test ends as skipped.
    const bool versionRead = ViewCompWaitFor([&] { return !view->openGLVersion.empty(); });
    if (versionRead)
    {
        // A software rasteriser still gives OpenGL 2 or later.
        MessageThread::CallSync(
            [&]
            {
                EXPECT_TRUE(ViewComp::IsUsableOpenGLVersion(view->openGLVersion)) << view->openGLVersion;
                EXPECT_NE(root->GetDrawingContext().openGL, nullptr);
            });
        // Both at notice: the version found and the images' loading time so far.
        const std::string major(1, view->openGLVersion[0]);
        // The first character is enough to find the line: version "4.5" is looked for as "Found
        // OpenGl version : 4". It can be read because versionRead means that the string is not
        // empty.
        EXPECT_EQ(log.Matching("Found OpenGl version : " + major).size(), 1u);
        const std::vector<std::string> images = log.Matching("[Images] Total Loading time : ");
        ASSERT_EQ(images.size(), 1u);
        EXPECT_NE(images[0].find(" ms."), std::string::npos) << images[0];
        EXPECT_TRUE(ViewCompWaitFor(
            [&]
            {
                // Asks for a new frame at each poll, so the wait does not hang on a single repaint
                // being picked up.
                root->repaint();
                return root->IsFrameRendered();
            }));
    }
    MessageThread::CallSync(
        [&]
        {
            root->ReleaseOpenGL();
            EXPECT_EQ(root->GetOpenGLContext(), nullptr);
            EXPECT_EQ(root->GetDrawingContext().openGL, nullptr);
            EXPECT_FALSE(root->IsFrameRendered());
            // Attached again, then destroyed with the context live.
            root->InitOpenGL();
            root.reset();
            view.reset();
        });
    // Comes after the teardown because GTEST_SKIP returns from the test, and the root and the view
    // would then be destroyed on the test's thread.
    if (!versionRead)
        GTEST_SKIP() << "the X display offers no OpenGL";
}

// A widget that draws behind the tree, made by the product's hook.
class Backdrop : public SmartComponent, public IOpenGLBackground
{
public:
    explicit Backdrop(const std::string& name) : SmartComponent(name) {}
    void RenderOpenGLBackground() override {}
};

class BackdropBuilder : public UIBuilder
{
public:
    BackdropBuilder(ViewComp& root, int32_t slot) : UIBuilder(nullptr, nullptr, &root, slot) {}
    SmartComponent* CreateProductComponent(const void* element, const std::string& name) override
    {
        // Null leaves the element to the builder's own kinds; the smartcomponent around the
        // backdrop is built that way.
        return NameOf(static_cast<const XmlNode*>(element)) == "backdrop" ? new Backdrop(name) : nullptr;
    }
};

TEST_F(ViewCompTest, TheComponentsElementNamesTheTreesOpenGLBackground)
{
    testing::ViewFolder folder;
    const auto view = [&](const std::string& background)
    {
        // Each call writes main.xml anew with another background title, so a view must be built
        // before the next call.
        return folder.Write("main.xml", R"(<rootnode syntax_version="2"><components opengl-bg=")" +
                                            background +
                                            R"(">
            <smartcomponent title="panel" x="0" y="0" w="200" h="100">
              <backdrop title="back" x="0" y="0" w="200" h="100"/></smartcomponent>
          </components></rootnode>)");
    };
    for (const int32_t slot : {0, 1})
    {
        ViewComp root("root");
        root.setBounds(0, 0, 200, 100);
        // Declared after the root it points to, so it is destroyed first.
        BackdropBuilder builder(root, slot);
        // The root is a component of the view like the others.
        EXPECT_EQ(builder.FindComponent("View Component"), &root);
        ASSERT_TRUE(builder.BuildUI(view("back"))) << builder.GetLastError();
        EXPECT_EQ(root.GetOpenGLBackground(), dynamic_cast<Backdrop*>(builder.FindComponent("back"))) << slot;
        // Needed beside the equality above, which would also hold if the lookup and the background
        // were both null.
        EXPECT_NE(root.GetOpenGLBackground(), nullptr);
    }
    // A widget that draws no background is none.
    ViewComp root("root");
    root.setBounds(0, 0, 200, 100);
    BackdropBuilder builder(root, 0);
    root.SetOpenGLBackground(nullptr);
    // "panel" is a component of this view but no IOpenGLBackground, so the title exists and still
    // yields no background.
    ASSERT_TRUE(builder.BuildUI(view("panel"))) << builder.GetLastError();
    EXPECT_EQ(root.GetOpenGLBackground(), nullptr);
}

TEST_F(ViewCompTest, WithOpenGLSwitchedOffTheTreePaintsInSoftware)
{
    // Declared before the root, so that the base view outlives it.
    FakeBaseView view;
    view.setBounds(0, 0, 120, 80);
    ViewComp root("root");
    root.setBounds(0, 0, 120, 80);
    root.SetBaseView(&view);
    root.InitOpenGL();
    EXPECT_EQ(root.GetOpenGLContext(), nullptr);
    EXPECT_EQ(root.GetDrawingContext().openGL, nullptr);
    EXPECT_TRUE(root.isOpaque());

    auto* child = new SmartComponent("child");
    child->setBounds(10, 10, 20, 20);
    root.addAndMakeVisible(child);
    root.RegisterChild(child);
    const juce::Image snapshot = root.createComponentSnapshot(root.getLocalBounds());
    // The root is opaque: its snapshot has no alpha, the dark fill lies on
    // black.
    const juce::Colour background =
        juce::Colours::black.overlaidWith(juce::Colour(ViewComp::kBackgroundColour));
    // (60, 60) lies outside the child and (20, 20) in its middle, so the second shows that a plain
    // child paints nothing over the root's fill.
    EXPECT_EQ(snapshot.getPixelAt(60, 60).getARGB(), background.getARGB());
    EXPECT_EQ(snapshot.getPixelAt(20, 20).getARGB(), background.getARGB());

    // Debug repaints tint the painted area.
    root.SetDebugRepaints(true);
    const juce::Image tinted = root.createComponentSnapshot(root.getLocalBounds());
    EXPECT_NE(tinted.getPixelAt(60, 60).getARGB(), snapshot.getPixelAt(60, 60).getARGB());

    // Releasing without a context is harmless, as is a frame without one.
    root.ReleaseOpenGL();
    root.renderOpenGL();
    EXPECT_FALSE(root.IsFrameRendered());
}

// Painting in software, each paint of the whole tree is a frame of the
// performance report.
TEST_F(ViewCompTest, SoftwarePaintsAreTimedAsFrames)
{
    struct Frames : Performance::IPerformanceManager
    {
        bool PushRenderStatistics(const Performance::FrameStatistics& frame) override
        {
            frames.push_back(frame);
            return true;
        }
        std::vector<Performance::FrameStatistics> frames;
    } manager;
    ViewComp root("root");
    root.setBounds(0, 0, 60, 40);
    (void)root.createComponentSnapshot(root.getLocalBounds());
    // No manager was set for the first snapshot, so the two frames counted below belong to the two
    // snapshots taken afterwards.
    EXPECT_TRUE(manager.frames.empty());
    root.SetPerformanceManager(&manager);
    (void)root.createComponentSnapshot(root.getLocalBounds());
    (void)root.createComponentSnapshot(root.getLocalBounds());
    ASSERT_EQ(manager.frames.size(), 2u);
    EXPECT_GE(manager.frames[0].renderFrame, 0.0f);
    // In software the repaint is the whole frame, so both times are the same value and the OpenGL
    // share is zero.
    EXPECT_EQ(manager.frames[1].repaint, manager.frames[1].renderFrame);
    EXPECT_EQ(manager.frames[1].renderOpenGL, 0.0f);
    // The root was given the address of a local, so it is detached before the test ends.
    root.SetPerformanceManager(nullptr);
}

TEST_F(ViewCompTest, RenderingSwitchFrameRateAndOpenGLVersion)
{
    ViewComp root("root");
    JuceBrenvikLib::SignalInfo info;
    ASSERT_TRUE(root.GetSlot("SetOpenGLRendering", info));
    // any_cast throws unless the stored type is exactly std::function<void(int)>, so this line
    // also pins the slot's signature.
    const auto slot = boost::any_cast<std::function<void(int)>>(info.object);
    // The argument works as an off switch: 0 enables rendering, while 1 and even -3 disable it.
    slot(1);
    EXPECT_FALSE(root.IsRenderingEnabled());
    slot(0);
    EXPECT_TRUE(root.IsRenderingEnabled());
    slot(-3);
    EXPECT_FALSE(root.IsRenderingEnabled());
    EXPECT_EQ(root.GetSignalType("GuiWillRebuild"), JuceBrenvikLib::e_void_void);

    // Whole milliseconds, 1000 / rate rounded down: 60 gives 16. Zero and negative rates give 0
    // instead of a division.
    const std::pair<int, int> intervals[] = {{0, 0}, {50, 20}, {1, 1000}, {60, 16}, {-5, 0}};
    for (const auto& [rate, interval] : intervals)
        EXPECT_EQ(ViewComp::FrameIntervalMs(rate), interval) << rate;
    // A negative rate is stored as 0.
    root.SetOpenGLFrameRate(-1);
    EXPECT_EQ(root.GetOpenGLFrameRate(), 0);

    // The leading number decides: 2 and 4 are usable, 1 is not, and text that does not start with
    // a number is refused.
    const std::pair<const char*, bool> versions[] = {{"2.1 Mesa 22.3.6", true},
                                                     {"4.5 (Compatibility Profile) Mesa", true},
                                                     {"1.4", false},
                                                     {"", false},
                                                     {"x", false}};
    for (const auto& [version, usable] : versions)
        EXPECT_EQ(ViewComp::IsUsableOpenGLVersion(version), usable) << version;

    // A version answered while no context exists changes nothing.
    root.HandleOpenGLVersion("2.1");
    EXPECT_EQ(root.GetDrawingContext().openGL, nullptr);
}

TEST_F(ViewCompTest, SetSizeKeepsWithinTheRoomAndTheBaseViewFollows)
{
    FakeBaseView view;
    RootWithRoom root;
    root.SetBaseView(&view);
    // The room is 500, so the height is cut from 900 to 500, while the requested 900 is remembered
    // apart from the real one.
    root.SetSize(800, 900);
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 800, 500));
    EXPECT_EQ(root.GetRequestedHeight(), 900);
    EXPECT_EQ(view.getBounds(), juce::Rectangle<int>(0, 0, 800, 500));
    EXPECT_FLOAT_EQ(root.GetInitialWidth(), 800.0f);
    EXPECT_FALSE(root.IsInSizeUpdate());

    // With 2000 of room the same 900 fits uncut.
    root.room = 2000;
    root.SetSize(640, 900);
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(0, 0, 640, 900));
    EXPECT_EQ(view.getBounds(), juce::Rectangle<int>(0, 0, 640, 900));
    // The first width is kept.
    EXPECT_FLOAT_EQ(root.GetInitialWidth(), 800.0f);
}

TEST_F(ViewCompTest, DestroyingARootWithABuiltTreeLeavesNothingBehind)
{
    testing::ViewFolder folder;
    FakeBaseView view;
    auto root = std::make_unique<ViewComp>("root");
    root->setBounds(0, 0, 400, 300);
    // Declared after the root's owner, so it is still alive, and still reachable through
    // view.builder, when the root is reset below.
    UIBuilder builder(nullptr, nullptr, root.get(), 0);
    const std::string main = folder.Write("main.xml", R"(<rootnode syntax_version="2"><components>
          <smartcomponent title="group" x="10" y="10" w="200" h="100">
            <button title="b" x="0" y="0" w="20" h="20"/>
            <label title="l" x="30" y="0" w="50" h="20"/>
          </smartcomponent>
          <smartcomponent title="k" x="250" y="10" w="40" h="40"/>
        </components></rootnode>)");
    ASSERT_TRUE(builder.BuildUI(main)) << builder.GetLastError();
    view.builder = &builder;
    root->SetBaseView(&view);
    // "group" and "k": the button and the label belong to the group, not to the root.
    ASSERT_EQ(root->GetRecordedChildren().size(), 2u);
    // A SafePointer turns null when its component is deleted, so it can be asked after the root
    // has gone.
    const juce::Component::SafePointer<juce::Component> group(root->GetChild("group", false));
    ASSERT_NE(group, nullptr);

    root.reset();
    EXPECT_EQ(group, nullptr);
    // The base view survives the root but may no longer list it as a child.
    EXPECT_EQ(view.getNumChildComponents(), 0);
}

TEST_F(ViewCompTest, ModeMarkerFilesSwitchDeveloperModes)
{
    Brenvik::testing::TempFolder folder;
    // The mode name is joined to "mode.txt" inside the Brenvik folder, so "debug" is looked up as
    // Brenvik/debugmode.txt.
    folder.Write("Brenvik/debugmode.txt", "");
    EXPECT_TRUE(ReadModeFile("debug", folder.Path()));
    EXPECT_FALSE(ReadModeFile("rozidevivi", folder.Path()));
    EXPECT_FALSE(ReadModeFile("", folder.Path()));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
