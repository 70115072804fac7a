#include <gtest/gtest.h>

#include "wrapperlib/src/core/VST3/Parameters/ParamSourceRules.h"

namespace Brenvik::WrapperLib
{
namespace
{

// One row per source: what each asks of the value pipeline.
TEST(ParamSourceRulesTest, EachSourceAsksItsOwnSteps)
{
    struct Row
    {
        int32_t code;
        bool undo;
        bool noteSlot;
        bool presetMark;
        bool notify;
        bool mapping;
        bool hostEdit;
    };
    const Row rows[] = {
        {0, true, true, true, true, true, false},     // host
        {1, false, true, false, false, false, false}, // silent
        {2, true, true, true, true, true, true},      // program-driven
        {3, true, false, false, true, true, false},   // engine re-send
        {4, false, true, false, false, false, false}, // instrument change
        {5, true, true, true, true, true, false},     // learned MIDI
        {6, true, false, false, true, false, false},  // display only
        {7, true, true, true, true, true, false},     // reserved
        {8, false, true, false, true, false, false},  // mapping
        {9, true, true, true, true, false, true},     // mapped target
        {10, true, true, true, true, true, true},     // complete edit
        {11, true, true, true, true, true, true},     // macro panel
        {12, true, true, true, true, true, true},     // RPN
        {13, true, true, true, true, true, true},     // registered
        {40, true, true, true, true, true, true},
    };
    for (const Row& row : rows)
    {
        const ParamSource source = SourceOfCode(row.code);
        EXPECT_EQ(OffersUndo(source), row.undo) << row.code;
        EXPECT_EQ(NotesSlotChange(source), row.noteSlot) << row.code;
        EXPECT_EQ(MayMarkPresetModified(source, false), row.presetMark) << row.code;
        EXPECT_EQ(NotifiesOnStore(source), row.notify) << row.code;
        EXPECT_EQ(FeedsMapping(source), row.mapping) << row.code;
        EXPECT_EQ(IsHostEditSource(source), row.hostEdit) << row.code;
    }
    // An engine re-send marks the preset only for descriptors that ask.
    EXPECT_TRUE(MayMarkPresetModified(ParamSource::kEngine, true));
    EXPECT_FALSE(MayMarkPresetModified(ParamSource::kMapping, true));
}

} // namespace
} // namespace Brenvik::WrapperLib
