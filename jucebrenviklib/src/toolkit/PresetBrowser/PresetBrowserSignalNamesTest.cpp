#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetBrowserSignalNames.h"

#include <gtest/gtest.h>

#include <set>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The connector finds signals and slots by name: a repeated name would hide
// one of them, and a signature that cannot connect would never fire.
TEST(PresetBrowserSignalNamesTest, NamesAreUniqueAndEverySignatureConnects)
{
    for (const auto* table : {&PresetBrowserSignals[0], &PresetBrowserSlots[0]})
    {
        const size_t size =
            table == &PresetBrowserSignals[0] ? PresetBrowserSignals.size() : PresetBrowserSlots.size();
        std::set<std::string_view> names;
        for (size_t k = 0; k < size; ++k)
        {
            EXPECT_TRUE(names.insert(table[k].name).second) << table[k].name;
            EXPECT_NE(table[k].type, e_void_bytes) << table[k].name;
        }
    }
    EXPECT_EQ(PresetBrowserSlots.front().name, "SetSelectedPreset");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
