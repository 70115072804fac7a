#pragma once

#include <string>

#include "wrapperlib/src/editor/GUI/JucedUIBuilder.h"

namespace Brenvik::Morv
{

// The product editor's UI builder: the wrapper's builder, plus the product's
// own widgets "spread-visualizer" and "copyfunctioncomp" and the action
// "chordpresetselector".
class MorvUIBuilder : public WrapperLib::JucedUIBuilder
{
public:
    using JucedUIBuilder::JucedUIBuilder;

    // The wrapper's widgets first, then the product's; null for another
    // element. An element without "title" throws CException, whatever its
    // name; so do the widgets' own description errors.
    JuceBrenvikLib::DeclarativeUI::SmartComponent* CreateProductComponent(const void* node,
                                                                          const std::string& name) override;
    // "chordpresetselector"; null for another element. Throws CException on
    // its description errors.
    JuceBrenvikLib::DeclarativeUI::ISmartComponentListener*
    CreateProductAction(const void* node, const std::string& title) override;
};

} // namespace Brenvik::Morv
