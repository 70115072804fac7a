/*
 * Checks the converters by building small view descriptions, listening to their signals as text
 * and comparing what arrives or what the bound parameter becomes. Build makes the view from XML
 * and gives an empty string on success or the error text otherwise; Get then finds a converter by
 * its title. Listen must run before the conversion under test, since an emission with no listener
 * leaves no trace. Slots are called by name through CallSlot, the way a view would reach them,
 * while Convert is also called directly.
 */
#include "jucebrenviklib/src/toolkit/actions/DiscreteParamConverter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The fixture's base supplies the model and builder; this class adds the two parameters under test
// and the emission log.
class DiscreteConverterTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    DiscreteConverterTest()
    {
        // With four items, index i is written as i/3 and read back as the truncation of value x 4.
        // Index 1 is stored as 0.333, and 0.333 x 4 = 1.33 reads as 1 again. The expected
        // fractions in the tests below follow from this item count, so adding an item changes
        // them.
        model.parameters[10] = {"Wave", 0.0f, {"Sine", "Saw", "Square", "Noise"}, {}, false};
        model.parameters[11] = {"Single", 0.0f, {"Only"}, {}, false};
        model.writable = true;
    }

    // Records every emission of the converter's signal as text.
    template <typename... Args> void Listen(const std::string& title, const std::string& signal)
    {
        // Asking for the signal by name is what brings it into being, so Listen also prepares the
        // converter to emit. The ASSERT leaves only Listen, not the calling test.
        SignalInfo info;
        ASSERT_TRUE(Get<DiscreteSignalConverter>(title).GetSignal(signal, info));
        // The cast needs the exact signal type declared in the converter, so Args must repeat it,
        // including const std::string& for text. A near match such as std::string makes any_cast
        // throw.
        boost::any_cast<boost::signals2::signal<void(Args...)>*>(info.object)
            ->connect(
                [this](Args... args)
                {
                    // The fold runs left to right and puts a comma before each argument once text
                    // has content, so (1, 10) becomes "1,10".
                    std::string text;
                    ((text += (text.empty() ? "" : ",") + ToText(args)), ...);
                    emitted.push_back(text);
                });
    }
    static std::string ToText(const std::string& text) { return text; }
    static std::string ToText(int value) { return std::to_string(value); }
    // std::to_string prints six decimals, which is why 0.5 is expected as "0.500000".
    static std::string ToText(double value) { return std::to_string(value); }

    // One log serves every converter listened to in a test, so its order is the order of emission
    // across all of them. Tests clear it between stages.
    std::vector<std::string> emitted;
};

// A "string" converter without children has no child to look up, so it sends the index itself as
// text. The bounds check and the disabled flag do not hold it back.
TEST_F(DiscreteConverterTest, ChildlessTextConverterSendsTheIndexEvenWhenDisabled)
{
    ASSERT_EQ(Build("", R"(<discrete_signal_converter title="c" type="string"/>)"), "");
    auto& converter = Get<DiscreteSignalConverter>("c");
    // Never connected: no signal exists and converting emits nothing.
    converter.Convert(1);
    // The count shows that converting did not create the signal as a side effect.
    EXPECT_EQ(converter.mSignals.count("StringChanged"), 0u);

    Listen<const std::string&>("c", "StringChanged");
    testing::CallSlot(converter, "SetDisabled", 1);
    testing::CallSlot(converter, "Convert", 7);
    // A negative index passes too, because there is no child list to measure it against.
    converter.Convert(-1);
    EXPECT_EQ(emitted, (std::vector<std::string>{"7", "-1"}));
}

// ConvertVoid takes no index and walks the whole child list, whereas Convert sends one child.
TEST_F(DiscreteConverterTest, ConvertVoidSendsEveryChildInOrderSkippingIgnoredOnesAndDisabling)
{
    // Attribute values may be expressions: "2*15" is sent as 30. The ignored child needs no int1
    // or int2, although the type otherwise requires both.
    ASSERT_EQ(Build("", R"(<discrete_signal_converter title="c" type="int_int">
                             <child int1="1" int2="10"/><child ignore="true"/><child int1="3" int2="2*15"/>
                           </discrete_signal_converter>)"),
              "");
    auto& converter = Get<DiscreteSignalConverter>("c");
    Listen<int, int>("c", "IntIntChanged");
    testing::CallSlot(converter, "ConvertVoid");
    EXPECT_EQ(emitted, (std::vector<std::string>{"1,10", "3,30"}));

    emitted.clear();
    testing::CallSlot(converter, "SetDisabled", 1);
    testing::CallSlot(converter, "ConvertVoid");
    converter.Convert(0);
    EXPECT_TRUE(emitted.empty());
    // Zero and negative arguments both enable the converter again. Each pass disables it first, so
    // the second value has to do the enabling itself.
    for (const int enabling : {0, -5})
    {
        testing::CallSlot(converter, "SetDisabled", 1);
        testing::CallSlot(converter, "SetDisabled", enabling);
        converter.Convert(0);
    }
    // Out of range indexes send nothing.
    converter.Convert(3);
    // Three children make 2 the last valid index, so 3 above is the first one past the end and -1
    // the first one before it.
    converter.Convert(-1);
    // The two entries come from the loop, one for each enabling value.
    EXPECT_EQ(emitted, (std::vector<std::string>{"1,10", "1,10"}));
}

TEST_F(DiscreteConverterTest, ValuesOfEveryKindAreSentAsDeclared)
{
    // The raw string needs its own delimiter because the colour expression ends in a parenthesis
    // followed by a quote, which would close a plain raw string early.
    ASSERT_EQ(Build("", R"xml(<discrete_signal_converter title="colour" type="color">
                             <child color="ff00ff00"/><child color="mix(red,blue,1)"/>
                           </discrete_signal_converter>
                           <discrete_signal_converter title="gradient" type="gradient">
                             <child gradient="0,FFFF0000;1,FF0000FF"/>
                           </discrete_signal_converter>
                           <discrete_signal_converter title="text_int" type="string_int">
                             <child string="a" int="4"/>
                           </discrete_signal_converter>
                           <discrete_signal_converter title="three" type="int_int_int">
                             <child int1="1" int2="2" int3="3"/>
                           </discrete_signal_converter>
                           <discrete_signal_converter title="doubles" type="double_double">
                             <child double1="0.5" double2="1/4"/>
                           </discrete_signal_converter>)xml"),
              "");
    Listen<const std::string&>("colour", "ColorChanged");
    Listen<const std::string&>("gradient", "GradientChanged");
    Listen<const std::string&, int>("text_int", "StringIntChanged");
    Listen<int, int, int>("three", "IntIntIntChanged");
    Listen<double, double>("doubles", "DoubleDoubleChanged");
    auto& colour = Get<DiscreteSignalConverter>("colour");
    colour.Convert(0);
    colour.Convert(1);
    for (const char* title : {"gradient", "text_int", "three", "doubles"})
        Get<DiscreteSignalConverter>(title).Convert(0);
    // Stops the test here if an emission is missing, as the lines below index the log directly.
    ASSERT_EQ(emitted.size(), 6u);
    // Declared in lower case and sent in upper case: colours are parsed and rewritten as eight hex
    // digits when the element is read.
    EXPECT_EQ(emitted[0], "FF00FF00");
    // A mix weight of 1 gives the second colour alone, here opaque blue.
    EXPECT_EQ(emitted[1], "FF0000FF");
    // The gradient is compared with the stored canonical text instead of a literal, so the check
    // does not depend on how stops are formatted. The next line makes sure that the text still
    // holds the last stop's colour.
    EXPECT_EQ(emitted[2], Get<DiscreteSignalConverter>("gradient").GetChildren()[0].colourText);
    EXPECT_NE(emitted[2].find("FF0000FF"), std::string::npos) << emitted[2];
    EXPECT_EQ(emitted[3], "a,4");
    EXPECT_EQ(emitted[4], "1,2,3");
    EXPECT_EQ(emitted[5], "0.500000,0.250000");

    // A changed colour is kept as given.
    emitted.clear();
    // The slot takes the value first and the index second. Unlike a declared colour, the new text
    // is not parsed, so even a string that is no colour comes out unchanged.
    testing::CallSlot(colour, "ChangeChildValue", std::string("blue-ish"), 1);
    // Index 5 names no child of this two-child converter, so the change is dropped and the list
    // does not grow.
    testing::CallSlot(colour, "ChangeChildValue", std::string("lost"), 5);
    colour.Convert(1);
    EXPECT_EQ(emitted, (std::vector<std::string>{"blue-ish"}));
}

// The slot's value argument follows the converter's type: an int for "int" and text for "string".
TEST_F(DiscreteConverterTest, ChangedChildValuesAreUsedByLaterConversions)
{
    ASSERT_EQ(Build("", R"(<discrete_signal_converter title="i" type="int"><child int="1"/><child int="2"/>
                           </discrete_signal_converter>
                           <discrete_signal_converter title="s" type="string"><child string="x"/>
                           </discrete_signal_converter>)"),
              "");
    Listen<int>("i", "IntChanged");
    Listen<const std::string&>("s", "StringChanged");
    auto& ints = Get<DiscreteSignalConverter>("i");
    testing::CallSlot(ints, "ChangeChildValue", 40, 1);
    // A negative index is dropped like one past the end, so 50 never shows up in the log.
    testing::CallSlot(ints, "ChangeChildValue", 50, -1);
    ints.Convert(1);
    testing::CallSlot(Get<DiscreteSignalConverter>("s"), "ChangeChildValue", std::string("y"), 0);
    Get<DiscreteSignalConverter>("s").Convert(0);
    EXPECT_EQ(emitted, (std::vector<std::string>{"40", "y"}));
    // Other kinds have no such slot.
    SignalInfo info;
    ASSERT_EQ(Build("", R"(<discrete_signal_converter title="d" type="double"><child double="1"/>
                           </discrete_signal_converter>)"),
              "");
    // GetSlot returning false is how a connector learns that a slot does not exist for this type.
    EXPECT_FALSE(Get<DiscreteSignalConverter>("d").GetSlot("ChangeChildValue", info));
}

// The attributes signal and src describe the input of a converter, slot and dest its output.
TEST_F(DiscreteConverterTest, InputAndOutputAreConnectedFromTheElement)
{
    // src drives the converter; its value goes to a parameter converter's
    // slot that sets the parameter.
    ASSERT_EQ(Build("", R"(<discrete_signal_converter title="a" type="int"><child int="2"/><child int="0"/>
                           </discrete_signal_converter>
                           <discrete_param_converter title="wave" type="int" param="Wave" signal_on_param_changed="0"/>
                           <discrete_signal_converter title="b" type="int" signal="IntChanged" src="a"
                                                      slot="SetParamValue" dest="wave">
                             <child int="0"/><child int="1"/><child int="3"/>
                           </discrete_signal_converter>)"),
              "");
    // Child 0 of "a" sends 2, which "b" takes as an index. Its child 2 sends 3, and the parameter
    // is set to 3/3 = 1.0.
    Get<DiscreteSignalConverter>("a").Convert(0);
    EXPECT_FLOAT_EQ(model.parameters.at(10).value, 1.0f);
    // Child 1 of "a" sends 0, "b" answers with its child 0, and the parameter returns to 0/3 =
    // 0.0.
    Get<DiscreteSignalConverter>("a").Convert(1);
    EXPECT_FLOAT_EQ(model.parameters.at(10).value, 0.0f);

    // A slot whose arguments do not fit fails the view, and so does a
    // signal the source lacks; the converter is not registered.
    const std::pair<const char*, const char*> refused[] = {
        {R"(<discrete_signal_converter title="b" type="string" slot="SetParamValue" dest="wave">
              <child string="x"/></discrete_signal_converter>)",
         "Cannot connect discrete converter (b) to slot SetParamValue for component (wave)"},
        {R"(<discrete_signal_converter title="b" type="int" signal="StringChanged" src="wave"><child int="0"/>
              </discrete_signal_converter>)",
         "Cannot connect signal StringChanged from component (wave) to discrete converter (b)"},
    };
    for (const auto& [element, message] : refused)
    {
        const std::string error = Build(
            "", std::string(R"(<discrete_param_converter title="wave" type="int" param="Wave"/>)") + element);
        EXPECT_NE(error.find(message), std::string::npos) << error;
        // A refused converter must leave no entry under its title, or later lookups would find one
        // that is only half connected.
        EXPECT_EQ(builder->GetShared().mActions.count("b"), 0u);
    }
}

// The constant is the index of a child, not the value sent. Constant 0 picks the child holding 2,
// so the parameter becomes 2/3.
TEST_F(DiscreteConverterTest, ConstantConverterSendsItsChildOnceWhenConnected)
{
    // The connection text is pasted into the element as attributes, value is the parameter
    // expected afterwards, and builds tells whether the view should load.
    struct Case
    {
        const char* constant;
        const char* connection;
        float value;
        bool builds;
    };
    const Case cases[] = {
        {"0", R"(slot="SetParamValue" dest="wave")", 2.0f / 3.0f, true},
        {"1", R"(slot="SetParamValue" dest="wave")", 1.0f / 3.0f, true},
        // One past the children is accepted and sends nothing.
        {"2", R"(slot="SetParamValue" dest="wave")", 0.0f, true},
        {"0", "", 0.0f, true},
        {"0", R"(slot="NoSuchSlot" dest="wave")", 0.0f, false},
    };
    for (const Case& c : cases)
    {
        // Reset for each case, because the cases that send nothing are recognised by the parameter
        // still being 0.
        model.parameters.at(10).value = 0.0f;
        const std::string error =
            Build("", std::string(R"(<discrete_param_converter title="wave" type="int" param="Wave"/>
                                     <discrete_constant_converter title="k" type="int" constant=")") +
                          c.constant + "\" " + c.connection + R"(><child int="2"/><child int="1"/>
                                     </discrete_constant_converter>)");
        EXPECT_EQ(error.empty(), c.builds) << error;
        EXPECT_FLOAT_EQ(model.parameters.at(10).value, c.value) << c.constant << " " << c.connection;
    }
}

// Without child elements the converter takes its children from the parameter's items, so "Square"
// is the text of child 2.
TEST_F(DiscreteConverterTest, ParameterConverterFollowsAndSetsItsParameter)
{
    model.parameters.at(10).value = 1.0f;
    ASSERT_EQ(Build("", R"(<discrete_param_converter title="w" type="string" param="Wave"/>)"), "");
    auto& converter = Get<DiscreteParamConverter>("w");
    ASSERT_EQ(converter.GetChildren().size(), 4u);
    EXPECT_EQ(converter.GetChildren()[2].text, "Square");
    // 1.0 is the last item, not one past it.
    EXPECT_EQ(converter.GetCurrentIndex(), 3);

    Listen<const std::string&>("w", "StringChanged");
    // Once the view is loaded the current item is sent, which gives the first "Noise" in the log.
    converter.onAllGUILoaded();
    testing::CallSlot(converter, "SetParamValue", 1);
    EXPECT_FLOAT_EQ(model.parameters.at(10).value, 1.0f / 3.0f);
    // Index 4 would be written as 4/3 and -1 as -1/3, so both are refused and the parameter keeps
    // 1/3.
    testing::CallSlot(converter, "SetParamValue", 4);
    testing::CallSlot(converter, "SetParamValue", -1);
    EXPECT_FLOAT_EQ(model.parameters.at(10).value, 1.0f / 3.0f);
    // Each index also has a slot of its own that takes no argument, for signals that carry none.
    testing::CallSlot(converter, "SetParamValue_3");
    EXPECT_FLOAT_EQ(model.parameters.at(10).value, 1.0f);
    // Three entries show that the two refused indexes emitted nothing either.
    EXPECT_EQ(emitted, (std::vector<std::string>{"Noise", "Saw", "Noise"}));

    // A single item is written as 0.
    model.parameters.at(11).value = 0.7f;
    ASSERT_EQ(Build("", R"(<discrete_param_converter title="one" type="int" param="Single"/>)"), "");
    // With one item, index/(count - 1) would divide by zero, so this case is handled apart. The
    // parameter starts at 0.7 to make the write visible.
    testing::CallSlot(Get<DiscreteParamConverter>("one"), "SetParamValue", 0);
    EXPECT_FLOAT_EQ(model.parameters.at(11).value, 0.0f);
}

TEST_F(DiscreteConverterTest, ParameterChangesAreSilentWhenAskedButCanStillBeSent)
{
    ASSERT_EQ(
        Build(
            "",
            R"(<discrete_param_converter title="w" type="int" param="Wave" signal_on_param_changed="false"/>)"),
        "");
    auto& converter = Get<DiscreteParamConverter>("w");
    EXPECT_FALSE(converter.SignalsOnParamChanged());
    Listen<int>("w", "IntChanged");
    // 0.5 x 4 items = 2, the index expected once it is sent on request. Neither this change nor
    // the end of loading may emit it.
    model.Set(10, 0.5f);
    converter.onAllGUILoaded();
    EXPECT_TRUE(emitted.empty());
    // This slot sends the current item whatever signal_on_param_changed says.
    testing::CallSlot(converter, "ConvertAndSignalParam");
    EXPECT_EQ(emitted, (std::vector<std::string>{"2"}));
}

TEST_F(DiscreteConverterTest, FaultsOfTheElementFailTheView)
{
    // The error member is a fragment to be found in the message. Some are only the name of the
    // attribute at fault, which leaves the surrounding wording free to change.
    struct Case
    {
        const char* actions;
        const char* error;
    };
    // The constant limits pair with the test above: with two children, 2 is accepted as one past
    // the end, while here 2 with a single child is too big.
    const Case cases[] = {
        {R"(<discrete_signal_converter title="c" type="strings"/>)",
         "[discrete_signal_converter] Unknown type strings"},
        {R"(<discrete_param_converter title="c" type="bool" param="Wave"/>)",
         "[discrete_param_converter] Unknown type bool"},
        {R"(<discrete_signal_converter title="c"/>)", "type"},
        {R"(<discrete_signal_converter title="c" type="int"><child ignore="1" int="2"/></discrete_signal_converter>)",
         "[discrete_signal_converter] ignored child can't have a value. c"},
        {R"(<discrete_signal_converter title="c" type="int_int"><child int1="2"/></discrete_signal_converter>)",
         "int2"},
        {R"xml(<discrete_signal_converter title="c" type="color"><child color="notacolour("/></discrete_signal_converter>)xml",
         "color"},
        {R"(<discrete_constant_converter title="c" type="int" constant="-1"><child int="1"/></discrete_constant_converter>)",
         "c: attribute constant must be positive."},
        {R"(<discrete_constant_converter title="c" type="int" constant="2"><child int="1"/></discrete_constant_converter>)",
         "too big"},
        {R"(<discrete_param_converter title="c" type="double" param="Wave"><child double="1"/></discrete_param_converter>)",
         "discrete values"},
        {R"(<discrete_param_converter title="c" type="double" param="Cutoff"><child double="1"/></discrete_param_converter>)",
         "should be discrete"},
        {R"(<discrete_param_converter title="c" type="int"/>)", "param"},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build("", c.actions);
        // A view that builds returns an empty string, which contains none of the fragments, so a
        // fault that goes unnoticed fails the test as well.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.actions << "\n -> " << error;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
