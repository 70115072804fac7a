/*
 * Pins how the child walk expands control elements over a context that holds constants but no
 * templates. The callback substitutes each id while the walk is still inside the element, so the
 * ids it collects show which constants were defined at that moment.
 */
#include <gtest/gtest.h>

#include <string>

#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/Utils/XMLChildWalk.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"

namespace Brenvik::XMLUtils
{
namespace
{

using JuceBrenvikLib::ConstantsContext;
using JuceBrenvikLib::XmlFixtures::ErrorOf;
using JuceBrenvikLib::XmlFixtures::Fragment;

// A file read outside a build, as an actions file is: the control elements
// expand over its constants, and it knows no template.
TEST(XMLChildWalkTest, AContextOfConstantsExpandsControlElementsAndKnowsNoTemplate)
{
    ConstantsContext shared;
    shared.SetSyntaxVersion(2);
    shared.mNumericConstants["ON"] = 1.0;
    const Fragment xml(R"(<parent><for src="i" from="1" to="2"><c id="k${i}"/></for>
        <if constant="ON"><c id="on"/></if><with src="W" string="w"><c id="${W}"/></with></parent>
        <templated><c id="before"/><template:knob/></templated>)");
    std::string handed;
    const NodeCallback collect = [&](const XmlNode* node)
    { handed += shared.ReplaceConstants(ValueOf(node->first_attribute("id"))) + " "; };

    // The loop gives k1 and k2, ON at 1.0 lets the "if" through, and W reads as w inside the
    // "with".
    ForEachChildNode(xml.Node("parent"), shared, "c", collect, PublishNumericConstants);
    EXPECT_EQ(handed, "k1 k2 on w ");
    // The loop variable and the "with" constant last only as long as their elements.
    EXPECT_EQ(shared.mStringConstants.count("i") + shared.mStringConstants.count("W"), 0u);

    handed.clear();
    EXPECT_EQ(ErrorOf([&] { ForEachChildNode(xml.Node("templated"), shared, "c", collect, 0); })
                  .rfind("template: invalid id: 'knob' not found in the component template map", 0),
              0u);
    // Children ahead of the failing one have already been handed over when the walk throws.
    EXPECT_EQ(handed, "before ");
}

} // namespace
} // namespace Brenvik::XMLUtils
