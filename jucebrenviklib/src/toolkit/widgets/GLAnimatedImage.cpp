/*
 * Shows the current frame both in software and as an OpenGL texture. The setter and resizes only
 * store the frame or raise a stale flag; RenderOpenGLContent picks both up, clears the cache if
 * told to and draws the texture that TextureOf finds or uploads. One lock guards the frame and
 * flag, another the cache, and they are never held together, so an upload does not hold up the
 * setter.
 */
#include "jucebrenviklib/src/toolkit/widgets/GLAnimatedImage.h"

#include <string>
#include <utility>

#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"

namespace Brenvik::JuceBrenvikLib
{

using namespace juce::gl;

GLAnimatedImage::GLAnimatedImage(const std::string& name) : SmartComponent(name)
{
    mRenderedWithOpenGL = true;
}

GLAnimatedImage::~GLAnimatedImage()
{
    std::shared_ptr<TextureCache> cache;
    {
        std::lock_guard<std::mutex> lock(mCacheLock);
        // The move leaves mCache null, which the other methods check for. The job's copy of the
        // pointer keeps the textures until it has run.
        cache = std::move(mCache);
    }
    if (cache == nullptr || cache->frames.empty())
        return;
    const std::string what = std::to_string(cache->frames.size()) + " textures";
    OpenGLGraphicalUtility::ReleaseWhereContextIsCurrent(
        *this, [cache] { cache->Clear(); }, what);
}

void GLAnimatedImage::SetDisplayedImage(const juce::Image& image, bool imageSetChanged)
{
    std::lock_guard<std::mutex> lock(mFrameLock);
    // The flag is only raised here: a later frame of the same set, arriving before the next
    // render, must not cancel the pending drop.
    if (imageSetChanged)
        mTexturesStale = true;
    mDisplayedImage = image;
}

juce::Image GLAnimatedImage::GetDisplayedImage() const
{
    std::lock_guard<std::mutex> lock(mFrameLock);
    return mDisplayedImage;
}

void GLAnimatedImage::DrawBackground(juce::Graphics& g)
{
    // Also while the OpenGL walk draws the frame: the window shows the
    // painted components over the tree's OpenGL drawing, and the root
    // view's background would hide it.
    const juce::Image image = GetDisplayedImage();
    if (!image.isValid())
        return;
    g.setOpacity(1.0f);
    g.drawImage(image, getLocalBounds().toFloat());
}

void GLAnimatedImage::UpdateChildrenBounds()
{
    std::lock_guard<std::mutex> lock(mFrameLock);
    mTexturesStale = true;
}

void GLAnimatedImage::RenderOpenGLContent()
{
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    juce::Image image;
    bool stale = false;
    {
        std::lock_guard<std::mutex> lock(mFrameLock);
        // Returns before the flag is taken, so a pending drop waits for the next valid frame.
        if (!mDisplayedImage.isValid())
            return;
        image = mDisplayedImage;
        stale = std::exchange(mTexturesStale, false);
    }
    // Held to the end of the draw, because the texture reference points into the cache.
    std::lock_guard<std::mutex> lock(mCacheLock);
    if (mCache == nullptr)
        return;
    if (stale)
        mCache->Clear();
    const juce::OpenGLTexture& texture = mCache->TextureOf(image);

    // The texture holds premultiplied pixels.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glEnable(GL_BLEND);
    // Half-transparent white is stored as 0.5 and must add 0.5; GL_SRC_ALPHA would multiply by
    // alpha again and add 0.25.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    OpenGLGraphicalUtility::DrawTextureQuad(texture.getTextureID(), {getWidth(), getHeight()}, false, false);
    // Selected again so that the pop hits the projection stack whatever mode the quad helper
    // leaves. The saved attribute bits do not include the matrix mode.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void GLAnimatedImage::OpenGLContextClosing()
{
    std::lock_guard<std::mutex> lock(mCacheLock);
    if (mCache != nullptr)
        mCache->Clear();
}

size_t GLAnimatedImage::GetTextureCount() const
{
    std::lock_guard<std::mutex> lock(mCacheLock);
    return mCache != nullptr ? mCache->frames.size() : 0;
}

size_t GLAnimatedImage::GetTextureBytes() const
{
    std::lock_guard<std::mutex> lock(mCacheLock);
    return mCache != nullptr ? mCache->bytes : 0;
}

uint64_t GLAnimatedImage::GetTextureUploads() const
{
    std::lock_guard<std::mutex> lock(mCacheLock);
    return mCache != nullptr ? mCache->uploads : 0;
}

std::vector<juce::uint32> GLAnimatedImage::GetTextureIds() const
{
    std::lock_guard<std::mutex> lock(mCacheLock);
    std::vector<juce::uint32> ids;
    if (mCache != nullptr)
        for (const auto& [key, frame] : mCache->frames)
            ids.push_back(frame.texture->getTextureID());
    return ids;
}

// Erasing the entries deletes their textures, so the context must be current. The upload count
// runs on.
void GLAnimatedImage::TextureCache::Clear()
{
    frames.clear();
    bytes = 0;
}

juce::OpenGLTexture& GLAnimatedImage::TextureCache::TextureOf(const juce::Image& image)
{
    ++uses;
    const juce::ImagePixelData* key = image.getPixelData();
    if (const auto found = frames.find(key); found != frames.end())
    {
        found->second.lastUse = uses;
        return *found->second.texture;
    }
    const size_t frameBytes =
        static_cast<size_t>(image.getWidth()) * static_cast<size_t>(image.getHeight()) * 4u;
    // A 1920x1080 frame takes 8,294,400 bytes, so eight fit in 64 MiB and a ninth evicts the least
    // recently used. The empty check ends the loop for a frame larger than the whole budget, which
    // is then cached alone.
    while (!frames.empty() && bytes + frameBytes > kMaxTextureBytes)
    {
        auto oldest = frames.begin();
        for (auto entry = frames.begin(); entry != frames.end(); ++entry)
            if (entry->second.lastUse < oldest->second.lastUse)
                oldest = entry;
        // Subtracted before the erase, which destroys the entry being read.
        bytes -= oldest->second.bytes;
        frames.erase(oldest);
    }
    CachedFrame& frame = frames[key];
    frame.image = image;
    frame.texture = std::make_unique<juce::OpenGLTexture>();
    frame.texture->loadImage(image);
    frame.bytes = frameBytes;
    frame.lastUse = uses;
    bytes += frameBytes;
    ++uploads;
    return *frame.texture;
}

} // namespace Brenvik::JuceBrenvikLib
