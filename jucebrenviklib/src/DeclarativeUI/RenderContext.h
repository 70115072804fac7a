#pragma once

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class SmartComponent;

// The editor-wide rendering state, owned by the root view and shared by
// every component of its tree. Message thread only.
struct RenderContext
{
    SmartComponent* root = nullptr;
    // The editor's scale against its reference size.
    float uiScale = 1.0f;
    // Physical pixels per logical pixel of the screen the editor is on.
    float displayScale = 1.0f;
    // Some component of the tree draws with OpenGL.
    bool hasOpenGLContent = false;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
