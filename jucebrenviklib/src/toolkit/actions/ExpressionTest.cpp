#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/actions/Expression.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Sent = std::vector<std::string>;

// Everything the expression sends on "Result", as text.
Sent& RecordResults(Expression& expression, Sent& sent)
{
    SignalInfo info;
    EXPECT_TRUE(expression.GetSignal("Result", info));
    if (info.type == e_void_int)
        boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
            ->connect([&sent](int v) { sent.push_back(std::to_string(v)); });
    else if (info.type == e_void_double)
        boost::any_cast<boost::signals2::signal<void(double)>*>(info.object)
            ->connect([&sent](double v) { sent.push_back(std::to_string(v)); });
    else
        boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(info.object)
            ->connect([&sent](const std::string& v) { sent.push_back(v); });
    return sent;
}

class ExpressionTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    std::string Text(const std::string& widget) { return Widget(widget).GetText(); }
};

constexpr const char* kLabels = R"~(<label title="a" x="0" y="0" w="10" h="10"/>
    <label title="b" x="0" y="20" w="10" h="10"/><label title="c" x="0" y="40" w="10" h="10"/>)~";

TEST_F(ExpressionTest, ParametersDriveWidgetsThroughTheirResults)
{
    ASSERT_EQ(Build(kLabels, R"~(
        <expression title="norm" type="int" evaluate="x*100" x="2*normVal(Cutoff)" dest="a" slot="SetWidth"/>
        <expression title="mapped" type="int" evaluate="m + 10*k" m="mappedVal(Cutoff)" k="mappedVal(Mode)"
                    dest="b" slot="SetWidth"/>
        <expression title="text" type="string" evaluate="${s} (${m}, ${k})" s="dataVal(Sample)"
                    m="mappedVal(Mode)" k="normVal(Cutoff)" dest="c" slot="SetText"/>)~"),
              "");
    // The text before a marker is ignored: x is Cutoff itself. Cutoff maps to
    // 100..300, Mode is on Mono (index 1).
    EXPECT_EQ(Widget("a").getWidth(), 50);
    EXPECT_EQ(Widget("b").getWidth(), 210);
    EXPECT_EQ(Text("c"), "kick.wav (Mono, 0.500000)");

    model.Set(1, 0.25f);
    model.Set(2, 1.0f);
    model.SetData(3, "snare.wav");
    EXPECT_EQ(Widget("a").getWidth(), 25);
    EXPECT_EQ(Widget("b").getWidth(), 170);
    EXPECT_EQ(Text("c"), "snare.wav (Unison, 0.250000)");
}

TEST_F(ExpressionTest, ResultsAreConvertedToTheirType)
{
    struct Case
    {
        const char* type;
        double value;
        const char* sent;
    };
    const Case cases[] = {
        {"bool", -0.5, "0"},           {"bool", 0.5, "1"},
        {"int", -1.7, "-1"},           {"int", 1.7, "1"},
        {"int", 1e12, "2147483647"},   {"double", -1.7, "-1.700000"},
        {"string", 2.5, "v=2.500000"},
    };
    for (const Case& c : cases)
    {
        const std::string evaluate = std::string(c.type) == "string" ? "v=${x}" : "x";
        ASSERT_EQ(Build("", std::string(R"~(<expression title="e" type=")~") + c.type + R"~(" evaluate=")~" +
                                evaluate + R"~("><x type="double"/></expression>)~"),
                  "");
        Sent sent;
        Expression& expression = Get<Expression>("e");
        RecordResults(expression, sent);
        testing::CallSlot(expression, "SetDouble_x", c.value);
        EXPECT_EQ(sent, Sent{c.sent}) << c.type << " " << c.value;
    }
}

TEST_F(ExpressionTest, SignalArgumentsEvaluateOnlyOnChange)
{
    // "later" is built after "sum": its source is connected once all exists.
    ASSERT_EQ(Build(kLabels, R"~(
        <expression title="sum" type="int" evaluate="w + l + k" k="3">
          <w src="a" signal="WidthChanged"/><l type="double" src="later" signal="Result" default="1"/>
        </expression>
        <expression title="later" type="double" evaluate="v/4"><v type="int" default="4"/></expression>
        <expression title="manual" type="int" evaluate="w" evaluate-on-change="false">
          <w src="a" signal="WidthChanged"/>
        </expression>)~"),
              "");
    Sent sum;
    Sent manual;
    RecordResults(Get<Expression>("sum"), sum);
    RecordResults(Get<Expression>("manual"), manual);

    Widget("a").SetWidth(40);
    testing::CallSlot(Get<Expression>("later"), "SetInt_v", 8);
    // The same value again changes nothing and sends nothing.
    testing::CallSlot(Get<Expression>("sum"), "SetDouble_l", 2.0);
    EXPECT_EQ(sum, (Sent{"44", "45"}));
    EXPECT_TRUE(manual.empty());
    testing::CallSlot(Get<Expression>("manual"), "Evaluate");
    EXPECT_EQ(manual, Sent{"40"});
}

TEST_F(ExpressionTest, ResultsOfOtherExpressionsAreArguments)
{
    ASSERT_EQ(Build(kLabels, R"~(
        <expression title="shown" type="string" evaluate="${h} Hz" h="exprVal(half)" dest="a" slot="SetText"/>
        <expression title="half" type="double" evaluate="c/2" c="normVal(Cutoff)"/>
        <expression title="held" type="int" evaluate="c*10" c="normVal(Cutoff)" evaluate-on-change="false"/>
        <expression title="twice" type="int" evaluate="2*h" h="exprVal(held)" dest="b" slot="SetWidth"/>)~"),
              "");
    EXPECT_EQ(Text("a"), "0.250000 Hz");
    model.Set(1, 0.5f);
    model.Set(1, 0.8f);
    EXPECT_EQ(Text("a"), "0.400000 Hz");

    // An expression that does not evaluate on change gives nothing until it
    // is evaluated; then its int result passes on.
    EXPECT_EQ(Widget("b").getWidth(), 10);
    testing::CallSlot(Get<Expression>("held"), "Evaluate");
    EXPECT_EQ(Widget("b").getWidth(), 16);
}

TEST_F(ExpressionTest, EvaluationErrorsAreLoggedAndSendNothing)
{
    ASSERT_EQ(
        Build(kLabels, R"~(<expression title="t" type="string" evaluate="${missing}!" dest="a" slot="SetText">
                                  <x/></expression>
                                <expression title="n" type="int" evaluate="1/x" dest="b" slot="SetWidth"><x/></expression>)~"),
        "");
    Brenvik::testing::LogCapture log({"gui"});
    Widget("a").SetText("before");
    testing::CallSlot(Get<Expression>("t"), "SetString_x", std::string("y"));
    testing::CallSlot(Get<Expression>("t"), "Evaluate");
    testing::CallSlot(Get<Expression>("n"), "Evaluate");
    EXPECT_EQ(Text("a"), "before");
    EXPECT_EQ(Widget("b").getWidth(), 10);
    size_t failures = 0;
    for (const std::string& line : log.Lines())
        failures += line.find("Failed to evaluate expression") != std::string::npos;
    EXPECT_EQ(failures, 3u);
}

TEST_F(ExpressionTest, AResultFedBackIntoItsOwnArgumentIsNotLooped)
{
    ASSERT_EQ(Build("", R"~(<expression title="e" type="int" evaluate="x+1"><x/></expression>
                           <connect src="e" signal="Result" dest="e" slot="SetInt_x"/>)~"),
              "");
    Brenvik::testing::LogCapture log({"gui"});
    Sent sent;
    RecordResults(Get<Expression>("e"), sent);
    testing::CallSlot(Get<Expression>("e"), "SetInt_x", 5);
    EXPECT_EQ(sent, Sent{"6"});
    testing::CallSlot(Get<Expression>("e"), "Evaluate");
    EXPECT_EQ(sent, (Sent{"6", "7"}));
}

TEST_F(ExpressionTest, FaultsOfTheDescriptionFailTheBuild)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"~(<expression title="e" type="float" evaluate="1"/>)~", "[Expression] Invalid type float"},
        {R"~(<expression title="e" type="int" evaluate="1" x="normVal(Nope)"/>)~",
         "[Expression] Unknown parameter in attributenormVal(Nope)"},
        // dataVal is no marker in numeric expressions: a constant that is no number.
        {R"~(<expression title="e" type="int" evaluate="1" x="dataVal(Sample)"/>)~", "dataVal(Sample)"},
        {R"~(<expression title="e" type="int" evaluate="1" x="2"><x/></expression>)~",
         "Argument x is already defined. Remove it from the standard value attributes"},
        {R"~(<expression title="e" type="int" evaluate="1"><x/><x/></expression>)~",
         "Argument x is already defined. Remove it from the standard value attributes"},
        {R"~(<expression title="e" type="int" evaluate="1" dest="a"/>)~",
         "can't have attribute dest without attribute slot"},
        {R"~(<expression title="e" type="int" evaluate="1" slot="SetWidth"/>)~",
         "can't have attribute slot without attribute dest"},
        {R"~(<expression title="e" type="int" evaluate="1" dest="a" slot="SetText"/>)~",
         "Cannot connect expression (e) to slot SetText for component (a)"},
        {R"~(<expression title="e" type="string" evaluate="1" x="dataVal(Cutoff)"/>)~",
         "[Expression] Parameter x has been defined as a data but is not actually a data."},
        {R"~(<expression title="e" type="int" evaluate="1" x="normVal(Sample)"/>)~",
         "[Expression] Parameter x has been not defined as a data but is actually a data."},
        {R"~(<expression title="e" type="int" evaluate="1"><x src="ghost" signal="Result"/></expression>)~",
         "[Expression] no component nor action found under the name ghost"},
        {R"~(<expression title="e" type="int" evaluate="1"><x type="string" src="a" signal="TextChanged"/></expression>)~",
         "[Expression] Cannot connect signal TextChanged from source a"},
        {R"~(<expression title="e" type="int" evaluate="1" x="exprVal(ghost)"/>)~",
         "[Expression] Expression ghost not found"},
        {R"~(<file-path-formatter title="f"/><expression title="e" type="int" evaluate="1" x="exprVal(f)"/>)~",
         "[Expression] ISmartComponentListener f is not an expression"},
        {R"~(<expression title="e" type="int" evaluate="x" x="exprVal(e)"/>)~",
         "[Expression] Expression e takes its own result"},
        {R"~(<expression title="p" type="int" evaluate="x" x="exprVal(q)"/>
            <expression title="q" type="int" evaluate="x" x="exprVal(r)"/>
            <expression title="r" type="int" evaluate="x" x="exprVal(p)"/>)~",
         "take each other's results"},
    };
    for (const auto& [actions, expected] : cases)
    {
        const std::string error = Build(kLabels, actions);
        EXPECT_NE(error.find(expected), std::string::npos) << actions << "\n-> " << error;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
