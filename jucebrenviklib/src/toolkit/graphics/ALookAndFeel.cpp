#include "ALookAndFeel.h"

#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"

namespace Brenvik::JuceBrenvikLib
{

ALookAndFeel::ALookAndFeel() : BaseLookAndFeel(juce::String())
{
}

// The fonts and colours go with the look and feel that draws with them (it
// overrides the built-in colours), so a plug-in instance created later
// starts from fresh registries.
ALookAndFeel::~ALookAndFeel()
{
    AColour::DestroyInstance();
    AFont::DestroyInstance();
}

bool ALookAndFeel::InitFromXML(const XmlNode* node, const ISharedConstants& shared)
{
    AColour& named = *CSingleton<AColour>::GetInstance();
    ReadLookAndFeelNode(node, shared,
                        [&named](const std::string& name, juce::Colour colour)
                        { named.SetColour(name, colour); });
    for (const auto& [name, ids] : GetCustomizableColours())
    {
        const juce::Colour colour = named.GetColour(name);
        for (const int id : ids)
            setColour(id, colour);
    }
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
