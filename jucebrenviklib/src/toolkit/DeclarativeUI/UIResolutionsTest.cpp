/*
 * Exercises the editor sizes through a UI builder, from reading the resolutions node to choosing a
 * size for a display. SizingBuilder replaces the two outside influences: the size parameter
 * becomes a SizeParameter that works on the builder's own value and records each move, and the
 * display becomes a struct the test can change or remove. Tests then set sizes directly or build
 * them from XML, choose one and look at the root, the scale, the parameter, the listeners and the
 * log. The image folder lives in a BrenvikImageManager shared by the tests, so a test that checks
 * it sets it first.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IResolutionListener.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::ErrorOf;
using testing::Fragment;

// Must not be -1, which UIResolutions takes to mean that there is no size parameter.
constexpr int32_t kSizeParameterId = 6;

// The size parameter: its items, and a value the builder reads and moves.
class SizeParameter : public testing::FakeParameterController
{
public:
    // Value and sets are references to the builder's members, since the controller itself is owned
    // by UIResolutions and out of the test's reach.
    SizeParameter(std::vector<std::string> items, float& value, std::vector<float>& sets)
        : FakeParameterController(kSizeParameterId, "GUI Size", items, 0, ""), mCount(items.size()),
          mValue(value), mSets(sets)
    {
    }
    float GetValue() const override { return mValue; }
    int32_t GetDiscreteIndex() const override
    {
        // Splits 0 to 1 into equal parts: with three items 0.5 gives 1.5 and so index 1. The value
        // 1.0 gives 3, which the clamp brings back to 2. Without items the inner max keeps the
        // upper bound at 0.
        const auto index = static_cast<int32_t>(mValue * static_cast<float>(mCount));
        return std::clamp(index, 0, std::max(0, static_cast<int32_t>(mCount) - 1));
    }
    void SetValue(bool, float value) override
    {
        mValue = value;
        // Records repeated values too, so the length of the list shows whether ApplyResolution
        // left out a needless move.
        mSets.push_back(value);
    }

private:
    size_t mCount;
    float& mValue;
    std::vector<float>& mSets;
};

// A builder whose size parameter, when it has items, is SizeParameter, and
// whose display is given by the test.
class SizingBuilder : public UIBuilder
{
public:
    // The default slot 0 is the one whose editor moves the parameter and sizes its root.
    explicit SizingBuilder(juce::Component* root = nullptr, int32_t slot = 0)
        : UIBuilder(nullptr, nullptr, root, slot)
    {
        Resolutions().SetDisplay(&mFakeDisplay);
    }

    // Call it before the first use of the controller: that one copies the items when it is made
    // and is then kept, so later names would not reach it.
    void UseSizeParameter(std::vector<std::string> names)
    {
        items = std::move(names);
        GetShared().mSizeParameter = kSizeParameterId;
    }
    void SetResolutionsFrom(const std::vector<std::string>& names)
    {
        std::vector<Resolution> resolutions;
        // Folder and dimensions follow from the name: "50%" gives folder "50/", width 30 and
        // height 15, and "100%" gives "100/", 40 and 20. Names of different length thus have
        // different widths.
        for (const std::string& name : names)
            resolutions.push_back({name, name.substr(0, name.size() - 1) + "/",
                                   10 * static_cast<int32_t>(name.size()),
                                   5 * static_cast<int32_t>(name.size())});
        Resolutions().SetResolutions(std::move(resolutions));
    }

    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void*,
                                                                    IViewControlled*) override
    {
        EXPECT_EQ(id, static_cast<uint32_t>(kSizeParameterId));
        // Counted so that a test can tell that the controller is made once and then reused.
        ++controllersMade;
        return std::make_unique<SizeParameter>(items, value, sets);
    }
    using UIBuilder::BuildResolutionsNode;

    std::vector<std::string> items;
    float value = 0.0f;
    std::vector<float> sets;
    int32_t controllersMade = 0;
    // {usable width, usable height, scale}; none: no display.
    struct Display
    {
        int32_t width;
        int32_t height;
        float scale;
    };
    std::optional<Display> display = Display{1920, 1080, 1.0f};

private:
    struct FakeDisplay : IEditorDisplay
    {
        // Keeps the builder rather than a copy of its display, so a change to the display made
        // after construction counts at the next question.
        explicit FakeDisplay(const SizingBuilder& owner) : mOwner(owner) {}
        bool GetUsableArea(const juce::Component*, int32_t& usableWidth, int32_t& usableHeight,
                           float& scale) const override
        {
            if (!mOwner.display)
                return false;
            usableWidth = mOwner.display->width;
            usableHeight = mOwner.display->height;
            scale = mOwner.display->scale;
            return true;
        }
        const SizingBuilder& mOwner;
    };
    FakeDisplay mFakeDisplay{*this};
};

struct Listener : IResolutionListener
{
    void ResolutionChanged() override
    {
        // Counted before the callback, so onChange already sees the present call included.
        ++calls;
        if (onChange)
            onChange();
    }
    int32_t calls = 0;
    std::function<void()> onChange;
};

std::vector<std::string> NamesOf(const std::vector<ResolutionEntry>& resolutions)
{
    std::vector<std::string> names;
    for (const ResolutionEntry& entry : resolutions)
        names.push_back(entry.name);
    return names;
}

// Each row builds a node and compares the start of the error, as the rest of a message can hold
// details that are not of interest here. The rows cover the count check, the name check and the
// errors of reading single attributes.
TEST(UIResolutionsTest, SizesAreReadAndCheckedAgainstTheSizeParameter)
{
    struct Case
    {
        const char* sizes;
        std::vector<std::string> items; // empty: no size parameter
        const char* error;              // the start of the message; empty: none
    };
    const std::vector<Case> cases{
        {R"(<r name="80%" path="80/" w="W*0.8" h="480"/><r name="100%" w="W" h="600"/>)",
         {"80%", "100%"},
         ""},
        // Without a size parameter nothing is compared.
        {R"(<r name="80%" w="800" h="480"/>)", {}, ""},
        {R"(<r name="80%" w="800" h="480"/>)",
         {"80%", "100%"},
         "The resolutions node doesn't match the size parameter: The number of resolutions is not the "
         "same.("},
        {R"(<r name="85%" w="850" h="510"/><r name="100%" w="1000" h="600"/>)",
         {"90%", "100%"},
         "The resolutions node doesn't match the size parameter: Got \"90%\" in param, \"85%\" in resolution "
         "node.("},
        // Names compare exactly, case included.
        {R"(<r name="small" w="1" h="1"/>)",
         {"Small"},
         "The resolutions node doesn't match the size parameter: Got"},
        {R"(<r w="800" h="480"/>)", {}, "Attribute (name) required not defined("},
        {R"(<r name="80%" h="480"/>)", {}, "resolution 80%: Attribute (w) required not defined("},
        {R"(<r name="80%" w="0/0" h="480"/>)", {}, "Result is not a finite number in expression:"},
        {R"(<r name="80%" w="800" h="3000000000"/>)",
         {},
         "resolution 80%: attribute h too big: 3000000000 (max 2147483647)"},
        {R"(<r name="80%" w="800" h="-1"/>)", {}, "Resolution 80% has a negative size("},
    };
    for (const Case& c : cases)
    {
        const Fragment xml(std::string("<resolutions>") + c.sizes + "</resolutions>");
        SizingBuilder builder;
        builder.GetShared().mNumericConstants["W"] = 1001.0;
        if (!c.items.empty())
            builder.UseSizeParameter(c.items);
        const std::string error = ErrorOf([&] { builder.BuildResolutionsNode(xml.Node("resolutions")); });
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.sizes << " gives " << error;
    }

    // The first case in full: expressions are truncated, a missing path is
    // the name, and the last size's images are used.
    const Fragment xml(R"(<resolutions><r name="80%" path="80/" w="W*0.8" h="480"/>
        <r name="100%" w="W" h="600"/></resolutions>)");
    SizingBuilder builder;
    builder.GetShared().mNumericConstants["W"] = 1001.0;
    // The image check below depends on this parameter: CheckAgainstSizeParameter returns before it
    // sets the images when there is none.
    builder.UseSizeParameter({"80%", "100%"});
    builder.BuildResolutionsNode(xml.Node("resolutions"));
    const std::vector<ResolutionEntry>& read = builder.Resolutions().GetResolutions();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].imageFolder, "80/");
    // 1001 * 0.8 is 800.8, cut to 800 rather than rounded to 801.
    EXPECT_EQ(read[0].width, 800);
    EXPECT_EQ(read[1].imageFolder, "100%");
    EXPECT_EQ(read[1].width, 1001);
    EXPECT_EQ(read[1].height, 600);
    // The last entry has no path, so its name serves as the folder.
    EXPECT_EQ(BrenvikImageManager::GetInstance()->GetSize(), "100%");

    // A node of its own replaces the list; none empties it.
    builder.BuildResolutionsNode(nullptr);
    EXPECT_TRUE(builder.Resolutions().GetResolutions().empty());
}

// The included sizes replace the entries before the include as well as those after it: 80%, the
// file and 100% leave only the file's 50%.
TEST(UIResolutionsTest, AnIncludedFileStandsForTheRestOfTheNode)
{
    // The build asks the toolkit for fonts; its caches go at its end.
    juce::ScopedJuceInitialiser_GUI juce;
    testing::ViewFolder folder;
    folder.Write("sizes.xml",
                 R"(<rootnode><resolutions><r name="50%" w="500" h="300"/></resolutions></rootnode>)");
    const Fragment xml(R"(<resolutions><r name="80%" w="800" h="480"/><xmlfile filename="sizes.xml"/>
        <r name="100%" w="1000" h="600"/></resolutions>)");
    SizingBuilder builder;
    builder.BuildResolutionsNode(xml.Node("resolutions"));
    EXPECT_EQ(NamesOf(builder.Resolutions().GetResolutions()), std::vector<std::string>{"50%"});

    // The included sizes are checked like the node's own.
    SizingBuilder checked;
    // Two items against the single included size, so the count check is the one that fails, before
    // names are compared.
    checked.UseSizeParameter({"80%", "50%"});
    EXPECT_EQ(ErrorOf([&] { checked.BuildResolutionsNode(xml.Node("resolutions")); })
                  .rfind("The resolutions node doesn't match the size parameter: The number", 0),
              0u);
}

// BuildUI turns the exception into a false result and a stored message, which puts its own text
// about the file before the cause.
TEST(UIResolutionsTest, SizesThatDoNotMatchTheParameterFailTheBuild)
{
    // The build asks the toolkit for fonts; its caches go at its end.
    juce::ScopedJuceInitialiser_GUI juce;
    testing::ViewFolder folder;
    folder.Write("Main_gui.xml", R"(<rootnode><constants><double name="W" value="900"/></constants>
        <resolutions><r name="90%" w="W" h="540"/><r name="100%" w="1000" h="600"/></resolutions>
        <components/></rootnode>)");
    SizingBuilder builder;
    // The first name matches on purpose, so the comparison has to get to the second entry to fail.
    builder.UseSizeParameter({"90%", "110%"});
    EXPECT_FALSE(builder.BuildUI(folder / "Main_gui.xml"));
    EXPECT_EQ(builder.GetLastError().rfind("[XML] Error on parse file ", 0), 0u);
    EXPECT_NE(builder.GetLastError().find(" : The resolutions node doesn't match the size parameter: Got "
                                          "\"110%\" in param, \"100%\" in resolution node."),
              std::string::npos)
        << builder.GetLastError();
    // The list was stored before the check threw, so it can still be read. The width of 900 shows
    // that the constant W was known when the sizes were read.
    ASSERT_EQ(builder.Resolutions().GetResolutions().size(), 2u);
    EXPECT_EQ(builder.Resolutions().GetResolutions()[0].width, 900);
}

class UIResolutionsGuiTest : public ::testing::Test
{
protected:
    // A destructor's body runs before the members are destroyed, so the look and feel goes while
    // mJuce still keeps JUCE running.
    ~UIResolutionsGuiTest() override { ALookAndFeel::DestroyInstance(); }

    juce::ScopedJuceInitialiser_GUI mJuce;
};

// Follows one builder through a series of choices, so the counts of listener calls and parameter
// moves build up from step to step.
TEST_F(UIResolutionsGuiTest, AChosenSizeSizesAndScalesTheRootAndMovesTheParameter)
{
    SmartComponent root("View Component");
    RenderContext context;
    root.SetRenderContext(&context);
    // A position other than the origin shows that sizing keeps the root where it is.
    root.setBounds(20, 30, 10, 10);
    SizingBuilder builder(&root);
    builder.Resolutions().SetResolutions(
        {{"70%", "70/", 700, 420}, {"85%", "85/", 850, 510}, {"100%", "100/", 1000, 600}});
    builder.UseSizeParameter({"70%", "85%", "100%"});
    Listener first;
    Listener second;
    std::vector<int32_t> order;
    first.onChange = [&] { order.push_back(1); };
    second.onChange = [&] { order.push_back(2); };
    builder.Resolutions().AddResolutionListener(&first);
    builder.Resolutions().AddResolutionListener(&second);
    // Creates the look and feel. UpdateRootCompSize passes the scale on only if one exists, so
    // without this line the font checks below would have nothing to follow.
    ALookAndFeel& look = *ALookAndFeel::GetInstance();

    builder.SetResolution("85%");
    EXPECT_EQ(builder.Resolutions().GetCurrentResolution(), "85%");
    EXPECT_FLOAT_EQ(builder.GetShared().mScale, 0.85f);
    EXPECT_FLOAT_EQ(context.uiScale, 0.85f);
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(20, 30, 850, 510));
    // Index 1 of three items is 1 / (3 - 1), or 0.5.
    EXPECT_EQ(builder.sets, std::vector<float>{0.5f});
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2}));
    // The fonts follow the scale.
    const float menuHeight = look.GetCurrentMenuFont().getHeight();
    EXPECT_GT(menuHeight, 1.0f);
    builder.SetResolution("100%");
    // The menu font grows with the scale, so its height at 1.0 times 0.85 has to give the height
    // measured at 85%.
    EXPECT_NEAR(look.GetCurrentMenuFont().getHeight() * 0.85f, menuHeight, 0.01f);
    EXPECT_EQ(builder.sets, (std::vector<float>{0.5f, 1.0f}));

    // The size in force again: the parameter stays, all else is told again.
    builder.SetResolution("100%");
    // The parameter already stands at 1.0, so ApplyResolution sends nothing, yet the listeners get
    // their third call.
    EXPECT_EQ(builder.sets.size(), 2u);
    EXPECT_EQ(first.calls, 3);
    EXPECT_EQ(builder.controllersMade, 1);

    // An unknown name falls back to the last size, logged unless empty.
    root.setSize(10, 10);
    {
        Brenvik::testing::LogCapture log({"gui"});
        builder.SetResolution("");
        EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(20, 30, 1000, 600));
        // Shrunk again so that the second fallback has something to restore; otherwise the check
        // would pass on the size left by the first.
        root.setSize(10, 10);
        builder.SetResolution("120%");
        EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(20, 30, 1000, 600));
        EXPECT_EQ(log.Matching("not found in UIBuilder").size(), 1u);
        EXPECT_EQ(log.Matching("Resolution 120% not found in UIBuilder").size(), 1u);
    }
    // The fallback for an unknown name ends before ApplyResolution, so neither the listeners nor
    // the parameter hear of it, though the name itself is kept.
    EXPECT_EQ(first.calls, 3);
    EXPECT_EQ(builder.sets.size(), 2u);
    EXPECT_EQ(builder.Resolutions().GetCurrentResolution(), "120%");

    // A listener that asks for another size while told is ignored; one that
    // left is not told.
    first.onChange = [&] { builder.SetResolution("70%"); };
    builder.Resolutions().RemoveResolutionListener(&second);
    builder.SetResolution("85%");
    EXPECT_EQ(builder.Resolutions().GetCurrentResolution(), "85%");
    EXPECT_EQ(first.calls, 4);
    EXPECT_EQ(second.calls, 3);
}

// A root view knows while its size changes, so that what animates its own
// resizing (a flex container) holds still meanwhile.
TEST_F(UIResolutionsGuiTest, TheRootViewIsMarkedWhileASizeIsSet)
{
    ViewComp root("View Component");
    root.setBounds(0, 0, 10, 10);
    SizingBuilder builder(&root);
    builder.Resolutions().SetResolutions({{"50%", "50/", 500, 300}, {"100%", "100/", 1000, 600}});
    Listener listener;
    std::vector<bool> seen;
    // Reads the mark in the middle of the change, as listeners are told while the scope object is
    // still alive.
    listener.onChange = [&] { seen.push_back(root.IsResolutionChanging()); };
    builder.Resolutions().AddResolutionListener(&listener);
    builder.SetResolution("50%");
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(root.IsResolutionChanging());
    // An unknown name takes the fallback path, and the mark has to be cleared after that one as
    // well.
    builder.SetResolution("nope");
    EXPECT_FALSE(root.IsResolutionChanging());
    builder.Resolutions().RemoveResolutionListener(&listener);
}

// Checks the step from list position to parameter value, including the single entry, where
// dividing by count - 1 would divide by zero. There is no root here; the parameter moves without
// one.
TEST_F(UIResolutionsGuiTest, TheParameterValueOfASize)
{
    struct Case
    {
        std::vector<std::string> items;
        const char* chosen;
        float value;
    };
    const std::vector<Case> cases{{{"100%"}, "100%", 0.0f},
                                  {{"50%", "75%", "100%"}, "50%", 0.0f},
                                  {{"50%", "75%", "100%"}, "100%", 1.0f},
                                  {{"25%", "50%", "75%", "100%"}, "50%", 1.0f / 3.0f}};
    for (const Case& c : cases)
    {
        SizingBuilder builder;
        builder.SetResolutionsFrom(c.items);
        builder.UseSizeParameter(c.items);
        // None of the expected values is 0.9, so each choice is a real change and must give
        // exactly one recorded move.
        builder.value = 0.9f;
        builder.SetResolution(c.chosen);
        ASSERT_EQ(builder.sets.size(), 1u) << c.chosen;
        EXPECT_FLOAT_EQ(builder.sets[0], c.value) << c.chosen;
    }
}

// Covers what ReadResolutionNumber accepts and refuses, for the chosen name and for the last one,
// which is the divisor of the scale.
TEST_F(UIResolutionsGuiTest, BadSizeNamesLeaveTheRootAlone)
{
    struct Case
    {
        std::vector<std::string> names;
        const char* chosen;
        float scale; // 0: the root keeps its size
    };
    const std::vector<Case> cases{
        {{"50%", "100%"}, "50%", 0.5f},
        // Reading stops at the first non-digit.
        {{"1x0%", "2%"}, "1x0%", 0.5f},
        {{" +40%", "80%"}, " +40%", 0.5f},
        {{"abc%", "100%"}, "abc%", 0.0f},
        {{"%", "100%"}, "%", 0.0f},
        {{"50%", "0%"}, "50%", 0.0f},
        {{"50%", "x%"}, "50%", 0.0f},
        {{"50%", "99999999999%"}, "50%", 0.0f},
    };
    for (const Case& c : cases)
    {
        SmartComponent root("View Component");
        // SetResolutionsFrom makes widths that are multiples of 10, so a width of 7 can only mean
        // that the root was not sized.
        root.setSize(7, 7);
        SizingBuilder builder(&root);
        builder.SetResolutionsFrom(c.names);
        Brenvik::testing::LogCapture log({"gui"});
        builder.SetResolution(c.chosen);
        if (c.scale == 0.0f)
        {
            EXPECT_EQ(root.getWidth(), 7) << c.chosen;
            // Exactly one message, because UpdateRootCompSize returns at the first unreadable
            // name.
            EXPECT_EQ(log.Matching("Invalid name, should be of type 90% ").size(), 1u) << c.chosen;
        }
        else
        {
            EXPECT_FLOAT_EQ(builder.GetShared().mScale, c.scale) << c.chosen;
            EXPECT_EQ(root.getWidth(), 10 * static_cast<int32_t>(std::string(c.chosen).size())) << c.chosen;
        }
    }
}

// The chosen name and the last one are both readable, so it is the slot that holds back the root
// and the parameter. The listener is still told, since that step does not depend on the slot.
TEST_F(UIResolutionsGuiTest, AnotherSlotNeitherMovesTheParameterNorSizesTheRoot)
{
    SmartComponent root("View Component");
    root.setSize(7, 7);
    SizingBuilder builder(&root, 1);
    builder.SetResolutionsFrom({"50%", "100%"});
    builder.UseSizeParameter({"50%", "100%"});
    Listener listener;
    builder.Resolutions().AddResolutionListener(&listener);
    builder.SetResolution("50%");
    EXPECT_EQ(root.getWidth(), 7);
    EXPECT_TRUE(builder.sets.empty());
    EXPECT_EQ(listener.calls, 1);
}

// Density 2 doubles the folder number a size needs: 100% takes "200/" and 50% takes "100/". At
// density 3 even "200/" gives only about 67 for 100%, so the last folder is used.
TEST(UIResolutionsTest, TheImageFolderFollowsTheDisplayDensity)
{
    struct Case
    {
        std::optional<SizingBuilder::Display> display;
        const char* current;
        const char* folder;
    };
    const std::vector<Case> cases{
        {SizingBuilder::Display{1920, 1080, 1.0f}, "100%", "100/"},
        {SizingBuilder::Display{1920, 1080, 2.0f}, "100%", "200/"},
        {SizingBuilder::Display{1920, 1080, 2.0f}, "50%", "100/"},
        // Nothing fine enough: the last folder.
        {SizingBuilder::Display{1920, 1080, 3.0f}, "100%", "200/"},
        // No display, or an unknown size: the folder stays.
        {std::nullopt, "100%", "before/"},
        {SizingBuilder::Display{1920, 1080, 1.0f}, "150%", "before/"},
    };
    for (const Case& c : cases)
    {
        SizingBuilder builder;
        // The folder "x/" has no number, so the search passes over the first entry.
        builder.Resolutions().SetResolutions(
            {{"50%", "x/", 500, 300}, {"100%", "100/", 1000, 600}, {"200%", "200/", 2000, 1200}});
        builder.display = c.display;
        // A folder that belongs to no entry, so it is still there afterwards only if
        // UpdateImageFolder changed nothing.
        BrenvikImageManager::GetInstance()->SetSize("before/");
        // Set directly rather than through SetResolution, so that UpdateImageFolder is the only
        // step that runs.
        builder.GetShared().mCurrentResolution = c.current;
        builder.UpdateImageFolder();
        EXPECT_EQ(BrenvikImageManager::GetInstance()->GetSize(), c.folder)
            << c.current << " at scale " << (c.display ? c.display->scale : 0.0f);
    }
}

// Tries the stored choice and the search through the list against several display areas.
TEST_F(UIResolutionsGuiTest, TheInitialSizeFitsTheDisplay)
{
    struct Case
    {
        int32_t width;
        int32_t height;
        float scale;
        std::optional<float> stored; // the size parameter's value
        const char* chosen;
    };
    const std::vector<Case> cases{
        {1400, 1000, 1.0f, std::nullopt, "1200"},
        // Nothing fits: the first.
        {700, 500, 1.0f, std::nullopt, "800"},
        // Sizes must be smaller than the area.
        {1200, 901, 1.0f, std::nullopt, "800"},
        {1400, 1300, 2.0f, std::nullopt, "1600"},
        // The stored size when it fits, else the largest that does.
        {2000, 1500, 1.0f, 1.0f, "1600"},
        {1400, 1000, 1.0f, 1.0f, "1200"},
        {1400, 1000, 1.0f, 0.0f, "800"},
    };
    for (const Case& c : cases)
    {
        SizingBuilder builder;
        // The fit is judged by width and height, not by the names. The names lack a percent sign
        // and lose their last digit when read, giving 80, 120 and 160, which keeps their ratios.
        builder.Resolutions().SetResolutions(
            {{"800", "b/", 800, 600}, {"1200", "a/", 1200, 900}, {"1600", "c/", 1600, 1200}});
        if (c.stored)
        {
            builder.UseSizeParameter({"800", "1200", "1600"});
            // A stored 1.0 stands for the last size and 0.0 for the first. On the 1400x1000
            // display 1600 does not fit and the search gives 1200, while a stored 800 fits and is
            // kept although 1200 would fit too.
            builder.value = *c.stored;
        }
        builder.display = SizingBuilder::Display{c.width, c.height, c.scale};
        builder.Resolutions().SelectResolutionForScreen();
        EXPECT_EQ(builder.Resolutions().GetCurrentResolution(), c.chosen)
            << c.width << "x" << c.height << " at " << c.scale;
    }

    SizingBuilder empty;
    // Returns at once when the list is empty, before it would look at the first entry.
    empty.Resolutions().SelectInitialResolution(1000, 1000, 1.0f);
    EXPECT_EQ(empty.Resolutions().GetCurrentResolution(), "");
    // Without a display nothing is chosen.
    SizingBuilder blind;
    blind.SetResolutionsFrom({"50%"});
    // With no display SetResolution is not called at all. A display too small for every size would
    // instead have chosen the first entry.
    blind.display.reset();
    blind.Resolutions().SelectResolutionForScreen();
    EXPECT_EQ(blind.Resolutions().GetCurrentResolution(), "");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
