/*
 * Checks the furthest-point answer against stand-alone editors with fixed end positions, and the
 * refusal of declarations that name something else. The fixture puts its own editors into the
 * builder's component map, Make creates an action straight from a piece of XML, and Ask connects
 * to the answer signal before calling the slot. The last test goes through the builder instead, to
 * show that the element name is known there.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/MultiEnvAutoZoom.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/DraggablePoint.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A point editor whose last point ends where the test says.
class EndingEditor : public DeclarativeUI::SmartComponent, public DraggablePoint::Owner
{
public:
    EndingEditor(const std::string& name, float end) : SmartComponent(name), mEnd(end) {}
    void PointDragged(DraggablePoint&, int32_t, juce::Point<int>, const juce::MouseEvent&) override {}
    float GetEndPosition() override { return mEnd; }

private:
    float mEnd;
};

class MultiEnvAutoZoomTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    // The editors already exist here, since member initialisers run before the constructor body.
    MultiEnvAutoZoomTest()
    {
        // The panel is a built component that is not a point editor; the refusal test needs one.
        // Building also provides the component map that the loop below extends.
        EXPECT_EQ(Build(R"(<component title="panel" x="0" y="0" w="40" h="40"/>)", ""), "");
        for (auto& editor : editors)
            builder->GetShared().mComponents[editor->getName().toStdString()] = editor.get();
    }
    // The map holds raw pointers. They are taken out before the editors are destroyed, because the
    // builder lives in a base class and outlasts them.
    ~MultiEnvAutoZoomTest() override
    {
        for (auto& editor : editors)
            builder->GetShared().mComponents.erase(editor->getName().toStdString());
    }

    // The action of that declaration, or the text it was refused with.
    std::pair<std::unique_ptr<MultiEnvAutoZoom>, std::string> Make(std::string declaration)
    {
        XmlDocument document;
        // rapidxml parses in place and writes into the text, so declaration is taken by value and
        // must live as long as the document.
        document.parse<0>(declaration.data());
        std::unique_ptr<MultiEnvAutoZoom> action;
        // When Create throws, the reset never happens and the returned action is null, with the
        // text in the second member.
        const std::string error = DeclarativeUI::testing::ErrorOf(
            [&]
            { action.reset(MultiEnvAutoZoom::Create(document.first_node(), "zoom", builder->GetShared())); });
        return {std::move(action), error};
    }

    // What "LastPtPositionAsked" answers.
    static std::vector<double> Ask(MultiEnvAutoZoom& action)
    {
        // Collecting the answers in a list also proves that one request gives exactly one answer.
        std::vector<double> answers;
        testing::ConnectSignal<void(double)>(action, "SendLastPtPosition",
                                             [&](double position) { answers.push_back(position); });
        testing::CallSlot(action, "LastPtPositionAsked");
        return answers;
    }

    // The values cover a middle end, the largest, zero, and one below zero.
    std::vector<std::unique_ptr<EndingEditor>> editors = []
    {
        std::vector<std::unique_ptr<EndingEditor>> made;
        made.push_back(std::make_unique<EndingEditor>("a", 0.25f));
        made.push_back(std::make_unique<EndingEditor>("b", 0.8f));
        made.push_back(std::make_unique<EndingEditor>("c", 0.0f));
        made.push_back(std::make_unique<EndingEditor>("negative", -3.0f));
        return made;
    }();
};

TEST_F(MultiEnvAutoZoomTest, TheFurthestLastPointOfTheEditorsIsTheAnswer)
{
    auto [three, error] = Make(
        R"(<multienvautozoom title="zoom"><comp name="a"/><comp name="b"/><comp name="c"/></multienvautozoom>)");
    ASSERT_EQ(error, "");
    // The expected value is a float widened to double, which is not the same number as the double
    // 0.8.
    EXPECT_EQ(Ask(*three), std::vector<double>{static_cast<double>(0.8f)});

    auto [none, noneError] = Make(R"(<multienvautozoom title="zoom"/>)");
    ASSERT_EQ(noneError, "");
    EXPECT_EQ(Ask(*none), std::vector<double>{0.0}) << "no editors answer 0";

    // With ends of 0 and -3, the starting value of 0 wins.
    auto [low, lowError] =
        Make(R"(<multienvautozoom title="zoom"><comp name="c"/><comp name="negative"/></multienvautozoom>)");
    ASSERT_EQ(lowError, "");
    EXPECT_EQ(Ask(*low), std::vector<double>{0.0}) << "never below 0";

    // An editor that goes is no longer asked.
    auto [gone, goneError] =
        Make(R"(<multienvautozoom title="zoom"><comp name="a"/><comp name="b"/></multienvautozoom>)");
    ASSERT_EQ(goneError, "");
    // The map entry goes first, so that no pointer to the destroyed editor is left in it. The
    // action itself is not told.
    builder->GetShared().mComponents.erase("b");
    editors[1].reset();
    EXPECT_EQ(Ask(*gone), std::vector<double>{static_cast<double>(0.25f)});
    // Removes the emptied slot; the fixture's destructor would otherwise call getName through a
    // null pointer.
    editors.erase(editors.begin() + 1);
}

TEST_F(MultiEnvAutoZoomTest, EveryChildMustNameABuiltPointEditor)
{
    // The cases follow the order of the checks in Create: element name, which is case sensitive,
    // then the name attribute, the lookup and the type. In the last one the valid first child
    // shows that later children are checked too.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<multienvautozoom title="zoom"><Comp name="a"/></multienvautozoom>)",
         "[MultiEnvAutoZoom] Unknown node Comp, or missing name attribute"},
        {R"(<multienvautozoom title="zoom"><comp/></multienvautozoom>)",
         "[MultiEnvAutoZoom] Unknown node comp, or missing name attribute"},
        {R"(<multienvautozoom title="zoom"><comp name="later"/></multienvautozoom>)",
         "The component later has not been found."},
        {R"(<multienvautozoom title="zoom"><comp name="a"/><comp name="panel"/></multienvautozoom>)",
         "[MultiEnvAutoZoom] Node comp is not a DraggablePoint::Owner"},
    };
    for (const auto& [declaration, message] : cases)
    {
        const std::string error = Make(declaration).second;
        // Compares the beginning only, so that text appended to the message by the exception does
        // not matter.
        EXPECT_EQ(error.rfind(message, 0), 0u) << declaration << " -> " << error;
    }
}

TEST_F(MultiEnvAutoZoomTest, TheBuilderMakesItFromItsElement)
{
    // The element has no children, which the builder must accept.
    ASSERT_EQ(Build(R"(<component title="panel" x="0" y="0" w="40" h="40"/>)",
                    R"(<multienvautozoom title="zoom"/>)"),
              "");
    EXPECT_EQ(Ask(Get<MultiEnvAutoZoom>("zoom")), std::vector<double>{0.0});
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
