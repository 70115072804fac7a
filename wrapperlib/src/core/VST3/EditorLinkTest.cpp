/*
 * Checks SetMonoInOut on two test instruments, one with the three mono parameters and one without
 * them. The first must take all four input and output layouts, the second must answer that it
 * found nothing to set. Loading and checking run on the message thread.
 */
#include "wrapperlib/src/core/VST3/EditorLink.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

constexpr int32_t kMonoInstrument = 7501;
constexpr int32_t kStereoInstrument = 7502;

void EnsureMonoInstruments()
{
    fixture::InstrumentBuilder mono(kMonoInstrument);
    // Parameters are added only while the instrument is still empty, so a repeated call does not
    // add them twice.
    if (mono.IsEmpty())
    {
        mono.AddVst("Cutoff");
        // 0.5 equals neither 0 nor 1, the two values the cases expect, so an untouched parameter
        // cannot pass for a set one.
        mono.AddInternal("Mono", 0.5f);
        mono.AddInternal("MonoInput", 0.5f);
        mono.AddInternal("MonoOutput", 0.5f);
    }
    fixture::InstrumentBuilder stereo(kStereoInstrument);
    if (stereo.IsEmpty())
        stereo.AddVst("Cutoff");
}

// The host's layout reaches the three mono parameters, each one set only
// when the instrument has it.
TEST(EditorLinkTest, MonoLayoutSetsTheMonoParametersThatExist)
{
    EnsureMonoInstruments();
    struct Case
    {
        bool monoInput;
        bool monoOutput;
        std::vector<float> expected; // Mono, MonoInput, MonoOutput
    };
    const std::vector<Case> cases = {
        {true, true, {1.0f, 1.0f, 1.0f}},
        {true, false, {0.0f, 1.0f, 0.0f}},
        {false, true, {0.0f, 0.0f, 1.0f}},
        {false, false, {0.0f, 0.0f, 0.0f}},
    };
    // The first controller starts the message thread.
    Steinberg::IPtr<fixture::TestController> controller{new fixture::TestController, false};
    Steinberg::IPtr<fixture::TestController> stereo{new fixture::TestController, false};
    // CallSync returns once the lambda has run, so capturing the locals by reference holds.
    MessageThread::CallSync(
        [&]
        {
            controller->Load(0, kMonoInstrument);
            EditorLink& link = controller->GetEditorLink();
            for (const Case& item : cases)
            {
                EXPECT_TRUE(link.SetMonoInOut(item.monoInput, item.monoOutput));
                std::vector<float> values;
                // The indexes of Mono, MonoInput and MonoOutput, in the order of the expected
                // values.
                for (int32_t index : {9, 10, 11})
                {
                    const std::optional<uint32_t> id =
                        controller->GetParameters().GetInternalParamId(index, 0);
                    // A failed ASSERT returns from the lambda, before the empty id would be read.
                    ASSERT_TRUE(id);
                    values.push_back(controller->GetParameters().GetParamFloatValue(*id));
                }
                EXPECT_EQ(values, item.expected) << item.monoInput << item.monoOutput;
            }

            stereo->Load(0, kStereoInstrument);
            EXPECT_FALSE(stereo->GetEditorLink().SetMonoInOut(true, true));
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
