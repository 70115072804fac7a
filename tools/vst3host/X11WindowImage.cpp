/*
 * Reads a window's pixels into an RGB image and measures how deep its tree of child windows goes.
 * Grab checks the window, fetches the clipped area with XGetImage and takes the channel masks from
 * the visual. CopyPacked then fills the image through lookup tables; when it refuses the layout,
 * Grab reads pixel by pixel instead. GrabX11Window does the same through a temporary
 * X11WindowLooks, whose connection lasts for that call, and X11WindowDepth also opens its own.
 */
#include "X11WindowImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace Brenvik::vst3host
{
namespace
{

// The lowest set bit of a colour mask and its width, to read any TrueColor
// layout.
struct X11ChannelMask
{
    explicit X11ChannelMask(unsigned long mask)
    {
        // A zero mask has no set bit, so the loop below would never end; shift and maximum stay 0.
        // A mask of 0xFF00 gives shift 8 and maximum 0xFF.
        if (mask == 0)
            return;
        while ((mask & 1u) == 0)
        {
            mask >>= 1u;
            ++shift;
        }
        maximum = mask;
    }
    uint8_t Read(unsigned long pixel) const
    {
        if (maximum == 0)
            return 0;
        // Scales the channel to 0..255, rounding down: with a maximum of 31, 31 gives 255 and 16
        // gives 4080 / 31 = 131.
        return static_cast<uint8_t>(((pixel >> shift) & maximum) * 255u / maximum);
    }
    // Read's value for each value the channel holds, when the channel is
    // narrow enough for a table; empty otherwise.
    std::vector<uint8_t> Levels() const
    {
        std::vector<uint8_t> levels;
        // Keeps a table to 65536 entries. An empty one makes CopyPacked refuse, and Grab then
        // calls Read for each pixel.
        if (maximum == 0 || maximum > 0xFFFFu)
            return levels;
        levels.resize(maximum + 1);
        for (unsigned long value = 0; value <= maximum; ++value)
            levels[value] = Read(value << shift);
        return levels;
    }
    unsigned shift = 0;
    unsigned long maximum = 0;
};

// Copies 32-bit little-endian pixels into result through each channel's
// table: the editor tests grab whole windows many times a second, and a call
// per pixel and channel took most of their time in the unoptimised build.
bool CopyPacked(const XImage& image, const X11ChannelMask (&masks)[3], juce::Image& result)
{
    const std::vector<uint8_t> levels[3] = {masks[0].Levels(), masks[1].Levels(), masks[2].Levels()};
    // Returns before anything is written to result, so the caller can still fill it another way.
    if (image.bits_per_pixel != 32 || image.byte_order != LSBFirst || levels[0].empty() ||
        levels[1].empty() || levels[2].empty())
        return false;
    const uint8_t* const red = levels[0].data();
    const uint8_t* const green = levels[1].data();
    const uint8_t* const blue = levels[2].data();
    const unsigned redShift = masks[0].shift;
    const unsigned greenShift = masks[1].shift;
    const unsigned blueShift = masks[2].shift;
    const unsigned long redMax = masks[0].maximum;
    const unsigned long greenMax = masks[1].maximum;
    const unsigned long blueMax = masks[2].maximum;
    const juce::Image::BitmapData pixels(result, juce::Image::BitmapData::writeOnly);
    const int width = result.getWidth();
    const int height = result.getHeight();
    const int stride = pixels.pixelStride;
    // The usual layout, blue, green, red and a pad byte, is the toolkit's
    // RGB pixel and a pad: four pixels go into three words.
    const bool asRgb = masks[0].shift == 16 && masks[1].shift == 8 && masks[2].shift == 0 &&
                       redMax == 0xFFu && greenMax == 0xFFu && blueMax == 0xFFu && stride == 3 &&
                       juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 &&
                       juce::PixelRGB::indexR == 2;
    for (int y = 0; y < height; ++y)
    {
        // Rows are found by bytes_per_line because a row may end in padding.
        const auto* in = reinterpret_cast<const uint32_t*>(image.data + y * image.bytes_per_line);
        uint8_t* out = pixels.getLinePointer(y);
        int x = 0;
        // Word writes need an aligned start, and steps of 12 bytes keep it. A row that starts
        // unaligned goes through the tables below.
        if (asRgb && reinterpret_cast<uintptr_t>(out) % alignof(uint32_t) == 0)
            for (; x + 4 <= width; x += 4, out += 12)
            {
                // Without the mask, the pad byte would be ORed into the next pixel's bytes.
                const uint32_t a = in[x] & 0xFFFFFFu;
                const uint32_t b = in[x + 1] & 0xFFFFFFu;
                const uint32_t c = in[x + 2] & 0xFFFFFFu;
                const uint32_t d = in[x + 3] & 0xFFFFFFu;
                auto* words = reinterpret_cast<uint32_t*>(out);
                // With a = 0x112233 and b = 0x445566 the first word is 0x66112233, in memory 33 22
                // 11 66: all of a, then b's blue. The second word starts with b's green and red.
                words[0] = a | (b << 24);
                words[1] = (b >> 8) | (c << 16);
                words[2] = (c >> 16) | (d << 8);
            }
        // Takes what the loop above left: the last 2 pixels of a row of 10, or the whole row when
        // that loop did not run.
        for (; x < width; ++x, out += stride)
        {
            const unsigned long pixel = in[x];
            out[juce::PixelRGB::indexR] = red[(pixel >> redShift) & redMax];
            out[juce::PixelRGB::indexG] = green[(pixel >> greenShift) & greenMax];
            out[juce::PixelRGB::indexB] = blue[(pixel >> blueShift) & blueMax];
        }
    }
    return true;
}

} // namespace

X11WindowLooks::X11WindowLooks(unsigned long window) : mWindow(window)
{
    // Window 0 opens no connection, and mDisplay stays null as it does when XOpenDisplay fails;
    // Grab then returns nullopt.
    if (window != 0)
        mDisplay = XOpenDisplay(nullptr);
}

X11WindowLooks::~X11WindowLooks()
{
    if (mDisplay != nullptr)
        XCloseDisplay(static_cast<Display*>(mDisplay));
}

std::optional<juce::Image> GrabX11Window(unsigned long window, juce::Rectangle<int> area)
{
    return X11WindowLooks(window).Grab(area);
}

std::optional<juce::Image> X11WindowLooks::Grab(juce::Rectangle<int> area) const
{
    auto* const display = static_cast<Display*>(mDisplay);
    const unsigned long window = mWindow;
    if (display == nullptr)
        return std::nullopt;
    XWindowAttributes attributes{};
    // XGetImage on a window that is not viewable is a protocol error, so such a window is turned
    // away first.
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable ||
        attributes.width <= 0 || attributes.height <= 0 || attributes.visual == nullptr)
        return std::nullopt;
    const juce::Rectangle<int> whole(0, 0, attributes.width, attributes.height);
    // XGetImage also needs the area to lie inside the window. In an 800 by 600 window, a 200 by
    // 200 area at (700, 500) shrinks to 100 by 100; one wholly outside becomes empty and ends the
    // grab.
    area = area.isEmpty() ? whole : area.getIntersection(whole);
    if (area.isEmpty())
        return std::nullopt;
    // XDestroyImage is a macro.
    const auto destroyImage = [](XImage* image) { XDestroyImage(image); };
    const std::unique_ptr<XImage, decltype(destroyImage)> image(
        XGetImage(display, window, area.getX(), area.getY(), static_cast<unsigned>(area.getWidth()),
                  static_cast<unsigned>(area.getHeight()), AllPlanes, ZPixmap),
        destroyImage);
    if (image == nullptr)
        return std::nullopt;
    const X11ChannelMask masks[3] = {X11ChannelMask(attributes.visual->red_mask),
                                     X11ChannelMask(attributes.visual->green_mask),
                                     X11ChannelMask(attributes.visual->blue_mask)};
    // The pixels start uncleared, since either path below writes each of them.
    juce::Image result(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    if (CopyPacked(*image, masks, result))
        return result;
    juce::Image::BitmapData pixels(result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // XGetPixel allows for the image's own depth and byte order, so this slower path
            // serves the layouts CopyPacked refuses.
            const unsigned long pixel = XGetPixel(image.get(), x, y);
            pixels.setPixelColour(
                x, y, juce::Colour(masks[0].Read(pixel), masks[1].Read(pixel), masks[2].Read(pixel)));
        }
    return result;
}

namespace
{

// Gives the longest chain of children below window: a leaf returns 0, its parent 1, the
// grandparent 2. The level check bounds the recursion, so the result is at most 33.
int X11DepthBelow(Display* display, Window window, int level)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (level > 32 || XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return 0;
    int depth = 0;
    for (unsigned int i = 0; i < count; ++i)
        depth = std::max(depth, 1 + X11DepthBelow(display, children[i], level + 1));
    // Xlib allocated the list, which the loop above reads until its last recursive call has
    // returned.
    if (children != nullptr)
        XFree(children);
    return depth;
}

} // namespace

int X11WindowDepth(unsigned long window)
{
    // The deleter does not run on a null pointer, so a failed open never reaches XCloseDisplay.
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (display == nullptr || window == 0)
        return -1;
    return X11DepthBelow(display.get(), window, 0);
}

} // namespace Brenvik::vst3host
