#pragma once

#include "basictools/CSingleton.h"
#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"

namespace Brenvik::JuceBrenvikLib
{

// The process-wide look and feel, reached through
// CSingleton<ALookAndFeel>::GetInstance. It is the toolkit's default while
// plug-in instances live and is destroyed with the last of them; a later
// GetInstance builds a fresh one.
class ALookAndFeel : public BaseLookAndFeel, public CSingleton<ALookAndFeel>
{
public:
    ALookAndFeel();
    ~ALookAndFeel() override;

    using CSingleton<ALookAndFeel>::DestroyInstance;
    using CSingleton<ALookAndFeel>::IsCreated;

    // Its "colour" elements redefine any named colour of the colour registry;
    // afterwards the customisable ones are applied to the controls, with or
    // without a node.
    bool InitFromXML(const XmlNode* node, const ISharedConstants& shared) override;
};

} // namespace Brenvik::JuceBrenvikLib
