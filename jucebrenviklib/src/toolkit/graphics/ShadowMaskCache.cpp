#include "jucebrenviklib/src/toolkit/graphics/ShadowMaskCache.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Enough for every knob position and panel of a few open editors.
constexpr size_t kShadowMaskSharedBudget = size_t{16} << 20;
// Beyond this a shape's bounds cannot be an editor's.
constexpr float kShadowMaskLargestCoordinate = 1.0e6f;

template <typename T> void AppendShadowMaskKey(std::string& key, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    key.append(bytes, sizeof(T));
}

// The shape as bytes, relative to the top left of its smallest integer
// bounds: the same shape anywhere on whole pixels casts the same mask.
std::string ShadowMaskKey(const juce::Path& path, int radius, juce::Point<int> corner)
{
    std::string key;
    key.reserve(64);
    AppendShadowMaskKey(key, static_cast<int32_t>(radius));
    AppendShadowMaskKey(key, static_cast<uint8_t>(path.isUsingNonZeroWinding() ? 1 : 0));
    const auto x0 = static_cast<float>(corner.x);
    const auto y0 = static_cast<float>(corner.y);
    const auto point = [&](float x, float y)
    {
        AppendShadowMaskKey(key, x - x0);
        AppendShadowMaskKey(key, y - y0);
    };
    juce::Path::Iterator it(path);
    while (it.next())
    {
        AppendShadowMaskKey(key, static_cast<uint8_t>(it.elementType));
        switch (it.elementType)
        {
        case juce::Path::Iterator::startNewSubPath:
        case juce::Path::Iterator::lineTo:
            point(it.x1, it.y1);
            break;
        case juce::Path::Iterator::quadraticTo:
            point(it.x1, it.y1);
            point(it.x2, it.y2);
            break;
        case juce::Path::Iterator::cubicTo:
            point(it.x1, it.y1);
            point(it.x2, it.y2);
            point(it.x3, it.y3);
            break;
        case juce::Path::Iterator::closePath:
            break;
        }
    }
    return key;
}

// The toolkit's shadow blur: each pass averages a pixel with its two
// neighbours along a row or a column, outside the image counting as 0.
void BlurShadowMaskTriplets(uint8_t* d, int count, int delta)
{
    uint32_t last = d[0];
    d[0] = static_cast<uint8_t>((d[0] + d[delta] + 1) / 3);
    d += delta;
    for (int i = count - 2; i > 0; --i)
    {
        const uint32_t newLast = d[0];
        d[0] = static_cast<uint8_t>((last + d[0] + d[delta] + 1) / 3);
        d += delta;
        last = newLast;
    }
    d[0] = static_cast<uint8_t>((last + d[0] + 1) / 3);
}

bool ShadowMaskBoundsUsable(const juce::Rectangle<float>& bounds)
{
    const auto usable = [](float v)
    { return std::isfinite(v) && std::abs(v) < kShadowMaskLargestCoordinate; };
    return !bounds.isEmpty() && usable(bounds.getX()) && usable(bounds.getY()) && usable(bounds.getRight()) &&
           usable(bounds.getBottom());
}

} // namespace

ShadowMaskCache::ShadowMaskCache(size_t byteBudget) : mByteBudget(byteBudget)
{
}

ShadowMaskCache& ShadowMaskCache::Shared()
{
    // Holds no toolkit object, so it may outlive the toolkit at unloading.
    static ShadowMaskCache cache(kShadowMaskSharedBudget);
    return cache;
}

std::shared_ptr<const ShadowMaskCache::Mask> ShadowMaskCache::Make(const juce::Path& path, int radius)
{
    const juce::Rectangle<int> area = path.getBounds().getSmallestIntegerContainer().expanded(radius + 1);
    juce::Image image(juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true,
                      juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        g.setColour(juce::Colours::white);
        g.fillPath(path, juce::AffineTransform::translation(static_cast<float>(-area.getX()),
                                                            static_cast<float>(-area.getY())));
    }
    auto mask = std::make_shared<Mask>();
    mask->width = area.getWidth();
    mask->height = area.getHeight();
    mask->pixels.resize(static_cast<size_t>(mask->width) * static_cast<size_t>(mask->height));
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < mask->height; ++y)
        std::memcpy(&mask->pixels[static_cast<size_t>(y) * static_cast<size_t>(mask->width)],
                    bitmap.getLinePointer(y), static_cast<size_t>(mask->width));
    uint8_t* const data = mask->pixels.data();
    const int passes = 2 * radius;
    for (int y = 0; y < mask->height; ++y)
        for (int i = 0; i < passes; ++i)
            BlurShadowMaskTriplets(data + static_cast<ptrdiff_t>(y) * mask->width, mask->width, 1);
    for (int x = 0; x < mask->width; ++x)
        for (int i = 0; i < passes; ++i)
            BlurShadowMaskTriplets(data + x, mask->height, mask->width);
    return mask;
}

std::shared_ptr<const ShadowMaskCache::Mask> ShadowMaskCache::Get(const juce::Path& path, int radius)
{
    if (radius <= 0 || radius > 4096)
        return nullptr;
    const juce::Rectangle<float> bounds = path.getBounds();
    if (!ShadowMaskBoundsUsable(bounds))
        return nullptr;
    const juce::Rectangle<int> container = bounds.getSmallestIntegerContainer();
    const auto side = [radius](int length) { return static_cast<size_t>(length) + 2 * (size_t(radius) + 1); };
    if (side(container.getWidth()) * side(container.getHeight()) > mByteBudget / 4)
        return nullptr;
    const std::string key = ShadowMaskKey(path, radius, container.getPosition());
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mEntries.find(key);
        if (found != mEntries.end())
        {
            found->second.lastUse = ++mUseClock;
            return found->second.mask;
        }
    }
    // Blurred unlocked: other threads' paints go on meanwhile.
    std::shared_ptr<const Mask> mask = Make(path, radius);
    Keep(key, mask);
    return mask;
}

void ShadowMaskCache::Keep(const std::string& key, const std::shared_ptr<const Mask>& mask)
{
    const size_t bytes = mask->pixels.size() + key.size();
    const std::lock_guard<std::mutex> lock(mMutex);
    ++mMade;
    const auto [it, added] = mEntries.try_emplace(key, Entry{mask, ++mUseClock});
    if (!added)
        return;
    mBytes += bytes;
    while (mBytes > mByteBudget && mEntries.size() > 1)
    {
        auto oldest = mEntries.begin();
        for (auto e = mEntries.begin(); e != mEntries.end(); ++e)
            if (e->second.lastUse < oldest->second.lastUse)
                oldest = e;
        mBytes -= oldest->second.mask->pixels.size() + oldest->first.size();
        mEntries.erase(oldest);
    }
}

size_t ShadowMaskCache::GetMaskCount() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mEntries.size();
}

size_t ShadowMaskCache::GetBytes() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mBytes;
}

uint64_t ShadowMaskCache::GetMadeCount() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mMade;
}

void ShadowMaskCache::Draw(juce::Graphics& g, juce::Colour colour, int radius, juce::Point<int> offset,
                           const juce::Path& path)
{
    const std::shared_ptr<const Mask> mask = Get(path, radius);
    if (mask == nullptr)
    {
        if (radius > 0)
            juce::DropShadow(colour, radius, offset).drawForPath(g, path);
        return;
    }
    // A picture of its own for each paint: a shared one would be listened to
    // by several OpenGL contexts' texture caches from their own threads.
    juce::Image image(juce::Image::SingleChannel, mask->width, mask->height, false,
                      juce::SoftwareImageType());
    {
        const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < mask->height; ++y)
            std::memcpy(bitmap.getLinePointer(y),
                        &mask->pixels[static_cast<size_t>(y) * static_cast<size_t>(mask->width)],
                        static_cast<size_t>(mask->width));
    }
    const juce::Point<int> corner = path.getBounds().getSmallestIntegerContainer().getPosition() + offset -
                                    juce::Point<int>(radius + 1, radius + 1);
    g.setColour(colour);
    g.drawImageAt(image, corner.x, corner.y, true);
}

} // namespace Brenvik::JuceBrenvikLib
