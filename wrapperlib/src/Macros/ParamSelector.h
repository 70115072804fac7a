#pragma once

#include <cstdint>
#include <string>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"

namespace Brenvik::WrapperLib
{

class ParamMappingMgr;

// Shows the destination of one mapping slot of a parameter and lets the user
// pick another from a pop-up menu.
class ParamSelector : public JuceBrenvikLib::DeclarativeUI::SmartComponent
{
public:
    struct SAttributes
    {
        bool showPopup = true;
        int32_t mappingIndex = -1;
        int32_t indirection = 0;
        bool showPrefix = false;
        juce::Colour arrowColour{0x00ffffffu};
    };

    ParamSelector(const std::string& name, ParamMappingMgr& mgr, SAttributes attributes);
    ~ParamSelector() override;

    boost::signals2::signal<void(int)> mSetParamDefined;
    boost::signals2::signal<void(int)> mSetAssociatedMacroDefined;
    boost::signals2::signal<void(int)> mSetNbDiscretizationSteps;
    boost::signals2::signal<void(int)> mSetBipolar;
    boost::signals2::signal<void(int)> mEnableClick;

    ParamMappingMgr& mMappingMgr;
    std::string mParamName;
    SAttributes mAttributes;
    // Set with the text by the manager; the arrow shows only while set.
    bool mDefined = true;
    bool mClickable = true;
};

} // namespace Brenvik::WrapperLib
