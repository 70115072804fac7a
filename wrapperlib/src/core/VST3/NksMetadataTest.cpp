/*
 * Checks the metadata at three levels: the classification of single descriptors, the trimming of
 * names, and the whole path from a loaded controller to the bytes in a host stream. Described
 * builds the descriptors for the first and the last of these. EnsureNksInstrument registers a
 * four-parameter instrument, which must happen before the controller loads it. The stream test
 * then decodes the message-pack data again and compares it with that instrument's parameters by
 * id.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#define MSGPACK_NO_BOOST
#include <msgpack.hpp>
#include <public.sdk/source/common/memorystream.h>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/GUI/ControllerConstants.h"
#include "wrapperlib/src/core/VST3/NksMetadata.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::TestController;

// Gives a descriptor with only the fields the classification reads. Without items the list pointer
// keeps its default, and the range is 0 to 1 unless a case needs another.
ParamDescriptor Described(const std::string& name, const std::string& displayName,
                          const std::vector<std::string>& items = {}, float minimum = 0.0f,
                          float maximum = 1.0f)
{
    // The descriptor holds a plain pointer to its items, so the lists are kept here until the
    // process ends. Growth of the vector moves the owning pointers, not the lists, and earlier
    // descriptors stay valid.
    static std::vector<std::unique_ptr<ItemList>> lists;
    ParamDescriptor descriptor;
    descriptor.mName = name;
    descriptor.mDisplayName = displayName;
    descriptor.mMapping.min = minimum;
    descriptor.mMapping.max = maximum;
    if (!items.empty())
    {
        lists.push_back(std::make_unique<ItemList>());
        lists.back()->mNames = items;
        descriptor.mItemList = lists.back().get();
    }
    return descriptor;
}

// Runs each rule next to a near miss: a lopsided range, a switch that has its own items, a wave
// list with "Off" in it, one with only two items, and a three-item list whose name mentions
// neither wave nor shape.
TEST(NksMetadataTest, ValueDescriptionsByKind)
{
    struct Case
    {
        ParamDescriptor descriptor;
        int kind; // 0: none
        std::vector<std::string> texts;
    };
    const std::vector<std::string> lfoItems = {"Sine", "Saw Up", "Saw Down", "Square", "S&H"};
    const Case cases[] = {
        {Described("Pitch", "Pitch", {}, -12.0f, 12.0f), 1, {}},
        {Described("Pitch", "Pitch", {}, -12.0f, 24.0f), 0, {}},
        {Described("Sync", "Sync on/off"), 2, {"Off", "On"}},
        {Described("Sync", "Sync on/off", {"Off", "On"}), 0, {}},
        {Described("LFO Wave", "LFO Wave", lfoItems), 3, {"sine", "saw", "saw2", "square", "S&H"}},
        {Described("Osc Wave", "Osc Wave", {"Off", "Sine", "Saw"}), 0, {}},
        {Described("Env Shape", "Env Shape", {"Random", "Noise", "Saw", "Tri", "Ramp"}),
         3,
         {"Rand", "noise", "saw3", "triangle", "default"}},
        {Described("Osc Wave", "Osc Wave", {"Sine", "Saw"}), 0, {}},
        {Described("Mode", "Mode", {"One", "Two", "Three"}), 0, {}},
    };
    for (const Case& test : cases)
    {
        const std::optional<NksMetadata::Attributes> attributes = DescribeNksParameter(test.descriptor);
        // The display name is printed because several cases run through the same line.
        ASSERT_EQ(attributes.has_value(), test.kind != 0) << test.descriptor.mDisplayName;
        if (!attributes)
            continue;
        EXPECT_EQ(attributes->header[0], test.kind) << test.descriptor.mDisplayName;
        EXPECT_EQ(attributes->header[1], test.kind == 3 ? 6 : 0);
        // Comparing the lowest count byte is enough for these short lists. A bipolar description
        // counts 0, a switch 2, and an icon list its number of items.
        EXPECT_EQ(attributes->header[4], test.kind == 1 ? 0 : test.texts.size());
        EXPECT_EQ(attributes->texts, test.texts) << test.descriptor.mDisplayName;
    }
}

// Covers a suffix at the end, a name that is nothing else, text after the suffix, and "Cutoff",
// which contains "off" but not "on/off".
TEST(NksMetadataTest, OnOffIsDroppedWhenSomethingIsLeft)
{
    EXPECT_EQ(RemoveOnOffSuffix("Filter Type On/Off"), "Filter Type");
    EXPECT_EQ(RemoveOnOffSuffix("On/Off"), "On/Off");
    EXPECT_EQ(RemoveOnOffSuffix("Chorus ON/OFF mode"), "Chorus");
    EXPECT_EQ(RemoveOnOffSuffix("Cutoff"), "Cutoff");
}

constexpr int32_t kNksInstrument = 7201;

// The tables belong to a process-wide instance, so they outlive a single test. Filling them only
// when empty keeps the ids at 0 to 3 if this is called again.
void EnsureNksInstrument()
{
    ParameterDescriptors& tables = InstrumentParamDescArray::GetInstance()->GetOrCreate(kNksInstrument);
    if (!tables.GetVstParamDescriptors().empty())
        return;
    // Takes the descriptor by value, since it sets the group names, flags and item list on its own
    // copy before moving it into the table.
    auto add = [&tables](ParamDescriptor descriptor, const std::string& section, const std::string& group,
                         int32_t vstFlags = kVstCanAutomate)
    {
        descriptor.mParentGroupName = section;
        descriptor.mGroupName = group;
        descriptor.mVstFlags = vstFlags;
        descriptor.mStorageFlags = kDefaultStorageFlags;
        // The table keeps its own copy of the items, as the contents loader's.
        if (descriptor.mItemList != nullptr)
        {
            ItemList* items = tables.AddItemList();
            *items = *descriptor.mItemList;
            descriptor.mItemList = items;
        }
        // Read before the descriptor is added, so the first one gets 0 and each later one the next
        // number. The stream test looks parameters up by these ids.
        const auto index = static_cast<uint32_t>(tables.GetVstParamDescriptors().size());
        tables.AddParamDescriptor(ParameterDescriptors::Table::kVst, std::move(descriptor), index);
    };
    add(Described("Filter Type", "Filter Type On/Off"), "Filter", "Main");                 // 0: switch
    add(Described("Filter Pitch", "Filter Pitch", {}, -12.0f, 12.0f), "Filter", "Main");   // 1: bipolar
    add(Described("LFO Wave", "LFO Wave", {"Sine", "Saw Up", "Saw Down"}), "LFO", "Main"); // 2: icons
    // Its display name alone would make it a switch, so its absence from the details shows that
    // the helper flag keeps it out.
    add(Described("Helper", "Helper on/off"), "LFO", "Main", kVstMidiCCHelper);            // 3: left out
}

// A decoded message-pack map with text keys.
using Decoded = std::map<std::string, msgpack::object>;

TEST(NksMetadataTest, TheHostStreamCarriesPagesGroupsAndDescriptions)
{
    EnsureNksInstrument();
    // Reference counted, therefore created with plain new and given back with release at the end
    // instead of delete.
    auto* controller = new TestController();
    controller->Load(0, kNksInstrument);

    // Hosts reach both through the controller's interface query.
    void* nks1 = nullptr;
    ASSERT_EQ(controller->queryInterface(NKS1PluginInterfaceId.toTUID(), &nks1), Steinberg::kResultOk);
    // A successful query adds a reference, which is returned at once because only the availability
    // of the interface matters here.
    static_cast<INKS1Plugin*>(nks1)->release();
    void* queried = nullptr;
    ASSERT_EQ(controller->queryInterface(NKSMetadataPluginInterfaceId.toTUID(), &queried),
              Steinberg::kResultOk);
    auto* plugin = static_cast<INKSMetadataPlugin*>(queried);
    // Without a stream the call must report failure rather than write.
    EXPECT_EQ(plugin->writeNksMetadata(nullptr), Steinberg::kResultFalse);

    Steinberg::MemoryStream stream;
    {
        // The group lines are logged while the metadata is built, so the capture has to exist
        // before the write.
        Brenvik::testing::LogCapture log({"parameters"}, kLogInfo);
        ASSERT_EQ(plugin->writeNksMetadata(&stream), Steinberg::kResultOk);
        bool logged = false;
        // The expected line says "Type" for the parameter displayed as "Filter Type On/Off": both
        // the section's name and the suffix are gone.
        for (const std::string& line : log.Lines())
            logged =
                logged || line.find("[NKS] Group: Filter Section:Main Parameter:Type") != std::string::npos;
        EXPECT_TRUE(logged);
    }

    // The decoded objects are only views into memory owned by this handle, so it must outlive root
    // and the maps taken from it.
    const msgpack::object_handle handle =
        msgpack::unpack(stream.getData(), static_cast<size_t>(stream.getSize()));
    const Decoded root = handle.get().as<Decoded>();
    ASSERT_EQ(root.size(), 3U);

    const auto pages = root.at("pages").as<std::vector<Decoded>>();
    ASSERT_EQ(pages.size(), 1U);
    EXPECT_EQ(pages[0].at("name").as<std::string>(), "Main");

    const auto groups = root.at("groups").as<std::vector<Decoded>>();
    // The two section names used for the instrument, "Filter" and "LFO", each give one group, in
    // the order they were added.
    ASSERT_EQ(groups.size(), 2U);
    EXPECT_EQ(groups[0].at("name").as<std::string>(), "Filter");
    const auto sections = groups[0].at("sections").as<std::vector<Decoded>>();
    ASSERT_EQ(sections.size(), 1U);
    const auto parameters = sections[0].at("parameters").as<std::vector<Decoded>>();
    ASSERT_EQ(parameters.size(), 2U);
    EXPECT_EQ(parameters[0].at("id").as<uint32_t>(), 0U);
    EXPECT_EQ(parameters[0].at("name").as<std::string>(), "Type");
    EXPECT_EQ(parameters[1].at("name").as<std::string>(), "Pitch");

    const auto details = root.at("details").as<std::map<uint32_t, Decoded>>();
    // Three of the four parameters are described: the switch, the bipolar one and the icon list.
    ASSERT_EQ(details.size(), 3U) << "the helper parameter was described";
    EXPECT_EQ(details.at(0).at("texts").as<std::vector<std::string>>(),
              (std::vector<std::string>{"Off", "On"}));
    // The header was packed as binary, which message-pack converts to a vector of char.
    const auto bipolar = details.at(1).at("header").as<std::vector<char>>();
    EXPECT_EQ(bipolar, (std::vector<char>{1, 0, 0, 0, 0, 0, 0, 0}));
    const auto icons = details.at(2).at("header").as<std::vector<char>>();
    // Kind 3, sub-kind 6, two unused bytes, then the count 3 with its lowest byte first.
    EXPECT_EQ(icons, (std::vector<char>{3, 6, 0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(details.at(2).at("texts").as<std::vector<std::string>>(),
              (std::vector<std::string>{"sine", "saw", "saw2"}));
    // Returns the reference from the second query before the one the test got from new.
    plugin->release();
    controller->release();
}

} // namespace
} // namespace Brenvik::WrapperLib
