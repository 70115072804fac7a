#include "wrapperlib/src/model/Params/ItemListReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Brenvik::testing::LogCapture;
using testing::ErrorOf;
using testing::InfoWithDescriptors;
using testing::ParsedXml;
using Names = std::vector<std::string>;
using Values = std::vector<int32_t>;

// Reads the children of a param-like element into a new list.
ItemList* Read(const std::string& children, ContentLoader::SPredefinedInfo& info, bool transmitted = false)
{
    ParsedXml xml("<param>" + children + "</param>");
    return ContentLoader::ReadUnversionnedItemList(xml.root, info, "Mode", transmitted);
}

TEST(ItemListReaderTest, ItemsGetRunningOrExplicitValues)
{
    struct Case
    {
        std::string children;
        Names names;
        Values values;
        bool automatic;
    };
    const Case cases[] = {
        {R"(<item text="A"/><item text="B"/><item text="C"/>)", {"A", "B", "C"}, {0, 1, 2}, true},
        {R"(<item text="A" processorvalue="10"/><item text="B" processorvalue="20"/>)",
         {"A", "B"},
         {10, 20},
         false},
        {R"(<item text="A"/><item text="B" processorvalue="7"/>)", {"A", "B"}, {0, 7}, false},
        {R"(<item text="A" processorvalue="2.0"/><item text="B" processorvalue=" 2"/><item text="C" processorvalue="x"/>)",
         {"A", "B", "C"},
         {2, 2, 0},
         false},
        {R"(<item text="A"/><if constant="0"><item text="X"/></if><item text="B"/><if constant="1"><item text="C"/></if>)",
         {"A", "B", "C"},
         {0, 1, 2},
         true},
        {R"(<item text="A"/><itme text="typo"/><item text="B"/>)", {"A", "B"}, {0, 1}, true},
        {R"(<item text="A"/><item text="B"/><item from="1" to="3"/>)",
         {"A", "B", "1", "2", "3"},
         {0, 1, 2, 3, 4},
         true},
        {"", {}, {}, true},
    };
    for (const Case& c : cases)
    {
        InfoWithDescriptors state;
        const ItemList* list = Read(c.children, state.info);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->mNames, c.names) << c.children;
        EXPECT_EQ(list->mValues, c.values) << c.children;
        EXPECT_EQ(list->mAutomaticValues, c.automatic) << c.children;
    }
}

TEST(ItemListReaderTest, ItemWithoutValueAfterExplicitOne)
{
    LogCapture capture({"description"});
    InfoWithDescriptors state;
    const std::string children = R"(<item text="A" processorvalue="5"/><item text="B"/>)";
    const ItemList* list = Read(children, state.info);
    EXPECT_EQ(list->mValues, (Values{5, 1}));
    EXPECT_EQ(
        capture
            .Matching("Node item in Mode uses item without specifying the value for the processor\nIf you "
                      "prefer to have automatic values use just never set the processor value for any of "
                      "the items and values will be starting at zero like an enumeration ")
            .size(),
        1u);
    // The engine would get a guessed value.
    EXPECT_EQ(ErrorOf([&] { Read(children, state.info, true); })
                  .rfind("Attribute (processorvalue) required not defined(", 0),
              0u);
}

TEST(ItemListReaderTest, ItemErrors)
{
    const std::string longest(256, 'x');
    InfoWithDescriptors accepted;
    EXPECT_EQ(Read("<item text=\"" + longest + "\"/>", accepted.info)->mNames[0].size(), 256u);

    InfoWithDescriptors named;
    named.info.mItemLists["Known"] = named.descriptors.AddItemList();
    struct Case
    {
        std::string children;
        std::string error;
    };
    const Case cases[] = {
        {"<item text=\"" + longest + "y\"/>", "Item too long " + longest + "y("},
        {R"(<item/>)", "Attribute (text) required not defined("},
        {R"(<item text="A" processorvalue="2.5"/>)",
         "Mode uses a non int discrete value, the items should be mapped to int values for the processor("},
        {R"(<item text="A" processorvalue="4294967296"/>)", "Mode uses a non int discrete value"},
        {R"(<if><item text="A"/></if>)", "if: Attribute (constant) required not defined("},
        {R"(<if constant="2"><item text="A"/></if>)", "<if>: constant must evaluate to 0 or 1.("},
        {R"(<item text="A"/><item_list name="Known" version="1.0.0"/>)",
         "Mode: can't have versionned item_list inside another item_list.("},
        {R"(<item text="A"/><item_list/>)", "Attribute (name) required not defined("},
        {R"(<item text="A"/><item_list name="Unknown"/>)", "Item List Unknown not existing("},
        {R"(<item text="A" processorvalue="3"/><item_list name="Known"/>)",
         "Can't use item_list with processor_value attributes when it's not the only node.("},
    };
    for (const Case& c : cases)
    {
        LogCapture capture({"description"});
        const std::string error = ErrorOf([&] { Read(c.children, named.info); });
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.children << " gave " << error;
        if (c.error.find("non int") != std::string::npos)
        {
            EXPECT_EQ(capture.Matching("Node item in Mode uses a non int discrete value").size(), 1u);
        }
    }
}

TEST(ItemListReaderTest, NamedListsReferencesAndAppending)
{
    InfoWithDescriptors state;
    ParsedXml xml(R"(<rootnode>
        <item_list name="Waves"><item text="Sine"/><item text="Saw"/></item_list>
        <item_list name="Alias"><item_list name="Waves"/></item_list>
        <item_list name="More"><item text="Noise"/><item text="Pulse"/><item_list name="Waves"/>
            <item text="Last"/></item_list>
        <item_list name="Voices"><item from="1" to="4" text="Voice "/></item_list>
        <item_list name="Empty"/>
    </rootnode>)");
    ContentLoader::ReadItemLists(xml.root, state.info, true);
    const auto& lists = state.info.mItemLists;
    ASSERT_EQ(lists.size(), 6u); // the generated list is cached under its key too
    EXPECT_EQ(lists.at("Alias"), lists.at("Waves"));
    EXPECT_EQ(lists.at("More")->mNames, (Names{"Noise", "Pulse", "Sine", "Saw", "Last"}));
    EXPECT_EQ(lists.at("More")->mValues, (Values{0, 1, 2, 3, 4}));
    EXPECT_EQ(lists.at("Voices")->mNames, (Names{"Voice 1", "Voice 2", "Voice 3", "Voice 4"}));
    EXPECT_EQ(lists.at("Voices"), lists.at("__From1_To4_Voice "));
    EXPECT_TRUE(lists.at("Empty")->mNames.empty());

    // Included roots add to the table; the contents file starts it afresh.
    ParsedXml more(R"(<rootnode><item_list name="Extra"><item text="E"/></item_list></rootnode>)");
    ContentLoader::ReadItemLists(more.root, state.info, false);
    EXPECT_EQ(lists.size(), 7u);
    ContentLoader::ReadItemLists(more.root, state.info, true);
    EXPECT_EQ(lists.size(), 1u);

    struct Case
    {
        std::string lists;
        std::string error;
    };
    const Case cases[] = {
        {R"(<item_list name="A"/><item_list name="A"/>)", "Duplicated Item List name A("},
        {R"(<item_list name="A"><item_list name="B"/></item_list><item_list name="B"/>)",
         "Item List B not existing("},
        {R"(<item_list><item text="A"/></item_list>)", "Attribute (name) required not defined("},
    };
    for (const Case& c : cases)
    {
        InfoWithDescriptors local;
        ParsedXml bad("<rootnode>" + c.lists + "</rootnode>");
        const std::string error = ErrorOf([&] { ContentLoader::ReadItemLists(bad.root, local.info, true); });
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.lists << " gave " << error;
    }
}

TEST(ItemListReaderTest, AppendingContinuesTheNumbering)
{
    ItemList list{{"a", "b", "c"}, {0, 1, 2}, true};
    const ItemList other{{"d", "e"}, {0, 1}, true};
    AppendItemList(list, other);
    EXPECT_EQ(list.mNames, (Names{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(list.mValues, (Values{0, 1, 2, 3, 4}));
    AppendItemList(list, list);
    EXPECT_EQ(list.mValues.size(), 10u);
    EXPECT_EQ(list.mValues.back(), 9);

    ItemList explicitValues{{"x"}, {7}, false};
    EXPECT_FALSE(ErrorOf([&] { AppendItemList(list, explicitValues); }).empty());
    EXPECT_FALSE(ErrorOf([&] { AppendItemList(explicitValues, other); }).empty());
}

struct Generated
{
    ItemList* list;
    int32_t running;
};

Generated Generate(const std::string& attributes, ContentLoader::SPredefinedInfo& info,
                   ItemList* into = nullptr, int32_t running = 0)
{
    ParsedXml xml("<item " + attributes + "/>");
    ItemList* list = GetPrecomputedFromToList(into, xml.root, "Mode", info, running);
    return {list, running};
}

TEST(ItemListReaderTest, GeneratedListsAndTheirKeys)
{
    struct Case
    {
        std::string attributes;
        Names names;
        Values values;
        std::string key;
        int32_t running;
    };
    const Case cases[] = {
        {R"(from="1" to="4" text="Voice ")",
         {"Voice 1", "Voice 2", "Voice 3", "Voice 4"},
         {0, 1, 2, 3},
         "__From1_To4_Voice ",
         4},
        {R"(from="3" to="1")", {"3", "2", "1"}, {0, 1, 2}, "__From3_To1", 3},
        {R"(from="1.7" to="3.9")", {"1", "2", "3"}, {0, 1, 2}, "__From1_To3", 3},
        {R"(from="0" nb="5" step="0.25")",
         {"0", "0.25", "0.5", "0.75", "1"},
         {0, 1, 2, 3, 4},
         "__From0.000000_Step0.250000_Nb5",
         5},
        {R"(from="0" nb="3")", {"0", "1", "2"}, {0, 1, 2}, "__From0_Step1_Nb3", 3},
        {R"(from="-2" nb="3" step="2" text="x")", {"x-2", "x0", "x2"}, {0, 1, 2}, "__From-2_Step2_Nb3_x", 3},
        {R"(from="1" to="3" first-processor-value="10")", {"1", "2", "3"}, {10, 11, 12}, "__From1_To3", 13},
        {R"(from="0" nb="0")", {}, {}, "__From0_Step1_Nb0", 0},
    };
    for (const Case& c : cases)
    {
        InfoWithDescriptors state;
        const Generated generated = Generate(c.attributes, state.info);
        EXPECT_EQ(generated.list->mNames, c.names) << c.attributes;
        EXPECT_EQ(generated.list->mValues, c.values) << c.attributes;
        EXPECT_TRUE(generated.list->mAutomaticValues) << c.attributes;
        EXPECT_EQ(generated.running, c.running) << c.attributes;
        EXPECT_EQ(state.info.mItemLists.at(c.key), generated.list) << c.attributes;
    }
}

TEST(ItemListReaderTest, GeneratedListsAreSharedThroughTheCache)
{
    InfoWithDescriptors state;
    const Generated first = Generate(R"(from="1" to="3" first-processor-value="10")", state.info);
    const Generated again = Generate(R"(from="1" to="3" first-processor-value="20")", state.info, nullptr, 5);
    EXPECT_EQ(again.list, first.list);
    EXPECT_EQ(again.list->mValues, (Values{10, 11, 12}));
    EXPECT_EQ(again.running, 13);

    Generate(R"(from="0" nb="0")", state.info);
    EXPECT_EQ(Generate(R"(from="0" nb="0")", state.info, nullptr, 9).running, 0);

    // Into a caller's list: a cached list is appended, a new one generated
    // in place and not cached.
    Generate(R"(from="4" to="6")", state.info);
    ItemList* list = state.descriptors.AddItemList();
    list->mNames = {"a"};
    list->mValues = {0};
    const Generated appended = Generate(R"(from="4" to="6")", state.info, list, 1);
    EXPECT_EQ(appended.list, list);
    EXPECT_EQ(list->mNames, (Names{"a", "4", "5", "6"}));
    EXPECT_EQ(list->mValues, (Values{0, 1, 2, 3}));
    EXPECT_EQ(appended.running, 4);
    const size_t cached = state.info.mItemLists.size();
    Generate(R"(from="7" to="8")", state.info, list, 4);
    EXPECT_EQ(list->mNames.back(), "8");
    EXPECT_EQ(list->mValues.back(), 5);
    EXPECT_EQ(state.info.mItemLists.size(), cached);
}

TEST(ItemListReaderTest, GeneratedListErrors)
{
    struct Case
    {
        std::string attributes;
        std::string error;
    };
    const Case cases[] = {
        {R"(to="3")", "Internal error in GetPrecomputedFromToList.("},
        {R"(from="1")", "Mode: 'from' requires 'to' or 'nb'.("},
        {R"(from="1" to="3" nb="2")", "Mode: 'to' and 'nb' are mutually exclusive.("},
        {R"(from="1" to="3" step="2")",
         "Mode: 'to' and 'step' can't be used together. Use 'step' and 'nb' instead.("},
        {R"(from="x" to="3")", "Unknown constant: x"},
        // A count taken from a file sizes nothing before it is checked.
        {R"(from="0" nb="-1")", "Mode: 'nb' must be a count from 0 to 65536: -1("},
        {R"(from="0" nb="1000000*1000000")", "Mode: 'nb' must be a count from 0 to 65536: 1e+12("},
        {R"(from="0" to="100000")", "Mode: too many items in a generated list: 100001 (at most 65536)("},
        {R"(from="0" to="1000000*1000000")", "Mode: 'from' and 'to' must be 32-bit integers: 0, 1e+12("},
    };
    for (const Case& c : cases)
    {
        InfoWithDescriptors state;
        const std::string error = ErrorOf([&] { Generate(c.attributes, state.info); });
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.attributes << " gave " << error;
        EXPECT_TRUE(state.info.mItemLists.empty()) << c.attributes;
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
