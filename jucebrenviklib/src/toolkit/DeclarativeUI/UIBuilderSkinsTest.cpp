/*
 * Checks the skin phase against real files in a temporary resources folder: which files are listed
 * and in what order, which skin a stored preference selects, and what a change of skin stores.
 * SkinBuilder exposes the phase and keeps preferences in a map, so most tests call BuildSkins
 * directly and then read the shared state. The files have to be written before that call, since
 * the list is made from the folder's content at that moment.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::FindSlotPreference;
using testing::StoreSlotPreference;

using testing::ErrorOf;
using testing::Fragment;

// A resources folder with a skins folder.
class SkinsFolder : public testing::ViewFolder
{
public:
    void Skin(const std::string& file, const std::string& content) const
    {
        Write("gui_xml/skins/" + file, content);
    }
};

// The skins phase alone, with slot preferences in a map ("<slot>__SKIN__").
class SkinBuilder : public UIBuilder
{
public:
    explicit SkinBuilder(int32_t slot = 0) : UIBuilder(nullptr, nullptr, nullptr, slot)
    {
        // The callback captures this, so a SkinBuilder must stay where it was constructed.
        SetRebuildRequest([this] { ++rebuilds; });
    }

    bool GetSlotPreference(const std::string& key, std::string& value, int32_t slot) const override
    {
        return FindSlotPreference(preferences, key, value, slot);
    }
    // The flag passed by ChangeSkin is dropped, so no test here pins its value.
    void SetSlotPreference(const std::string& key, const std::string& value, bool, int32_t slot) override
    {
        StoreSlotPreference(preferences, key, value, slot);
    }
    using UIBuilder::BuildConstantsAndMacrosNode;
    using UIBuilder::BuildSkins;

    // Gives "name(display name,sub-skin) " per entry with a trailing space, so one string
    // comparison covers content and order.
    std::string Listed() const
    {
        std::string text;
        for (const SkinEntry& skin : GetShared().mSkins)
            text += skin.name + "(" + skin.displayName + "," + skin.subSkinFile + ") ";
        return text;
    }
    // Tells a constant that is not defined ("none") from one defined as an empty string;
    // BuildSkins can leave either.
    std::string SkinConstant() const
    {
        const auto found = GetShared().mStringConstants.find("__SKIN__");
        return found == GetShared().mStringConstants.end() ? "none" : found->second;
    }

    std::map<std::string, std::string> preferences;
    int32_t rebuilds = 0;
};

TEST(UIBuilderSkinsTest, SkinFilesAreListedSortedWithoutTheirSubSkins)
{
    SkinsFolder folder;
    folder.Skin("zeta.xml", R"(<rootnode><skin display-name="Zeta Night"/></rootnode>)");
    // Covers three rules at once: the extension is matched without regard to case, the last
    // sub-skin is the one kept, and a sub-skin "x" without a file is no error.
    folder.Skin("alpha.XML",
                R"(<rootnode><skin><subskin filename="x"/><subskin filename="beta"/></skin></rootnode>)");
    // The scan lists this file like any other; it is removed afterwards because alpha declares it
    // as a sub-skin.
    folder.Skin("beta.xml", "<rootnode/>");
    folder.Skin("Mid.xml", "<rootnode/>");
    // Another syntax, another extension, a folder: none is a skin.
    folder.Skin("new.xml", R"(<rootnode syntax_version="2"/>)");
    folder.Skin("notes.txt", "<rootnode/>");
    // The slash makes "old.xml" a folder, which has the right extension but is not a regular file.
    folder.Skin("old.xml/inner.xml", "<rootnode/>");

    Brenvik::testing::LogCapture log({"gui"}, kLogInfo);
    SkinBuilder builder;
    // Leftovers of an earlier build, which must be gone even though no preference is stored to
    // replace them.
    builder.GetShared().mStringConstants["__SKIN__"] = "stale";
    builder.GetShared().mSkin = "stale";
    builder.BuildSkins();
    // Bytewise: capitals first.
    EXPECT_EQ(builder.Listed(), "Mid(Mid,) alpha(alpha,beta) zeta(Zeta Night,) ");
    EXPECT_EQ(builder.GetShared().mSkin, "");
    EXPECT_EQ(builder.SkinConstant(), "none");
    EXPECT_EQ(log.Matching("Found skin folder: " + folder.Path() + "/gui_xml/skins/").size(), 1u);

    // A build of the newer syntax reads only the newer skin.
    SkinBuilder newer;
    // Has to precede BuildSkins, which compares each file's version with this one. The files
    // without a syntax_version no longer match, and new.xml now does.
    newer.GetShared().SetSyntaxVersion(2);
    newer.BuildSkins();
    EXPECT_EQ(newer.Listed(), "new(new,) ");
}

TEST(UIBuilderSkinsTest, WithoutASkinsFolderThereAreNoSkins)
{
    testing::ViewFolder folder;
    Brenvik::testing::LogCapture log({"gui"}, kLogDebug);
    SkinBuilder builder;
    builder.BuildSkins();
    EXPECT_TRUE(builder.GetShared().mSkins.empty());
    // The missing folder is not reported, even with capturing down to debug level.
    EXPECT_TRUE(log.Lines().empty());
}

TEST(UIBuilderSkinsTest, TheStoredSkinIsChosen)
{
    // One stored preference and what it leads to. A constant of "none" means not defined, while ""
    // means defined as empty.
    struct Case
    {
        int32_t slot;
        const char* stored; // null: none stored
        bool twoSkins;
        const char* skin;
        const char* constant;
    };
    const std::vector<Case> cases{
        {0, nullptr, true, "", "none"},
        {0, "light", true, "light", "light"},
        // A sub-skin's file names its skin.
        {0, "dark-hc", true, "dark", "dark"},
        {1, "light", true, "light", "light"},
        // Another slot falls back to the only skin there is, else to none.
        {1, "gone", true, "", ""},
        {1, "gone", false, "dark", "dark"},
        // The main editor leaves the choice to the view (see below).
        {0, "gone", true, "", "none"},
    };
    for (const Case& c : cases)
    {
        SkinsFolder folder;
        // The sub-skin "dark-hc" has no file of its own; the declaration in dark.xml is enough for
        // the stored name to lead to "dark".
        folder.Skin("dark.xml", R"(<rootnode><skin><subskin filename="dark-hc"/></skin></rootnode>)");
        if (c.twoSkins)
            folder.Skin("light.xml", "<rootnode/>");
        SkinBuilder builder(c.slot);
        // Stored under slot 0 also for the builder of slot 1, because BuildSkins reads slot 0
        // whatever the builder's own slot is.
        if (c.stored != nullptr)
            builder.preferences["0__SKIN__"] = c.stored;
        builder.BuildSkins();
        EXPECT_EQ(builder.GetShared().mSkin, c.skin) << c.slot << " " << (c.stored ? c.stored : "-");
        EXPECT_EQ(builder.SkinConstant(), c.constant) << c.slot << " " << (c.stored ? c.stored : "-");
    }
}

// Runs the skin phase and then the constants phase, as a build does, because the fallback needs
// both: the first leaves the constant undefined and the second fills it from the view.
TEST(UIBuilderSkinsTest, AStoredSkinThatIsGoneGivesWayToTheViewsDefault)
{
    SkinsFolder folder;
    folder.Skin("dark.xml", "<rootnode/>");
    folder.Skin("light.xml", "<rootnode/>");
    const Fragment constants(R"(<constants><string name="__SKIN__" value="light"/></constants>)");
    Brenvik::testing::LogCapture log({"gui"});
    SkinBuilder builder;
    builder.preferences["0__SKIN__"] = "removed";
    builder.BuildSkins();
    EXPECT_EQ(
        log.Matching("[UIBuilder] Default value for __SKIN__ macro is not a valid skin (removed)").size(),
        1u);
    // As no valid skin defined the constant, the view's declaration takes effect and also sets the
    // skin and the preference.
    EXPECT_TRUE(builder.BuildConstantsAndMacrosNode(constants.Node("constants"), false));
    EXPECT_EQ(builder.GetShared().mSkin, "light");
    EXPECT_EQ(builder.SkinConstant(), "light");
    // The replacement is written back, so the next build finds a listed skin and has nothing to
    // report.
    EXPECT_EQ(builder.preferences.at("0__SKIN__"), "light");

    // A valid stored choice is kept over the view's default.
    SkinBuilder kept;
    kept.preferences["0__SKIN__"] = "dark";
    kept.BuildSkins();
    // The constant already exists when the declaration is read, so "light" changes neither the
    // skin nor the preference.
    EXPECT_TRUE(kept.BuildConstantsAndMacrosNode(constants.Node("constants"), false));
    EXPECT_EQ(kept.GetShared().mSkin, "dark");
    EXPECT_EQ(kept.preferences.at("0__SKIN__"), "dark");
}

TEST(UIBuilderSkinsTest, AMalformedSkinFileFailsTheBuild)
{
    SkinsFolder folder;
    // The sub-skin carries "name" where "filename" is mandatory.
    folder.Skin("a.xml", R"(<rootnode><skin><subskin name="b"/></skin></rootnode>)");
    folder.Write("Main_gui.xml", R"(<rootnode><components/></rootnode>)");
    SkinBuilder builder;
    // rfind with position 0 tests for a prefix. The text after the bracket depends on where the
    // exception was thrown, so it is left out of the comparison.
    EXPECT_EQ(ErrorOf([&] { builder.BuildSkins(); })
                  .rfind("Missing attribut filename which is mandatory for subskin(", 0),
              0u);

    // Through a build, the error is the build's.
    SkinBuilder built;
    // BuildUI turns the exception into a false result and a last error, whereas BuildSkins called
    // directly lets it through.
    EXPECT_FALSE(built.BuildUI(folder / "Main_gui.xml"));
    EXPECT_NE(built.GetLastError().find(" : Missing attribut filename which is mandatory for subskin"),
              std::string::npos)
        << built.GetLastError();

    SkinsFolder broken;
    // The elements are never closed. The test asks for an error but not for the parser's wording.
    broken.Skin("a.xml", "<rootnode><skin>");
    SkinBuilder unreadable;
    EXPECT_FALSE(ErrorOf([&] { unreadable.BuildSkins(); }).empty());
}

TEST(UIBuilderSkinsTest, ChangingTheSkinStoresItAndAsksForARebuild)
{
    SkinsFolder folder;
    folder.Skin("dark.xml", R"(<rootnode><skin><subskin filename="dark-hc"/></skin></rootnode>)");
    folder.Skin("light.xml", "<rootnode/>");
    SkinBuilder builder(2);
    builder.BuildSkins();
    // Set by hand because without a stored preference BuildSkins leaves the skin empty, and then
    // "dark" would count as a change.
    builder.GetShared().mSkin = "dark";

    // The skin in force, a sub-skin file and an unknown name change nothing.
    for (const char* name : {"dark", "dark-hc", "pink", ""})
        builder.ChangeSkin(name, true);
    EXPECT_TRUE(builder.preferences.empty());
    EXPECT_EQ(builder.rebuilds, 0);

    // With rebuild false the choice is just stored. The skin in force is still "dark", so the next
    // call with "light" is again a change and asks for the rebuild.
    builder.ChangeSkin("light", false);
    EXPECT_EQ(builder.preferences, (std::map<std::string, std::string>{{"2__SKIN__", "light"}}));
    EXPECT_EQ(builder.rebuilds, 0);
    builder.ChangeSkin("light", true);
    EXPECT_EQ(builder.rebuilds, 1);

    // Without a view to ask, the choice is only stored.
    builder.SetRebuildRequest(nullptr);
    // Emptied so that the lookup below proves a fresh store and not the one made earlier.
    builder.preferences.clear();
    builder.ChangeSkin("light", true);
    EXPECT_EQ(builder.preferences.at("2__SKIN__"), "light");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
