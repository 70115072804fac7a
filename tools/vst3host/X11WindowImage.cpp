#include "X11WindowImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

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
        return static_cast<uint8_t>(((pixel >> shift) & maximum) * 255u / maximum);
    }
    unsigned shift = 0;
    unsigned long maximum = 0;
};

} // namespace

std::optional<juce::Image> GrabX11Window(unsigned long window, juce::Rectangle<int> area)
{
    if (window == 0)
        return std::nullopt;
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (display == nullptr)
        return std::nullopt;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display.get(), window, &attributes) == 0 || attributes.map_state != IsViewable ||
        attributes.width <= 0 || attributes.height <= 0 || attributes.visual == nullptr)
        return std::nullopt;
    const juce::Rectangle<int> whole(0, 0, attributes.width, attributes.height);
    area = area.isEmpty() ? whole : area.getIntersection(whole);
    if (area.isEmpty())
        return std::nullopt;
    // XDestroyImage is a macro.
    const auto destroyImage = [](XImage* image) { XDestroyImage(image); };
    const std::unique_ptr<XImage, decltype(destroyImage)> image(
        XGetImage(display.get(), window, area.getX(), area.getY(), static_cast<unsigned>(area.getWidth()),
                  static_cast<unsigned>(area.getHeight()), AllPlanes, ZPixmap),
        destroyImage);
    if (image == nullptr)
        return std::nullopt;
    const X11ChannelMask red(attributes.visual->red_mask);
    const X11ChannelMask green(attributes.visual->green_mask);
    const X11ChannelMask blue(attributes.visual->blue_mask);
    juce::Image result(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    juce::Image::BitmapData pixels(result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // 32-bit pixels are read in place: XGetPixel per pixel is slow.
            const unsigned long pixel =
                image->bits_per_pixel == 32 && image->byte_order == LSBFirst
                    ? *reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line + x * 4)
                    : XGetPixel(image.get(), x, y);
            pixels.setPixelColour(x, y, juce::Colour(red.Read(pixel), green.Read(pixel), blue.Read(pixel)));
        }
    return result;
}

namespace
{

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
    if (children != nullptr)
        XFree(children);
    return depth;
}

} // namespace

int X11WindowDepth(unsigned long window)
{
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (display == nullptr || window == 0)
        return -1;
    return X11DepthBelow(display.get(), window, 0);
}

} // namespace Brenvik::vst3host
