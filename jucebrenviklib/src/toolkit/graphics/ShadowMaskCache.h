#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace Brenvik::JuceBrenvikLib
{

// The blurred masks of path shadows, made once for each shape and radius and
// shared by every editor of the process: an editor's paints, and the first
// paint of each new instance, draw the same knobs and panels again. Any
// thread (message thread, every OpenGL context's render thread).
class ShadowMaskCache
{
public:
    // One shape's blurred coverage, 0 to 255 a pixel, row by row: the
    // shape's smallest integer bounds and radius + 1 pixels around them.
    struct Mask
    {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> pixels;
    };

    // byteBudget bounds the masks held together; the least recently used go
    // first.
    explicit ShadowMaskCache(size_t byteBudget);

    // The process's cache.
    static ShadowMaskCache& Shared();

    // Paints what juce::DropShadow(colour, radius, offset).drawForPath paints
    // on a clip that holds the whole shadow, from this cache's mask. A path
    // without a mask goes to the toolkit's own drawing.
    void Draw(juce::Graphics& g, juce::Colour colour, int radius, juce::Point<int> offset,
              const juce::Path& path);
    // Draw through the process's cache.
    static void DrawForPath(juce::Graphics& g, juce::Colour colour, int radius, juce::Point<int> offset,
                            const juce::Path& path)
    {
        Shared().Draw(g, colour, radius, offset, path);
    }

    // The mask of path blurred by radius (above 0), made on a miss; null for
    // an empty or unbounded path and for a mask over a quarter of the budget
    // (the toolkit then blurs only what its clip shows).
    std::shared_ptr<const Mask> Get(const juce::Path& path, int radius);

    size_t GetMaskCount() const;
    size_t GetBytes() const;
    // How many masks have been blurred, kept or not.
    uint64_t GetMadeCount() const;

private:
    struct Entry
    {
        std::shared_ptr<const Mask> mask;
        uint64_t lastUse = 0;
    };

    static std::shared_ptr<const Mask> Make(const juce::Path& path, int radius);
    void Keep(const std::string& key, const std::shared_ptr<const Mask>& mask);

    const size_t mByteBudget;
    mutable std::mutex mMutex;
    std::unordered_map<std::string, Entry> mEntries;
    size_t mBytes = 0;
    uint64_t mUseClock = 0;
    uint64_t mMade = 0;
};

} // namespace Brenvik::JuceBrenvikLib
