/*
 * Writes a small main.xml holding a two-button message popup and has the given builder build it.
 * The root gets its bounds first, the child elements are joined into one string and wrapped in the
 * popup element, and a reported build error leaves the function as an exception.
 */
#pragma once

#include <stdexcept>
#include <string>

#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib::testing
{

// Builds the editor's shared "MessagePopup" from view XML into root, as the
// editor builds it, for the lists that ask their questions there.
inline void BuildSampleBrowserPopup(DeclarativeUI::UIBuilder& builder,
                                    DeclarativeUI::testing::ViewFolder& folder,
                                    DeclarativeUI::SmartComponent& root)
{
    root.setBounds(0, 0, 300, 200);
    std::string children = R"(<smartcomponent title="MessagePopup Title" x="0" y="0" w="300" h="20"/>
        <smartcomponent title="MessagePopup Title Icon" x="0" y="0" w="20" h="20"/>
        <smartcomponent title="MessagePopup Message" x="0" y="20" w="300" h="40"/>)";
    // Button 1 sits at x = 10 and button 2 at 10 + 100 = 110. Each is 80 wide, so 20 stay free
    // between them.
    for (int b = 1; b <= 2; ++b)
        children += "<smartcomponent title=\"MessagePopup Buttons " + std::to_string(b) + "\" x=\"" +
                    std::to_string(10 + 100 * (b - 1)) + R"(" y="100" w="80" h="20"/>)";
    builder.BuildUI(
        folder.Write("main.xml", R"(<rootnode syntax_version="2"><components>)"
                                 R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                                     children + "</message-popup></components></rootnode>"));
    // Throwing stops a test at the broken view, not at a later lookup of a popup that was not
    // built.
    if (!builder.GetLastError().empty())
        throw std::runtime_error(builder.GetLastError());
}

} // namespace Brenvik::JuceBrenvikLib::testing
