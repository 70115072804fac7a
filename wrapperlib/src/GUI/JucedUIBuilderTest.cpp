/*
 * Checks that a builder for slot 1 finds parameters by name and makes working controllers for
 * them. The fixture loads the standard test instrument into that slot of a test controller, and
 * each test builds its own builder on it. Widgets, preset manager and mapping manager are null
 * throughout, as the paths tested here do without them.
 */
#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "jucebrenviklib/src/DeclarativeUI/IParameterController.h"
#include "wrapperlib/src/GUI/JucedUIBuilder.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Standard = fixture::Standard;

class JucedUIBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The instrument must be known before Load asks for it by its id.
        fixture::EnsureStandardInstrument();
        mController->Load(1, Standard::kInstrument);
    }

    // With false, the pointer takes over the reference that new gave instead of adding one, so the
    // controller is freed with the fixture.
    Steinberg::IPtr<fixture::TestController> mController{new fixture::TestController, false};
};

TEST_F(JucedUIBuilderTest, NamesResolveToTheParametersOfTheBuildersSlot)
{
    JucedUIBuilder builder(nullptr, nullptr, nullptr, 1, mController.get(),
                           InstrumentParamDescArray::GetInstance(), nullptr);
    // Starts as true, so that the EXPECT_FALSE below proves that the lookup wrote to it.
    bool internal = true;
    EXPECT_EQ(builder.ResolveParameterId("knob", "Resonance", internal),
              MakeParamId(1, Standard::kResonance));
    EXPECT_FALSE(internal);
    EXPECT_EQ(builder.ResolveParameterId("led", "MPE_Enabled", internal),
              MakeParamId(1, Standard::kMpeEnabled));
    EXPECT_TRUE(internal);
    // Without the strict flag an unknown name is no error: the caller gets the invalid id.
    EXPECT_EQ(builder.ResolveParameterId("knob", "Nope", internal), kInvalidParamId);

    builder.SetBuildFlags(JucedUIBuilder::kStrictParameterNames);
    // A failed lookup leaves internal alone, so the value passed in decides whether the message
    // starts with "Vst" or "Internal".
    for (const bool asked : {false, true})
    {
        internal = asked;
        try
        {
            builder.ResolveParameterId("knob", "Nope", internal);
            ADD_FAILURE() << "an unknown name passed";
        }
        catch (const CException& error)
        {
            // rfind with position 0 can match at the very start only, so this tests for a prefix
            // and allows further text after it.
            EXPECT_EQ(std::string(error.what())
                          .rfind(std::string(asked ? "Internal" : "Vst") +
                                     " Parameter (name:Nope,idx:-1) not defined for component knob",
                                 0),
                      0u);
        }
    }
}

TEST_F(JucedUIBuilderTest, ControllersAreMadeAndMovedForTheSlotsParameters)
{
    JucedUIBuilder builder(nullptr, nullptr, nullptr, 1, mController.get(),
                           InstrumentParamDescArray::GetInstance(), nullptr);
    // The controller is made, used and destroyed inside the lambda, all on the message thread.
    // CallSync throws if that thread is not running.
    MessageThread::CallSync(
        [&]
        {
            std::unique_ptr<JuceBrenvikLib::IParameterController> controller =
                builder.CreateParameterController(MakeParamId(1, Standard::kCutoff), nullptr, nullptr);
            ASSERT_NE(controller, nullptr);
            EXPECT_EQ(controller->GetDescriptorName(), "Cutoff");
            EXPECT_FLOAT_EQ(controller->GetValue(), 0.25f);

            // The same object now serves Resonance: the value read goes from 0.25 to 0.5 without a
            // new controller.
            builder.RebindParameterController(*controller, MakeParamId(1, Standard::kResonance));
            EXPECT_EQ(controller->GetInterfaceParamId(), MakeParamId(1, Standard::kResonance));
            EXPECT_EQ(controller->GetDescriptorName(), "Resonance");
            EXPECT_FLOAT_EQ(controller->GetValue(), 0.5f);
        });

    JuceBrenvikLib::DeclarativeUI::UIBuilder plain(nullptr, nullptr, nullptr, 0);
    // The base builder refuses to make parameter controllers, so making them depends on the
    // derived class.
    EXPECT_THROW(plain.CreateParameterController(0, nullptr, nullptr), CException);
}

} // namespace
} // namespace Brenvik::WrapperLib
