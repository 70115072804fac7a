#pragma once

#include <functional>
#include <mutex>

#include <juce_graphics/juce_graphics.h>

namespace Brenvik::JuceBrenvikLib
{

// The editor's components as an OpenGL frame shows them: painted by
// software on the message thread into an image of the view's physical
// pixels, only where they became dirty, and drawn by the render thread as
// one texture, of which it uploads only what was painted since its last
// frame. A software OpenGL driver fills the toolkit's many small OpenGL
// shapes and glyphs several times slower than the software renderer paints
// them, and the message thread is never locked by a frame.
class SoftwareFrame
{
public:
    // ---- Message thread ----
    // area is in the view's coordinates.
    void Invalidate(juce::Rectangle<int> area);
    void InvalidateAll();
    bool IsDirty() const { return mAllDirty || !mDirty.isEmpty(); }
    // Paints the dirty areas of a view of size shown at scale physical
    // pixels per unit: paint draws the whole view in the view's coordinates
    // and is clipped to them. A new size or scale paints everything. False
    // when nothing was painted. With within (the view's coordinates) the
    // frame holds only those areas, and shows only there: new areas are
    // painted whole.
    bool Paint(juce::Point<int> size, float scale, const std::function<void(juce::Graphics&)>& paint,
               const juce::RectangleList<int>* within = nullptr);
    // Forgets the image: the next paint paints everything.
    void Clear();
    // A copy of the painted pixels.
    juce::Image CopyImage();

    // ---- Render thread, the context current ----
    // Uploads what was painted since the last call and draws the frame,
    // pixel for pixel from the viewport's top left corner, over what the
    // frame holds (premultiplied), only within the areas the last paint was
    // confined to; false while nothing was painted.
    bool Render(juce::Point<int> viewport);
    // Deletes the texture (the context is closing).
    void ReleaseTexture();

private:
    // Message thread only.
    juce::RectangleList<int> mDirty;
    bool mAllDirty = true;
    juce::Point<int> mSize;
    float mScale = 0.0f;
    juce::RectangleList<int> mWithin;
    bool mConfined = false;

    // Shared with the render thread.
    std::mutex mLock;
    juce::Image mImage;
    // Physical pixels painted and not uploaded yet.
    juce::RectangleList<int> mToUpload;
    bool mImageReplaced = false;
    // Physical pixels the frame shows in; everywhere when not confined.
    juce::RectangleList<int> mShownPixels;
    bool mShownConfined = false;

    // Render thread only.
    juce::uint32 mTexture = 0;
    juce::Point<int> mTextureSize;
};

} // namespace Brenvik::JuceBrenvikLib
