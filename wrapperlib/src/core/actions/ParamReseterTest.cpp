/*
 * Drives a reseter on a rig that loads one test instrument into slot 1, then reads values, bytes
 * and write counts back. The tests build the action from XML, put markers into the parameters,
 * change Master and look at which markers are gone. The instrument's table is shared by all rigs
 * of the process, so it is filled once. Faults in the XML are checked by the text that creation
 * throws.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "basictools/math/mapping/LinearPotardMapping.h"
#include "wrapperlib/src/core/VST3/ControllerApplyScopes.h"
#include "wrapperlib/src/core/actions/ParamReseter.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ActionRig;

// Slot 1: a four-value master, floats, lists of five and one values, data
// parameters of 3, 6 and 8 bytes, and a float shown as 0 to 100.
constexpr int32_t kResetInstrument = 544;

void EnsureResetInstrument()
{
    fixture::InstrumentBuilder builder(kResetInstrument);
    if (!builder.IsEmpty())
        return;
    const uint32_t master = builder.AddInternalList("Master", {"W0", "W1", "W2", "W3"});
    builder.AddInternal("Bypass");
    builder.AddInternal("F0", 0.3f);
    builder.AddInternal("F1", 0.3f);
    builder.AddInternal("F2", 0.3f);
    const uint32_t five = builder.AddInternalList("Five", {"a", "b", "c", "d", "e"});
    const uint32_t one = builder.AddInternalList("One", {"a"});
    // Three sizes for three rules: 3 bytes for one number per byte, 6 for a size that four-byte
    // floats do not fill, 8 for exactly two floats. The 0x7f bytes equal none of the expected
    // results.
    builder.AddInternalData("D3", std::string(3, '\x7f'));
    builder.AddInternalData("D6", std::string(6, '\x7f'));
    builder.AddInternalData("D8", std::string(8, '\x7f'));
    const uint32_t percent = builder.AddInternal("Percent", 0.0f);
    ParameterDescriptors& tables = InstrumentParamDescArray::GetInstance()->GetOrCreate(kResetInstrument);
    auto& internal = const_cast<std::vector<ParamDescriptor>&>(tables.GetInternalParamDescriptors());
    // The ids carry a flag bit that has to be masked off before they index the internal table.
    // Without the discrete mark Master would be refused as a source.
    for (const uint32_t list : {master, five, one})
        internal[list & ~kInternalParamFlag].mIsDiscrete = true;
    // With this maximum a mapped 25 is 25 / 100 = 0.25 normalised, and a mapped 250 is 2.5, which
    // the reset holds at 1.
    internal[percent & ~kInternalParamFlag].mMapping.max = 100.0f;
}

class ResetRig : public ActionRig
{
public:
    ResetRig()
    {
        // The order matters: the table is filled before slot 1 loads the instrument, and the
        // listeners come last because Id needs the loaded names.
        EnsureResetInstrument();
        controller.Load(1, kResetInstrument);
        for (const char* name : {"F0", "F1", "F2"})
            controller.GetParameters().RegisterParamListener(Id(name), &heard);
    }
    uint32_t Id(const std::string& name) { return controller.GetParameters().GetFunParamNameToId(1)(name); }
    float At(const std::string& name) { return Value(Id(name)); }
    void SetAt(const std::string& name, float value, ParamSource source = ParamSource::kController)
    {
        Set(Id(name), value, source);
    }
    std::vector<uint8_t> Bytes(const std::string& name)
    {
        const ParamValue& value = controller.GetParameters().GetParamInterface(Id(name)).GetValue();
        return std::vector<uint8_t>(value.GetData(), value.GetData() + value.GetDataSize());
    }
    std::unique_ptr<IParamAction> Make(const std::string& xml)
    {
        return Create(&ParamReseter::Create, xml, 1);
    }
    std::string Error(const std::string& xml) { return ErrorOf(&ParamReseter::Create, xml, 1); }
    // Puts the floats back to a marker so that resets show.
    void Mark()
    {
        // 0.9 is none of the values kReseter writes (0.25, 0.3, 0.5 and 0.75), so a float still at
        // 0.9 was not reset. The silent source keeps these writes out of the counts by source.
        for (const char* name : {"F0", "F1", "F2"})
            SetAt(name, 0.9f, ParamSource::kSilent);
    }
};

// W1 resets F0, W3 resets F1 and the run F0..F2, every value resets F2 last.
const char* kReseter = R"(<param_reseter src="Master" bypass-param="Bypass">
    <child name="W0"/>
    <child name="W3"><param name="F1" defaultvalnorm="0.75"/><param first="F0" nb="2"/></child>
    <child name="W2"/>
    <child name="W1"><param name="F0" defaultvalnorm="0.25"/></child>
    <all><param name="F2" defaultvalnorm="0.5"/></all>
  </param_reseter>)";

TEST(ParamReseterTest, NewMasterValuesApplyTheirResetsWithTheChangesSource)
{
    ResetRig rig;
    rig.Run(
        [&]
        {
            auto reseter = rig.Make(kReseter);
            // The first change counts, whatever its value; 0.26 is value 1.
            rig.Mark();
            rig.SetAt("Master", 0.26f, ParamSource::kController);
            // 0.26 of four values is 1.04, so value 1. W1 lists F0 only and the common list adds
            // F2, which leaves F1 at its marker.
            EXPECT_FLOAT_EQ(rig.At("F0"), 0.25f);
            EXPECT_FLOAT_EQ(rig.At("F1"), 0.9f);
            EXPECT_FLOAT_EQ(rig.At("F2"), 0.5f);
            EXPECT_EQ(rig.Count(rig.Id("F0"), ParamSource::kController), 1u);

            // The same value again resets nothing.
            rig.Mark();
            rig.SetAt("Master", 0.26f, ParamSource::kController);
            // F2 is enough to look at: the common list would have written it for any new value.
            EXPECT_FLOAT_EQ(rig.At("F2"), 0.9f);

            // 1.0 is value 3 (4 limited to 3): F1, then the run F0, F1 at
            // their defaults, then the common F2.
            rig.Mark();
            rig.SetAt("Master", 1.0f, ParamSource::kHost);
            // The run has no reset attribute, so F0 and F1 take the instrument's default of 0.3.
            // F1 is written twice, first 0.75 and then 0.3, so the entry's order in the XML
            // decides what stays.
            EXPECT_FLOAT_EQ(rig.At("F0"), 0.3f);
            EXPECT_FLOAT_EQ(rig.At("F1"), 0.3f);
            EXPECT_FLOAT_EQ(rig.At("F2"), 0.5f);
            EXPECT_EQ(rig.Count(rig.Id("F1"), ParamSource::kHost), 2u);

            // Value 0 has an entry without resets: the common one only.
            rig.Mark();
            rig.SetAt("Master", 0.0f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.At("F0"), 0.9f);
            EXPECT_FLOAT_EQ(rig.At("F2"), 0.5f);
        });
}

TEST(ParamReseterTest, QuietWhileBusyOrBypassed)
{
    ResetRig rig;
    rig.Run(
        [&]
        {
            auto reseter = rig.Make(kReseter);
            rig.Mark();
            // Loaded values only become the last master value.
            rig.controller.GetHostState().ExchangePresetLoading(true);
            // Value 1 is new but arrives while a preset loads: it is remembered, and no reset is
            // written.
            rig.SetAt("Master", 0.26f, ParamSource::kController);
            rig.controller.GetHostState().ExchangePresetLoading(false);
            {
                // Lives to the end of the inner block, so only the change of Master inside it
                // counts as part of a restore.
                const BaseController::StateApplyScope restoring(rig.controller);
                rig.SetAt("Master", 1.0f, ParamSource::kController);
            }
            EXPECT_FLOAT_EQ(rig.At("F2"), 0.9f);
            // The restore left value 3 as the last one, so repeating 1.0 outside it is no new
            // value and F2 keeps its marker.
            rig.SetAt("Master", 1.0f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.At("F2"), 0.9f);

            // Bypassed: nothing, and turning it off applies nothing either.
            rig.SetAt("Bypass", 0.5f, ParamSource::kController);
            rig.SetAt("Master", 1.0f, ParamSource::kController);
            rig.SetAt("Bypass", 0.0f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.At("F2"), 0.9f);
            // Value 0 is new after 3 and the bypass is off again. W0 lists nothing, so the common
            // F2 shows that resets work once more.
            rig.SetAt("Master", 0.0f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.At("F2"), 0.5f);
        });
}

TEST(ParamReseterTest, ResetValuesOfFloatsAndData)
{
    ResetRig rig;
    // Applies one param element from the common list with a fresh reseter. All four values get an
    // empty child, as creation refuses, for example, two children for a master of four values.
    const auto resetOf = [&](const std::string& param)
    {
        auto reseter =
            rig.Make(R"(<param_reseter src="Master"><child name="W0"/><child name="W1"/><child name="W2"/>
            <child name="W3"/><all>)" +
                     param + "</all></param_reseter>");
        // After an earlier call Master is still at 0.5, so it is moved away first; the second
        // write is then a real change to value 2.
        rig.SetAt("Master", 0.0f, ParamSource::kSilent);
        rig.SetAt("Master", 0.5f, ParamSource::kController);
    };
    rig.Run(
        [&]
        {
            struct FloatCase
            {
                std::string param;
                std::string name;
                float value;
            };
            // Item 2 of 5 is 2 / 4 = 0.5; a list of one item has no span to divide by and gives 0.
            // A value may be an expression: "0.5 - 1" is -0.5, held at 0. With no attribute the
            // instrument's default of 0.3 is used.
            const FloatCase floats[] = {
                {R"(<param name="Five" default_item="2"/>)", "Five", 0.5f},
                {R"(<param name="One" default_item="0"/>)", "One", 0.0f},
                {R"(<param name="Percent" defaultvalmapped="25"/>)", "Percent", 0.25f},
                {R"(<param name="Percent" defaultvalmapped="250"/>)", "Percent", 1.0f},
                // Normalised values are kept inside 0..1.
                {R"(<param name="F0" defaultvalnorm="1.5"/>)", "F0", 1.0f},
                {R"(<param name="F0" defaultvalnorm="0.5 - 1"/>)", "F0", 0.0f},
                {R"(<param name="F0"/>)", "F0", 0.3f},
            };
            for (const FloatCase& test : floats)
            {
                // 0.9 is none of the expected values, so a case whose reset does nothing fails.
                rig.SetAt(test.name, 0.9f, ParamSource::kSilent);
                resetOf(test.param);
                EXPECT_FLOAT_EQ(rig.At(test.name), test.value) << test.param;
            }

            // "bytes" takes one number per byte, with or without a space after the comma; "byte"
            // below repeats one number over the whole data.
            resetOf(R"(<param name="D3" datainitype="bytes" datainitval="1, 2,3"/>)");
            EXPECT_EQ(rig.Bytes("D3"), (std::vector<uint8_t>{1, 2, 3}));
            resetOf(R"(<param name="D3" datainitype="byte" datainitval="200"/>)");
            EXPECT_EQ(rig.Bytes("D3"), (std::vector<uint8_t>{200, 200, 200}));
            // With "word" the bytes become zero, not 200. They held 200 before, so the zeros were
            // really written.
            resetOf(R"(<param name="D3" datainitype="word" datainitval="200"/>)");
            EXPECT_EQ(rig.Bytes("D3"), (std::vector<uint8_t>{0, 0, 0}));
            // Without a type the number is a float, repeated to fill the data: 8 bytes hold it
            // twice.
            resetOf(R"(<param name="D8" datainitval="0.25"/>)");
            std::vector<uint8_t> quarters(8);
            const float quarter = 0.25f;
            std::memcpy(quarters.data(), &quarter, 4);
            std::memcpy(quarters.data() + 4, &quarter, 4);
            EXPECT_EQ(rig.Bytes("D8"), quarters);
        });
}

TEST(ParamReseterTest, CreationErrors)
{
    ResetRig rig;
    const std::string children =
        R"(<child name="W0"/><child name="W1"/><child name="W2"/><child name="W3"/>)";
    // Surrounds the param with a complete set of children, so that a missing child cannot be the
    // reason for the error.
    const auto all = [&](const std::string& param)
    { return R"(<param_reseter src="Master">)" + children + "<all>" + param + "</all></param_reseter>"; };
    struct Case
    {
        std::string xml;
        std::string error;
    };
    // Each text only has to occur within the thrown message. W9 alone would also fail the count of
    // children, so the name is checked first. The count takes nodes, not distinct names: W0 twice
    // is 2. Item 5 of 5 is refused because items run from 0 to 4. Percent is the last parameter of
    // the table, so the run of a billion already fails at its second step.
    const Case cases[] = {
        {R"(<param_reseter src="Nope"/>)", "[ParamReseter] master param not found"},
        {R"(<param_reseter src="F0"/>)", "[ParamReseter] SrcParam must be discrete: F0 [param_reseter]"},
        {R"(<param_reseter src="Master"><other/></param_reseter>)", "[ParamReseter] Unknown node other"},
        {R"(<param_reseter src="Master"><child/></param_reseter>)", "Attribute (name) required not defined"},
        {R"(<param_reseter src="Master"><child name="W9"/></param_reseter>)",
         "[ParamReseter] Child name:  W9 not in params names."},
        {R"(<param_reseter src="Master"><child name="W0"/><child name="W0"/></param_reseter>)",
         "[ParamReseter] Number of child:  2 != Numbers of param values: 4"},
        {all(R"(<param name="F0" first="F0" nb="1"/>)"),
         R"([ParamReseter] param must either have a "name" attribute, or have the "first" and "nb" attributes.)"},
        {all(R"(<param first="F0"/>)"), R"(or have the "first" and "nb" attributes.)"},
        {all(R"(<param name="F0" defaultvalnorm="0" default_item="0"/>)"),
         R"([ParamReseter] param F0: "defaultvalnorm", "defaultvalmapped", and "default_item" are exclusive.)"},
        {all(R"(<param name="Five" default_item="5"/>)"),
         "[ParamReseter] Five: default_item 5 invalid. Parameter has 5 discrete values."},
        {all(R"(<param name="D3"/>)"),
         "[ParamReseter] When using data, you must provide a data reset value."},
        {all(R"(<param name="D6" datainitval="1"/>)"),
         "When using datainitval, the datasize should be a multiple of 4"},
        {all(R"(<param name="D3" datainitype="byte" datainitval="256"/>)"),
         "byte datainitval must be between 0 and 255."},
        {all(R"(<param name="D3" datainitype="bytes" datainitval="1,2"/>)"),
         "bytes datainitval : you need to provide as many values as there are bytes in the data. Expected "
         "`3` but "
         "found `2`"},
        {all(R"(<param name="D3" datainitype="bytes" datainitval="1,-2,3"/>)"),
         "bytes datainitval must be between 0 and 255 (received token `-2` at index 1)"},
        // Names of no parameter and runs past the slot's table have no
        // descriptor to read a reset from.
        {all(R"(<param name="Nope"/>)"), "[ParamReseter] param not found: Nope"},
        {all(R"(<param first="Percent" nb="1000000000"/>)"), "[ParamReseter] param Percent + 1 not found"},
    };
    rig.Run(
        [&]
        {
            for (const Case& test : cases)
            {
                const std::string error = rig.Error(test.xml);
                EXPECT_NE(error.find(test.error), std::string::npos) << test.xml << " threw " << error;
            }
            // Nothing refused stays registered on the master.
            rig.SetAt("F0", 0.9f, ParamSource::kSilent);
            // A refused action no longer exists, so a listener it had left on Master would be
            // called here on freed memory. F0 keeping 0.9 shows that no reset ran.
            rig.SetAt("Master", 0.5f, ParamSource::kController);
            EXPECT_FLOAT_EQ(rig.At("F0"), 0.9f);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
