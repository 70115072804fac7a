/*
 * Checks which discrete_param_swapper declarations are refused, and how the proxy picked by a
 * discrete selector follows a target parameter and drives it in turn. SwapRig registers a small
 * instrument and loads it at index 1, the same index that the name lookups and the Create calls
 * use. Inside ActionRig's Run, each test sets parameters by name and then compares the values of
 * the target and the three proxies.
 */
#include <gtest/gtest.h>

#include <vector>

#include "wrapperlib/src/core/actions/DiscreteParamSwapper.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ActionRig;

constexpr int32_t kSwapInstrument = 5903;

// The descriptor tables belong to a singleton and outlive a rig, so the parameters are added only
// when the instrument is still empty; a second rig would otherwise add them twice.
void EnsureSwapInstrument()
{
    fixture::InstrumentBuilder builder(kSwapInstrument);
    if (!builder.IsEmpty())
        return;
    builder.AddVst("Target", 0.0f);
    builder.AddVst("HostProxy", 0.0f);
    const uint32_t three = builder.AddInternalList("Three", {"a", "b", "c"});
    const uint32_t four = builder.AddInternalList("Four", {"a", "b", "c", "d"});
    builder.AddInternal("PA");
    builder.AddInternal("PB");
    builder.AddInternal("PC");
    // The two lists become discrete here, by setting the flag on the stored descriptors. An
    // internal id carries kInternalParamFlag, which has to be masked off before it can serve as an
    // index.
    ParameterDescriptors& tables = InstrumentParamDescArray::GetInstance()->GetOrCreate(kSwapInstrument);
    auto& internal = const_cast<std::vector<ParamDescriptor>&>(tables.GetInternalParamDescriptors());
    for (const uint32_t list : {three, four})
        internal[list & ~kInternalParamFlag].mIsDiscrete = true;
}

class SwapRig : public ActionRig
{
public:
    SwapRig()
    {
        // The instrument has to exist before the controller loads it by id.
        EnsureSwapInstrument();
        controller.Load(1, kSwapInstrument);
    }
    uint32_t Id(const std::string& name) { return controller.GetParameters().GetFunParamNameToId(1)(name); }
    float At(const std::string& name) { return Value(Id(name)); }
    void SetAt(const std::string& name, float value, ParamSource source = ParamSource::kHost)
    {
        Set(Id(name), value, source);
    }
    std::vector<float> Proxies() { return {At("PA"), At("PB"), At("PC")}; }
};

// Proxies pair with selector items by position: PA is item 0, PB item 1 and PC item 2.
const std::string kSwapper = R"(<discrete_param_swapper selector_param="Three" target_param="Target">
    <proxy_param title="PA"/><proxy_param title="PB"/><proxy_param title="PC"/></discrete_param_swapper>)";

TEST(DiscreteParamSwapperTest, DeclarationErrors)
{
    SwapRig rig;
    struct Case
    {
        std::string xml;
        std::string error;
    };
    // Each error is looked for as a part of the thrown text. The fourth case gives two proxies to
    // a selector of four items, and the fifth puts a second host parameter, HostProxy, beside
    // Target.
    const Case cases[] = {
        {R"(<discrete_param_swapper selector_param="Nope" target_param="Target"/>)",
         "[DISCRETE PARAM SWAPPER] Selector: Unknown Param ID: Nope"},
        {R"(<discrete_param_swapper selector_param="Three" target_param="Nope"/>)",
         "[DISCRETE PARAM SWAPPER] Target: Unknown Param ID: "},
        {R"(<discrete_param_swapper selector_param="Three" target_param="Target"><proxy_param title="Nope"/></discrete_param_swapper>)",
         "[DISCRETE PARAM SWAPPER]  One of the Proxy Params ID undefined"},
        {R"(<discrete_param_swapper selector_param="Four" target_param="Target"><proxy_param title="PA"/><proxy_param title="PB"/></discrete_param_swapper>)",
         "[DISCRETE PARAM SWAPPER] You should specify as much proxy_param (2) as items number in "
         "selector_param (4)"},
        {R"(<discrete_param_swapper selector_param="Three" target_param="Target"><proxy_param title="PA"/><proxy_param title="HostProxy"/><proxy_param title="PC"/></discrete_param_swapper>)",
         "ParamForcer (discrete_param_swapper) : Only one param should be vst (usualy the param used by "
         "engine), "
         "others should be internal"},
        {R"(<discrete_param_swapper target_param="Target"/>)",
         "Attribute (selector_param) required not defined"},
    };
    rig.Run(
        [&]
        {
            for (const Case& test : cases)
            {
                const std::string error = rig.ErrorOf(&DiscreteParamSwapper::Create, test.xml, 1);
                EXPECT_NE(error.find(test.error), std::string::npos) << test.xml << " threw " << error;
            }
            // The one refused after registering left nothing behind.
            rig.SetAt("Target", 0.4f);
            // A swapper still listening would have copied 0.4 into a proxy.
            EXPECT_EQ(rig.Proxies(), (std::vector<float>{0.0f, 0.0f, 0.0f}));
        });
}

TEST(DiscreteParamSwapperTest, SelectedProxyMirrorsTheTarget)
{
    SwapRig rig;
    rig.Run(
        [&]
        {
            // The swapper is held until the end of the body, because destroying it ends its
            // listening.
            auto swapper = rig.Create(&DiscreteParamSwapper::Create, kSwapper, 1);
            auto& self = static_cast<DiscreteParamSwapper&>(*swapper);
            // Item 0 is mirrored before the selector first moves.
            rig.SetAt("Target", 0.3f);
            EXPECT_EQ(rig.Proxies(), (std::vector<float>{0.3f, 0.0f, 0.0f}));

            rig.SetAt("Three", 1.0f); // trunc(3) clamped to 2
            EXPECT_EQ(self.GetCurrentItem(), 2u);
            // Moving the selector hands Target's 0.3 to PC at once, while PA keeps the value it
            // had when it was left.
            EXPECT_EQ(rig.Proxies(), (std::vector<float>{0.3f, 0.0f, 0.3f}));
            // The link works both ways: the selected proxy also moves the target.
            rig.SetAt("PC", 0.8f);
            EXPECT_FLOAT_EQ(rig.At("Target"), 0.8f);
            rig.SetAt("Target", 0.6f);
            EXPECT_EQ(rig.Proxies(), (std::vector<float>{0.3f, 0.0f, 0.6f}));
            // An unselected proxy moves nothing.
            rig.SetAt("PB", 0.9f);
            EXPECT_FLOAT_EQ(rig.At("Target"), 0.6f);

            rig.SetAt("Three", 0.66f); // trunc(1.98): item 1 takes the target
            EXPECT_EQ(self.GetCurrentItem(), 1u);
            // PB's own 0.9 gives way to Target's 0.6, so selecting an item never moves the target;
            // PC keeps 0.6.
            EXPECT_EQ(rig.Proxies(), (std::vector<float>{0.3f, 0.6f, 0.6f}));
            EXPECT_FLOAT_EQ(rig.At("Target"), 0.6f);

            // Its own source changes nothing.
            rig.SetAt("Target", 0.1f, self.GetBehaviourId());
            // Target was set to 0.1 under the swapper's own behaviour id, so PB stays at 0.6.
            EXPECT_FLOAT_EQ(rig.At("PB"), 0.6f);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
