#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "basictools/CSingleton.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"

namespace Brenvik::JuceBrenvikLib
{

// The MIDI assignment manager that every view built without the plug-in
// shares; the basic builder destroys it with itself.
class SharedBasicMidiAssignmentManager : public BasicMidiAssignmentManager,
                                         public CSingleton<SharedBasicMidiAssignmentManager>
{
public:
    using CSingleton<SharedBasicMidiAssignmentManager>::DestroyInstance;
    using CSingleton<SharedBasicMidiAssignmentManager>::IsCreated;
};

// A builder of views that run without the plug-in: every bound widget gets
// a controller of the basic parameter table, found by the parameter's name.
// It uses the process-wide basic preset and MIDI assignment managers and
// destroys both when it goes; the next builder makes them anew. Message
// thread only.
class BasicUIBuilder : public DeclarativeUI::UIBuilder
{
public:
    // root is not owned.
    explicit BasicUIBuilder(juce::Component* root);
    ~BasicUIBuilder() override;

    std::unique_ptr<IParameterController> CreateParameterController(uint32_t paramId, void* widget,
                                                                    IViewControlled* binding) override;
    // Does nothing to a controller of another kind.
    void RebindParameterController(IParameterController& controller, uint32_t paramId) override;
    // Logs one line per id below the table's size in "gui" at "notice".
    void WriteParameterInfos(int32_t slot) override;
    // The smallest id of a table entry of that name; the empty name gives
    // the default entry's 0. Throws CException for any other name.
    uint32_t ResolveParameterId(const std::string& componentName, const std::string& parameterName,
                                bool& internal) const override;

    // The line of the dump for one entry.
    static std::string DescribeParameter(const std::string& name, uint32_t id, float value);
};

} // namespace Brenvik::JuceBrenvikLib
