/*
 * Keeps a software-painted image and an OpenGL texture in step across two threads. Invalidate and
 * InvalidateAll gather dirty areas in view units; Paint turns them into physical pixels, repaints
 * those in the image and queues them in mToUpload. Render sends the queue to the texture and then
 * draws it. The image, the queue and the shown areas pass between the threads under mLock, while
 * the texture belongs to the render thread alone. Any change that makes the old texture useless
 * sets mImageReplaced, which turns the next upload into a full one.
 */
#include "jucebrenviklib/src/toolkit/graphics/SoftwareFrame.h"

#include <algorithm>
#include <cmath>

#include <juce_opengl/juce_opengl.h>

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Compares in list order, so the same rectangles in another order count as different; that costs a
// full repaint but never leaves stale pixels. The count is checked first because std::equal reads
// b for as long as a lasts.
bool SameAreas(const juce::RectangleList<int>& a, const juce::RectangleList<int>& b)
{
    return a.getNumRectangles() == b.getNumRectangles() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace

void SoftwareFrame::Invalidate(juce::Rectangle<int> area)
{
    if (!area.isEmpty())
        mDirty.add(area);
}

void SoftwareFrame::InvalidateAll()
{
    // The flag outranks the list: Paint ignores mDirty while it is set, so areas added afterwards
    // do no harm.
    mAllDirty = true;
    mDirty.clear();
}

bool SoftwareFrame::Paint(juce::Point<int> size, float scale,
                          const std::function<void(juce::Graphics&)>& paint,
                          const juce::RectangleList<int>* within)
{
    // Written as a negated comparison so that a NaN scale is refused too; isfinite then refuses
    // infinity.
    if (size.x <= 0 || size.y <= 0 || !(scale > 0.0f) || !std::isfinite(scale))
        return false;
    // Rounded as the OpenGL context rounds its viewport.
    const juce::Rectangle<int> pixels = juce::Rectangle<int>(size.x, size.y) * scale;
    if (pixels.isEmpty())
        return false;
    // Confined to nothing, it holds no image.
    if (within != nullptr && within->isEmpty())
    {
        // Clear takes mLock itself, and a std::mutex must not be locked twice by one thread, so
        // this case is settled before the lock below.
        if (mConfined || mImage.isValid())
            Clear();
        return false;
    }
    // Held until the return, also while paint runs: the callback must not call Clear or CopyImage
    // on this frame, and Render waits for it.
    const std::lock_guard<std::mutex> lock(mLock);
    const bool replaced = size != mSize || scale != mScale || mImage.getBounds() != pixels;
    if (replaced)
    {
        mImage = juce::Image(juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), /*clearImage=*/true);
        mSize = size;
        mScale = scale;
        mAllDirty = true;
        mImageReplaced = true;
        // The queued areas refer to the old image; mImageReplaced makes Render upload the new one
        // whole.
        mToUpload.clear();
    }
    const bool confined = within != nullptr;
    if (replaced || confined != mConfined || (confined && !SameAreas(*within, mWithin)))
    {
        // An area that was outside the old confinement holds no painted pixels, though nothing
        // there was invalidated, so everything shown is painted again.
        mAllDirty = true;
        mConfined = confined;
        mWithin = confined ? *within : juce::RectangleList<int>();
        mShownConfined = confined;
        mShownPixels.clear();
        // Rounded outwards so that partly covered pixels are included: 25 to 35 at scale 1.5 is
        // 37.5 to 52.5, which becomes 37 to 53.
        for (const juce::Rectangle<int>& part : mWithin)
            mShownPixels.add((part.toFloat() * scale).getSmallestIntegerContainer());
        mShownPixels.clipTo(pixels);
    }
    juce::RectangleList<int> area;
    if (mAllDirty)
        area = pixels;
    else
        for (const juce::Rectangle<int>& dirty : mDirty)
            area.add((dirty.toFloat() * scale).getSmallestIntegerContainer());
    area.clipTo(pixels);
    if (mConfined)
        area.clipTo(mShownPixels);
    // Reset before paint is called, so an Invalidate made from inside the callback is kept for the
    // next Paint.
    mDirty.clear();
    mAllDirty = false;
    if (area.isEmpty())
        return false;

    juce::Graphics g(mImage);
    g.reduceClipRegion(area);
    // What was painted there goes: the view may leave pixels transparent.
    {
        const juce::Graphics::ScopedSaveState state(g);
        // The fill has to replace the pixels: blending transparent black over them would leave
        // them unchanged.
        g.getInternalContext().setFill(juce::Colours::transparentBlack);
        for (const juce::Rectangle<int>& part : area)
            g.getInternalContext().fillRect(part, /*replaceExistingContents=*/true);
    }
    // Added only after the clearing, since area is already in physical pixels while paint draws in
    // view units.
    g.addTransform(juce::AffineTransform::scale(scale));
    paint(g);
    // Added to what is queued, as several paints may happen before the render thread takes one
    // frame.
    mToUpload.add(area);
    return true;
}

void SoftwareFrame::Clear()
{
    const std::lock_guard<std::mutex> lock(mLock);
    mImage = juce::Image();
    mToUpload.clear();
    // The texture is left alone here because only the render thread may touch it; the flag makes
    // it take the next image whole.
    mImageReplaced = true;
    mSize = {};
    mScale = 0.0f;
    mAllDirty = true;
    mDirty.clear();
    mWithin.clear();
    mConfined = false;
    mShownPixels.clear();
    mShownConfined = false;
}

juce::Image SoftwareFrame::CopyImage()
{
    const std::lock_guard<std::mutex> lock(mLock);
    // juce::Image shares its pixels between copies, so a plain copy would change with the next
    // Paint.
    return mImage.isValid() ? mImage.createCopy() : juce::Image();
}

bool SoftwareFrame::Render(juce::Point<int> viewport)
{
    using namespace juce::gl;
    juce::RectangleList<int> shown;
    bool confined = false;
    {
        // Covers the upload only. The drawing below works on the copies in shown and confined and
        // on the render thread's own fields.
        const std::lock_guard<std::mutex> lock(mLock);
        if (!mImage.isValid())
            return false;
        shown = mShownPixels;
        confined = mShownConfined;
        const juce::Image::BitmapData pixels(mImage, juce::Image::BitmapData::readOnly);
        const bool replace = mTexture == 0 || mImageReplaced;
        if (mTexture == 0)
            glGenTextures(1, &mTexture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // OpenGL wants the row length in pixels, the image gives it in bytes: a stride of 244 with
        // 4 bytes per pixel is 61.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels.lineStride / pixels.pixelStride);
        if (replace)
        {
            // One view pixel is one texel: no filtering blurs it.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width, pixels.height, 0, GL_BGRA,
                         GL_UNSIGNED_BYTE, pixels.data);
            mTextureSize = {pixels.width, pixels.height};
            mImageReplaced = false;
        }
        else
        {
            for (const juce::Rectangle<int>& part : mToUpload)
            {
                // The data pointer stays at the image's start, so the skips lead to the part: for
                // one at (10, 4), reading begins at pixel 10 of row 4.
                glPixelStorei(GL_UNPACK_SKIP_PIXELS, part.getX());
                glPixelStorei(GL_UNPACK_SKIP_ROWS, part.getY());
                glTexSubImage2D(GL_TEXTURE_2D, 0, part.getX(), part.getY(), part.getWidth(), part.getHeight(),
                                GL_BGRA, GL_UNSIGNED_BYTE, pixels.data);
            }
        }
        mToUpload.clear();
        // Unpack settings belong to the context, so later uploads by other code would read from
        // the wrong place if these stayed.
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }

    // The texture's first row is the view's top: the projection runs down.
    glViewport(0, 0, viewport.x, viewport.y);
    glDisable(GL_DEPTH_TEST);
    // The matrices and the texture environment set below only take effect without a shader
    // program.
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, viewport.x, viewport.y, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    // The image's colours are already multiplied by their alpha, so the source factor is one;
    // using alpha again would darken translucent edges.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const auto w = static_cast<float>(mTextureSize.x);
    const auto h = static_cast<float>(mTextureSize.y);
    const auto drawQuad = [w, h]
    {
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(0.0f, h);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(w, h);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(w, 0.0f);
        glEnd();
    };
    if (confined)
    {
        glEnable(GL_SCISSOR_TEST);
        // With a viewport 100 high, a part from row 10 to 30 gets its scissor at 100 - 30 = 70.
        // The list's rectangles don't overlap, so no translucent pixel is blended twice.
        for (const juce::Rectangle<int>& part : shown)
        {
            // The scissor counts rows from the bottom.
            glScissor(part.getX(), viewport.y - part.getBottom(), part.getWidth(), part.getHeight());
            drawQuad();
        }
    }
    else
    {
        glDisable(GL_SCISSOR_TEST);
        drawQuad();
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void SoftwareFrame::ReleaseTexture()
{
    if (mTexture != 0)
        juce::gl::glDeleteTextures(1, &mTexture);
    // Zero makes the next Render create a texture, and mImageReplaced makes it upload the whole
    // image, not just the queued parts.
    mTexture = 0;
    mTextureSize = {};
    const std::lock_guard<std::mutex> lock(mLock);
    mImageReplaced = true;
}

} // namespace Brenvik::JuceBrenvikLib
