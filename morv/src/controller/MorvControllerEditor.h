#pragma once

#include <cstdint>
#include <string>

#include "wrapperlib/src/editor/GUI/ControllerEditor.h"

namespace Brenvik::Morv
{

// The product's editor: every slot's editor is built by the product's
// builder, which knows the product's widgets; each slot keeps its own.
class MorvControllerEditor : public WrapperLib::ControllerEditor
{
public:
    using ControllerEditor::ControllerEditor;

    // Throws MissingPresetManager (a std::bad_cast) without the wrapper's
    // preset manager.
    WrapperLib::UIBuilderPtr MakeUIBuilder(int32_t slot, const std::string& text,
                                           juce::Component* root) override;
};

} // namespace Brenvik::Morv
