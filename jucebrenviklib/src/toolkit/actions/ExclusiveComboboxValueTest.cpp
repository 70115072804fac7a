/*
 * Builds an exclusive combo box group from XML through the shared fixture, moves parameters in the
 * model and reads back which items the boxes still offer. BuildGroup returns the build's error
 * text, empty on success, so a test that needs a working group asserts on that before it calls
 * Group or Box. After that, SetItem drives the group through parameter changes, and Selectable or
 * IsItemDisabled shows what it marked.
 */
#include "jucebrenviklib/src/toolkit/actions/ExclusiveComboboxValue.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A, B, C (ids 60 .. 62) with 8 items, Four (63) with 4; combo boxes c1 on
// A and c2 on B.
class ExclusiveComboboxValueTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    ExclusiveComboboxValueTest()
    {
        const std::vector<std::string> eight{"0", "1", "2", "3", "4", "5", "6", "7"};
        model.parameters[60] = {"A", 0.0f, eight, {}, false};
        model.parameters[61] = {"B", 0.0f, eight, {}, false};
        model.parameters[62] = {"C", 0.0f, eight, {}, false};
        model.parameters[63] = {"Four", 0.0f, {"0", "1", "2", "3"}, {}, false};
    }

    static constexpr const char* kBoxes =
        R"(<combobox title="c1" x="0" y="0" w="100" h="20" header="0" param="A"/>)"
        R"(<combobox title="c2" x="0" y="30" w="100" h="20" header="0" param="B"/>)"
        R"(<label title="l" x="0" y="60" w="100" h="20"/>)";

    std::string
    BuildGroup(const std::string& attributes, const std::string& children,
               const std::string& params = R"(<multiple_params param="A"/><multiple_params param="B"/>)"
                                           R"(<multiple_params param="C"/>)")
    {
        return Build(kBoxes, R"(<exclusive_combobox title="x" )" + attributes + ">" + params + children +
                                 "</exclusive_combobox>");
    }
    ExclusiveComboboxValue& Group() { return Get<ExclusiveComboboxValue>("x"); }
    Combobox& Box(const std::string& name) { return dynamic_cast<Combobox&>(Widget(name)); }
    // Item n of eight sits at n / 7 on the normalised scale, so item 2 is set as about 0.286. The
    // divisor fits A, B and C but not Four, which has four items.
    void SetItem(uint32_t id, int item) { model.Set(id, static_cast<float>(item) / 7.0f); }
    // The items the box's menu offers.
    std::vector<int> Selectable(Combobox& box)
    {
        // The index advances for disabled entries too, so the numbers returned are positions in
        // the menu and not a count of the enabled ones.
        std::vector<int> items;
        int index = 0;
        const Combobox::PopupMenuContent content = box.BuildPopupMenu();
        for (juce::PopupMenu::MenuItemIterator it(content.menu, true); it.next(); ++index)
            if (it.getItem().isEnabled)
                items.push_back(index);
        return items;
    }
};

TEST_F(ExclusiveComboboxValueTest, TheItemAParameterTakesIsDisabledInEveryTarget)
{
    ASSERT_EQ(BuildGroup("", R"(<combobox title="c1"/><combobox title="c2"/><combobox title="l"/>)"), "");
    // Only combo boxes become targets; nothing is marked at creation.
    ASSERT_EQ(Group().GetTargets().size(), 2u);
    // Each parameter of the group starts at -1, so its first change has no earlier item to
    // release.
    EXPECT_EQ(Group().GetLastItems(), (std::map<int32_t, int32_t>{{60, -1}, {61, -1}, {62, -1}}));
    EXPECT_EQ(Selectable(Box("c2")).size(), 8u);

    SetItem(62, 2);
    // Item 2 is disabled when C takes it and comes back once C moves on to 5, which is then the
    // only one missing.
    EXPECT_EQ(Selectable(Box("c1")), (std::vector<int>{0, 1, 3, 4, 5, 6, 7}));
    SetItem(62, 5);
    EXPECT_EQ(Selectable(Box("c1")), (std::vector<int>{0, 1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(Selectable(Box("c2")), (std::vector<int>{0, 1, 2, 3, 4, 6, 7}));

    // A box's own item stays selectable in it.
    SetItem(60, 3);
    // c1 shows A, so A's item 3 is left enabled there and only C's item 5 is missing, while c2
    // loses both 3 and 5.
    EXPECT_EQ(Selectable(Box("c1")), (std::vector<int>{0, 1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(Selectable(Box("c2")), (std::vector<int>{0, 1, 2, 4, 6, 7}));

    // Leaving an item releases it even while another parameter holds it.
    SetItem(61, 3);
    SetItem(61, 4);
    EXPECT_FALSE(Box("c1").IsItemDisabled(3));
}

TEST_F(ExclusiveComboboxValueTest, NonExclusiveItemsStayAvailable)
{
    ASSERT_EQ(BuildGroup(R"(non-excl-values="0,7")", R"(<combobox title="c1"/>)"), "");
    for (const int item : {0, 7})
    {
        SetItem(62, item);
        EXPECT_FALSE(Box("c1").IsItemDisabled(item)) << item;
    }
    // Item 6 is not in the list, which shows that the exemption covers just the listed items and
    // that marking still works.
    SetItem(62, 6);
    EXPECT_TRUE(Box("c1").IsItemDisabled(6));
}

TEST_F(ExclusiveComboboxValueTest, ADestroyedTargetIsForgotten)
{
    ASSERT_EQ(BuildGroup("", R"(<combobox title="c1"/><combobox title="c2"/>)"), "");
    IViewControlled* gone = &Box("c1");
    // The model's bindings and the build's component table hold plain references to the box, so
    // both are cleared before the box is destroyed. Otherwise the later SetItem would notify a
    // dead object.
    std::erase_if(model.bindings, [gone](const auto& binding) { return binding.second == gone; });
    builder->GetShared().mComponents.erase("c1");
    root.RemoveChild("c1", true).reset();
    // The slot is set to null rather than removed, so the next change has to step over it and
    // still reach c2.
    EXPECT_EQ(Group().GetTargets().front(), nullptr);
    SetItem(60, 4);
    EXPECT_TRUE(Box("c2").IsItemDisabled(4));
}

TEST_F(ExclusiveComboboxValueTest, DeclarationFaultsAreRefused)
{
    struct Case
    {
        std::string children;
        std::string params;
        std::string error;
    };
    // Holds two parameters of eight items each, which is valid by itself; the first case appends
    // Four to get differing item counts.
    const std::string three = R"(<multiple_params param="A"/><multiple_params param="B"/>)";
    const Case cases[] = {
        {"", three + R"(<multiple_params param="Four"/>)",
         "[ExclusiveComboboxValue] Not all the parameters have the same number of items"},
        {"<combobox/>", three, "Attribute (title) required not defined"},
        {R"(<combobox title="nowhere"/>)", three,
         "The ExclusiveComboboxValue target component nowhere has not been found."},
        {R"(<slider title="c1"/>)", three, "[ExclusiveComboboxValue] Unknown node slider"},
    };
    // The expected message is searched for inside the returned error, so text added around it does
    // not fail the test.
    for (const Case& c : cases)
        EXPECT_NE(BuildGroup("", c.children, c.params).find(c.error), std::string::npos) << c.error;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
