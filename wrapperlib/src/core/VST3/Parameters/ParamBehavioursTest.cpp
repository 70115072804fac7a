/*
 * Runs CreateAndAddAllParamActions on actions files that a ControllerRig writes. The first test
 * swaps BuildActionsNode for a recorder, so it sees only how the file is opened, its root checked
 * and its elements handed over. The second goes through the controller's own behaviours and counts
 * what lands in slot 0's behaviour list, together with the exception and the log line each text
 * gives. Each case makes a new controller and ends with release(), so no count carries over to the
 * next.
 */
#include "wrapperlib/src/core/VST3/Parameters/ParamBehaviours.h"

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/actions/ActionsContext.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::ControllerRig;

class BehavioursController : public fixture::TestController
{
public:
    using BaseController::mSlots;
};

// Records what each actions file hands the builder.
class RecordingBehaviours : public ParamBehaviours
{
public:
    using ParamBehaviours::ParamBehaviours;

    // Replaces the building step itself, so no behaviour is made and an element such as
    // param_forcer needs no attributes here.
    void BuildActionsNode(const SlotData&, const XmlNode* element, ActionsContext& context,
                          const std::string&) override
    {
        // Stored as strings of their own, because the tags are compared after the call that read
        // the file has returned.
        mTags.emplace_back(NameOf(element));
        mSyntax = context.mSyntaxVersion;
        mNewSyntax = context.mNewSyntax;
    }

    std::vector<std::string> mTags;
    // Differs from 0, which a root without syntax_version gives, so a builder that was never
    // called cannot pass for version 0.
    int32_t mSyntax = -1;
    bool mNewSyntax = false;
};

TEST(ParamBehavioursTest, ActionsFileRootSyntaxAndElements)
{
    ControllerRig rig;
    struct Case
    {
        std::string text;
        bool throws;
        int32_t syntax;
    };
    // The first row expects two tags from three elements: "constants" is dropped before the
    // builder is called. In the throwing rows, a wrong root name and a text cut off in mid-tag,
    // the -1 is not compared.
    const Case cases[] = {
        {R"(<rootnode><param_forcer/><constants/><param_reseter/></rootnode>)", false, 0},
        {R"(<rootnode syntax_version="2"><param_forcer/><param_reseter/></rootnode>)", false, 2},
        {R"(<root><param_forcer/></root>)", true, -1},
        {R"(<rootnode><param)", true, -1},
    };
    for (const Case& test : cases)
    {
        // Made with new and given back through release(), as a reference-counted object. The
        // release has to follow the last use of behaviours, which keeps a reference to the
        // controller.
        auto* controller = new BehavioursController();
        RecordingBehaviours behaviours(*controller);
        controller->GetResourcePaths().mActionsXML = rig.Write("Morv V_actions.xml", test.text);
        const SlotData slotData = controller->SlotDataOf(0, false);
        bool threw = false;
        try
        {
            behaviours.CreateAndAddAllParamActions(slotData, "");
        }
        catch (const CException&)
        {
            threw = true;
        }
        EXPECT_EQ(threw, test.throws) << test.text;
        if (!test.throws)
        {
            EXPECT_EQ(behaviours.mTags, (std::vector<std::string>{"param_forcer", "param_reseter"}));
            EXPECT_EQ(behaviours.mSyntax, test.syntax);
            // The new syntax starts at version 2, so the row without a version expects false and
            // the row with "2" expects true.
            EXPECT_EQ(behaviours.mNewSyntax, test.syntax >= 2);
        }
        controller->release();
    }

    // A slot other than 0 without its file has no behaviours: nothing built.
    auto* controller = new BehavioursController();
    RecordingBehaviours behaviours(*controller);
    // Nothing was written under this base name. An exception would fail the test here, so the
    // missing file has to be passed over quietly.
    behaviours.CreateAndAddAllParamActions(controller->SlotDataOf(1, false), rig.Resources() + "/Pad");
    EXPECT_TRUE(behaviours.mTags.empty());
    controller->release();
}

class ProductAction : public IParamAction
{
public:
    void OnParamChanged(uint32_t, const ParamValue&, ParamSource) override {}
};

// Builds behaviours the real way; the product knows "product_action".
class BuildingController : public fixture::TestController
{
public:
    std::unique_ptr<IParamAction> CreateProductAction(const SlotData&, const XmlNode* element,
                                                      ActionsContext&,
                                                      std::function<uint32_t(std::string)> nameToId) override
    {
        // A null result says that the product does not know the tag, which the builder turns into
        // "Unknown action: " and the tag.
        if (NameOf(element) != "product_action")
            return nullptr;
        // Noted only for the known tag, so the flag stays false in the cases that build nothing.
        mNameToIdGiven = static_cast<bool>(nameToId);
        return std::make_unique<ProductAction>();
    }
    bool mNameToIdGiven = false;
};

TEST(ParamBehavioursTest, BuildingWalksIncludesAndRefusesWhatItCannotBuild)
{
    ControllerRig rig;
    rig.Write("more.xml", R"(<rootnode><product_action/></rootnode>)");
    rig.Write("loop_a.xml", R"(<rootnode><xmlfile_actions filename="loop_b.xml"/></rootnode>)");
    rig.Write("loop_b.xml", R"(<rootnode><xmlfile_actions filename="loop_a.xml"/></rootnode>)");
    rig.Write("noroot.xml", R"(<other/>)");
    struct Case
    {
        std::string text;
        // Behaviours in slot 0's list after the call, also when it threw: those built before the
        // failing element stay, those after it are never reached.
        size_t built;
        // Part of the exception's text; empty when the call must not throw.
        std::string error;
    };
    // A missing include is only logged and its next sibling is still built, while an included file
    // without "rootnode" throws. In the loop case loop_a reads loop_b, which names loop_a again,
    // and the error gives the name that closes the circle. The walk case counts 4: the loop from 1
    // to 3 includes both ends and gives 3, the condition on 0 gives none, and k, set to 1, lets
    // the last one through. The two nested loops ask for 300 x 300 = 90000 steps, above the limit
    // of 50000.
    const Case cases[] = {
        {R"(<constants/>)", 0, ""},
        {R"(<product_action/><samplesmanager/><product_action/>)", 1,
         "[SamplesManager] Preset Manager not initialized"},
        {R"(<xmlfile_actions filename="more.xml"/><product_action/>)", 2, ""},
        {R"(<xmlfile_actions filename="missing.xml"/><product_action/>)", 1, ""},
        // Letter case counts: not the behaviour's tag, and not the product's.
        {R"(<product_action/><Param_forcer/><product_action/>)", 1, "Unknown action: Param_forcer"},
        {R"(<xmlfile_actions/>)", 0, "Attribute (filename) required not defined"},
        {R"(<xmlfile_actions filename="noroot.xml"/>)", 0, "Node (rootnode) required not defined"},
        {R"(<xmlfile_actions filename="Morv V_actions.xml"/>)", 0, "includes itself: Morv V_actions.xml"},
        {R"(<xmlfile_actions filename="loop_a.xml"/>)", 0, "includes itself: loop_a.xml"},
        {R"(<poly_limiter slot_id="2"/><poly_limiter slot_id="3"/>)", 0, "slot_id out of range: 3"},
        // The UI builder's walk: its conditions, loops and local constants
        // expand; arrays and replacements are refused.
        {R"(<for src="i" from="1" to="3"><product_action/></for><if constant="0"><product_action/></if>)"
         R"(<with src="k" double="1"><if constant="k"><product_action/></if></with>)",
         4, ""},
        {R"(<product_action/><array name="a"><product_action/></array>)", 1,
         "<array> and <replace> nodes are not supported in this context. Use <for> instead."},
        // Loops multiply: 90 000 steps of nothing once ran for minutes.
        {R"(<customablepresetparam><for src="i" from="1" to="300"><for src="j" from="1" to="300"/></for>)"
         R"(</customablepresetparam>)",
         0, "The actions file expands to more than 50000 elements through its loops"},
    };
    for (const Case& test : cases)
    {
        auto* controller = new BuildingController();
        // Each case overwrites the same file, whose name has to stay "Morv V_actions.xml" because
        // the self-including case refers to it.
        controller->GetResourcePaths().mActionsXML =
            rig.Write("Morv V_actions.xml", "<rootnode>" + test.text + "</rootnode>");
        ::Brenvik::testing::LogCapture capture({"description"});
        std::string error;
        try
        {
            controller->GetBehaviours().CreateAndAddAllParamActions(controller->SlotDataOf(0, false), "");
        }
        catch (const std::exception& thrown)
        {
            error = thrown.what();
        }
        // An empty expectation needs its own branch: find("") succeeds in any string, so the
        // search below would accept every error.
        if (test.error.empty())
        {
            EXPECT_EQ(error, "") << test.text;
        }
        else
        {
            EXPECT_NE(error.find(test.error), std::string::npos) << test.text << " threw " << error;
        }
        EXPECT_EQ(controller->mSlots[0].mOwnedObjects[ControllerSlot::kBehaviourList].size(), test.built)
            << test.text;
        EXPECT_EQ(controller->mNameToIdGiven, test.built != 0);
        // The capture is made anew for each case, so the line must appear once where missing.xml
        // is named and not at all elsewhere.
        const size_t missingLines = test.text.find("missing.xml") != std::string::npos ? 1 : 0;
        EXPECT_EQ(capture.Matching("[XML] Could not get file: missing.xml").size(), missingLines);
        controller->release();
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
