#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetVocabulary.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

// The two creators are told apart by address only; no test here calls them. Their differing
// prefixes also keep the bodies distinct, so a linker that merges identical functions cannot give
// them one address.
SmartComponent* CreateFirstKindWidget(const XmlNode*, const std::string& name, SShared&, UIBuilder&)
{
    return new SmartComponent("first:" + name);
}

SmartComponent* CreateSecondKindWidget(const XmlNode*, const std::string& name, SShared&, UIBuilder&)
{
    return new SmartComponent("second:" + name);
}

TEST(WidgetRegistryTest, ATagFindsTheKindRegisteredForItAndNoOther)
{
    WidgetRegistry registry;
    ASSERT_TRUE(registry.Register("alpha", &CreateFirstKindWidget));
    ASSERT_TRUE(registry.Register("beta", &CreateSecondKindWidget, ChildElements::ReadByWidget));
    // A null create marks a tag that must not be found; its children value is then not looked at.
    struct Case
    {
        const char* tag;
        WidgetCreator create;
        ChildElements children;
    };
    // The misses are near ones: "Alpha" shows that case matters and "alph" that a prefix is not
    // enough.
    const Case cases[] = {
        {"alpha", &CreateFirstKindWidget, ChildElements::BuiltByBuilder},
        {"beta", &CreateSecondKindWidget, ChildElements::ReadByWidget},
        {"Alpha", nullptr, {}},
        {"alph", nullptr, {}},
        {"", nullptr, {}},
    };
    for (const Case& c : cases)
    {
        const WidgetKind* kind = registry.Find(c.tag);
        // Goes on to the next case, since the checks below would dereference a null kind.
        if (c.create == nullptr)
        {
            EXPECT_EQ(kind, nullptr) << c.tag;
            continue;
        }
        ASSERT_NE(kind, nullptr) << c.tag;
        EXPECT_EQ(kind->tag, c.tag);
        EXPECT_EQ(kind->create, c.create) << c.tag;
        EXPECT_EQ(kind->children, c.children) << c.tag;
    }
}

TEST(WidgetRegistryTest, ASecondClaimOnATagIsRefusedWithAnErrorAndTheFirstStays)
{
    WidgetRegistry registry;
    ::Brenvik::testing::LogCapture log({"gui"}, kLogError);
    ASSERT_TRUE(registry.Register("alpha", &CreateFirstKindWidget));
    // Differs from the first claim in both creator and child handling, so the last two checks
    // would notice if either had been overwritten.
    EXPECT_FALSE(registry.Register("alpha", &CreateSecondKindWidget, ChildElements::ReadByWidget));
    EXPECT_FALSE(registry.Register("", &CreateSecondKindWidget));
    EXPECT_FALSE(registry.Register("gamma", nullptr));
    // The message quotes the refused tag and then the holder's; here both are "alpha".
    EXPECT_EQ(
        log.Matching("Widget kind \"alpha\" registered twice: the element name is taken by \"alpha\"").size(),
        1u);
    // One line for the empty tag and one for "gamma" with its null creator.
    EXPECT_EQ(log.Matching("registered without a tag or a creator").size(), 2u);
    EXPECT_EQ(registry.Size(), 1u);
    EXPECT_EQ(registry.Find("alpha")->create, &CreateFirstKindWidget);
    EXPECT_EQ(registry.Find("alpha")->children, ChildElements::BuiltByBuilder);
}

// The folders' kinds claim distinct tags and agree with the vocabulary on
// who builds the children; those outside the vocabulary (the product's
// sliders and the zone overlay's second name) read their children themselves.
TEST(WidgetRegistryTest, TheToolkitFoldersRegisterWithoutClashes)
{
    // Filled here rather than taken from GetToolkitWidgetKinds, whose registry may have been built
    // by an earlier test, before this log capture existed.
    WidgetRegistry registry;
    ::Brenvik::testing::LogCapture log({"gui"}, kLogError);
    // The order matters at the end: the aliases look up kinds that the folders before them
    // registered. A folder function added to GetToolkitWidgetKinds has to be added here too, or
    // the sizes compared below differ.
    for (void (*registerFolder)(WidgetRegistry&) :
         {&RegisterWidgetKinds, &RegisterButtonKinds, &RegisterSliderKinds, &RegisterModulationWidgetKinds,
          &RegisterDialogWidgetKinds, &RegisterGraphicsWidgetKinds, &RegisterMidiWidgetKinds,
          &RegisterPresetBrowserWidgetKinds, &RegisterPresetWidgetKinds, &RegisterPlaylistWidgetKinds,
          &RegisterSampleBrowserWidgetKinds, &RegisterTutorialWidgetKinds,
          &RegisterMultiColumnBrowserWidgetKinds, &RegisterSoundStoreWidgetKinds, &RegisterVocabularyAliases})
        registerFolder(registry);
    // The streamed front() is evaluated only when the check fails, and then there is at least one
    // line to show.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    EXPECT_EQ(registry.Size(), GetToolkitWidgetKinds().Size());

    size_t inVocabulary = 0;
    // Names without a kind are passed over here; the next test deals with them.
    for (const WidgetEntry& entry : GetWidgetVocabulary())
        if (const WidgetKind* kind = registry.Find(entry.name))
        {
            ++inVocabulary;
            // The flag and the ChildElements value state the same thing in two places. If they
            // disagreed, the children could be built twice or not at all.
            const bool readsChildren = (entry.flags & kWidgetOwnChildren) != 0;
            EXPECT_EQ(kind->children == ChildElements::ReadByWidget, readsChildren) << entry.name;
        }
    // Thirteen names that are registered but have no vocabulary entry. Each is checked for both
    // halves of that, and for reading its own children.
    const char* const outsideVocabulary[] = {
        "double_knob",         "hoverable_knob", "softbar",         "slider",
        "opengl_knob",         "softknob",       "slidingknob",     "softimageknob",
        "textslider",          "imageslider",    "imagetextslider", "curveslopeslider",
        "tuto_zones_selection"};
    for (const char* tag : outsideVocabulary)
    {
        EXPECT_EQ(FindWidgetEntry(tag), nullptr) << tag;
        const WidgetKind* kind = registry.Find(tag);
        ASSERT_NE(kind, nullptr) << tag;
        EXPECT_EQ(kind->children, ChildElements::ReadByWidget) << tag;
    }
    // Closes the account: each kind is either counted in the vocabulary or listed above. A new
    // kind that is in neither makes the sum too small and fails here.
    EXPECT_EQ(registry.Size(), inVocabulary + std::size(outsideVocabulary));
}

// Every name of the vocabulary builds its class: a registered kind, or one of
// the builder's own factories (dialogs, effects, mouse groups, plain
// components). A name that reaches none of them would stand as a plain
// component in the view.
TEST(WidgetRegistryTest, EveryVocabularyNameReachesAKindOrTheBuildersOwnFactories)
{
    // Names that need no registered kind. A vocabulary name missing from this set must be found in
    // the registry, so a widget moved from the builder's factories to a kind can be dropped from
    // here and is then checked.
    const std::set<std::string_view> builtElsewhere = {"blurable-component",
                                                       "circularstatusbar",
                                                       "combobox-popup",
                                                       "custom-shaped-component",
                                                       "dialog",
                                                       "dropcomponentmousegroup",
                                                       "flex-horizontal",
                                                       "flex-vertical",
                                                       "glower",
                                                       "label",
                                                       "message-popup",
                                                       "okcanceldialog",
                                                       "panel",
                                                       "progressbar",
                                                       "progressbar-popup",
                                                       "sample-missing-popup",
                                                       "shadower",
                                                       "smartcomponent",
                                                       "smartcomponentmousegroup",
                                                       "smartcomponentover",
                                                       "statusbar",
                                                       "text-input-popup",
                                                       "toplevel",
                                                       "window",
                                                       "windowresizerbutton",
                                                       "windowresizerbuttoncontrolled"};
    // Streams the name, so a failure tells which entry lacks a kind; the loop goes on and reports
    // them all in one run.
    for (const WidgetEntry& entry : GetWidgetVocabulary())
        if (builtElsewhere.count(entry.name) == 0)
            EXPECT_NE(GetToolkitWidgetKinds().Find(entry.name), nullptr) << entry.name;

    // The vocabulary's own names build what the older names build.
    const std::pair<const char*, const char*> aliases[] = {{"doubleslider", "double_knob"},
                                                           {"copyblock", "copyblockcomp"},
                                                           {"mcb-toolbar", "MCBToolbarPresetBrowser"}};
    for (const auto& [alias, tag] : aliases)
    {
        const WidgetKind* kind = GetToolkitWidgetKinds().Find(alias);
        ASSERT_NE(kind, nullptr) << alias;
        // Compares creator and child handling but not the tag, which differs because an alias is
        // stored under its own name.
        EXPECT_EQ(kind->create, GetToolkitWidgetKinds().Find(tag)->create) << alias;
        EXPECT_EQ(kind->children, GetToolkitWidgetKinds().Find(tag)->children) << alias;
    }
    // A local registry, as the shared one is const and cannot take a registration. It is empty, so
    // "nothing" has no kind and the alias must be refused with one error line.
    WidgetRegistry registry;
    ::Brenvik::testing::LogCapture log({"gui"}, kLogError);
    EXPECT_FALSE(registry.RegisterAlias("orphan", "nothing"));
    EXPECT_EQ(log.Matching("\"orphan\" stands for \"nothing\", which no folder registered").size(), 1u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
