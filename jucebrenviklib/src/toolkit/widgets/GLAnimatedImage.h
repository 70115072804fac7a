#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// The image of element "glanimatedimage", drawn through OpenGL: image
// animations hand it one frame at a time, and each distinct frame is
// uploaded once as a texture and drawn over the whole component, so a strip
// played in a loop costs one upload per frame. The frame is painted in
// software as well, as the window shows the painted components over the
// OpenGL drawing.
//
// Frames are handed over on the message thread and drawn on the render
// thread; the frame and the texture cache are guarded there. Textures are
// made and deleted on the render thread only.
class GLAnimatedImage : public DeclarativeUI::SmartComponent
{
public:
    // The texture memory the cache may hold; the least recently drawn
    // frames go first beyond it.
    static constexpr size_t kMaxTextureBytes = 64u * 1024u * 1024u;

    explicit GLAnimatedImage(const std::string& name);
    ~GLAnimatedImage() override;

    // The frame to show from the next render on; a null image shows
    // nothing and keeps the textures. imageSetChanged: the frames now come
    // from another set, so the next render drops every texture. Does not
    // repaint: the animation asks for that. Message thread.
    void SetDisplayedImage(const juce::Image& image, bool imageSetChanged) override;
    juce::Image GetDisplayedImage() const;

    // The frame, stretched over the component.
    void DrawBackground(juce::Graphics& g) override;
    // Draws the frame's texture, uploading it on first sight. Render thread.
    void RenderOpenGLContent() override;
    // Deletes every texture. Render thread, the closing context current.
    void OpenGLContextClosing() override;
    // A new size drops the textures at the next render; nothing to lay out.
    void UpdateChildrenBounds() override;

    // What the cache holds, and how many uploads it made so far.
    size_t GetTextureCount() const;
    size_t GetTextureBytes() const;
    uint64_t GetTextureUploads() const;
    // The OpenGL names of the cached textures.
    std::vector<juce::uint32> GetTextureIds() const;

private:
    struct CachedFrame
    {
        // Keeps the pixel data alive, so that its address (the key) is not
        // reused by another image while the texture is cached.
        juce::Image image;
        std::unique_ptr<juce::OpenGLTexture> texture;
        size_t bytes = 0;
        uint64_t lastUse = 0;
    };
    struct TextureCache
    {
        std::unordered_map<const juce::ImagePixelData*, CachedFrame> frames;
        size_t bytes = 0;
        uint64_t uses = 0;
        uint64_t uploads = 0;

        void Clear();
        // The frame's texture, uploaded when it has none; older frames go
        // while the cache would exceed its budget.
        juce::OpenGLTexture& TextureOf(const juce::Image& image);
    };

    mutable std::mutex mFrameLock;
    juce::Image mDisplayedImage;
    bool mTexturesStale = false;

    mutable std::mutex mCacheLock;
    // Shared with the render-thread job that frees the textures of a
    // component destroyed on the message thread.
    std::shared_ptr<TextureCache> mCache = std::make_shared<TextureCache>();
};

} // namespace Brenvik::JuceBrenvikLib
