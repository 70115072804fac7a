#include "jucebrenviklib/src/toolkit/DeclarativeUI/WidgetRegistry.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLRenderedSmartComponent.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// The shadower, glower and the other decorations come through the effect
// factory, ahead of every registered kind.
void RegisterGraphicsWidgetKinds(WidgetRegistry& registry)
{
    registry.Register("opengl-smartcomponent", &CreateNamedWidget<OpenGLRenderedSmartComponent>);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
