#pragma once

// What the editor tests in the test host share: the bundle, the bound of
// a wait for a paint, a person's mouse and keys through xdotool, and looks at
// the window's pixels.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "Vst3Host.h"
#include "X11WindowImage.h"
#include "basictools/testing/WaitFor.h"

extern char** environ;

namespace Brenvik::Morv::testing
{

inline const std::string kEditorBundle = MORV_BUNDLE;
// A bound only a hung editor reaches: a paint on a machine whose cores all
// run other work can take many seconds.
constexpr std::chrono::milliseconds kEditorPaintLimit{60000};

// The paintings a musician's editor may use: OpenGL by default, software
// where asked (and in the pictures of the other tests).
enum class Painting
{
    kSoftware,
    kOpenGL,
};

// The paint the view asks for while the test lasts; the other tests keep
// software painting.
class PaintingChoice
{
public:
    explicit PaintingChoice(Painting painting)
    {
        setenv("MORV_SOFTWARE_RENDERING", painting == Painting::kOpenGL ? "0" : "1", 1);
    }
    ~PaintingChoice() { setenv("MORV_SOFTWARE_RENDERING", "1", 1); }
    PaintingChoice(const PaintingChoice&) = delete;
    PaintingChoice& operator=(const PaintingChoice&) = delete;
};

// The painting's name in the names of pictures and files.
inline std::string NameOf(Painting painting)
{
    return painting == Painting::kOpenGL ? "opengl" : "software";
}

// The smallest rectangle of area holding every pixel where holds(x, y).
template <typename Holds> inline juce::Rectangle<int> BoundsWhere(juce::Rectangle<int> area, Holds holds)
{
    juce::Rectangle<int> bounds;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (holds(x, y))
                bounds = bounds.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : bounds.getUnion({x, y, 1, 1});
    return bounds;
}

// Where in area a and b differ.
inline juce::Rectangle<int> DifferingArea(const juce::Image& a, const juce::Image& b,
                                          juce::Rectangle<int> area)
{
    return BoundsWhere(area,
                       [&](int x, int y) {
                           return (a.getPixelAt(x, y).getARGB() & 0x00FFFFFFu) !=
                                  (b.getPixelAt(x, y).getARGB() & 0x00FFFFFFu);
                       });
}

// The share of area's pixels that are colour.
inline double ColourShare(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int matching = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if ((image.getPixelAt(x, y).getARGB() & 0x00FFFFFFu) == (colour.getARGB() & 0x00FFFFFFu))
                ++matching;
    return static_cast<double>(matching) / (area.getWidth() * area.getHeight());
}

// Runs xdotool with args as a person's mouse and keys on the test's
// display; true when it did its work.
inline bool Xdotool(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A person's move of the mouse to a point of the window, and a click there.
inline bool Move(const std::string& window, juce::Point<int> at)
{
    return Xdotool({"mousemove", "--window", window, std::to_string(at.x), std::to_string(at.y)});
}

inline bool Click(const std::string& window, juce::Point<int> at)
{
    return Xdotool(
        {"mousemove", "--window", window, std::to_string(at.x), std::to_string(at.y), "click", "1"});
}

// The editor at 100 %: BROWSE and SAVE in the header, the browser's list's
// header, its search box and the right end of the box's top border, away
// from its text, which shows whether the box is edited.
inline const juce::Point<int> kBrowseButton{810, 26};
inline const juce::Point<int> kSaveButton{877, 26};
inline const juce::Rectangle<int> kListHeader{270, 142, 310, 20};
inline const juce::Point<int> kSearchBox{426, 116};
inline const juce::Rectangle<int> kSearchBorder{540, 104, 44, 4};
// The information panel's NAME, the save popup's body and its SAVE.
inline const juce::Point<int> kInfoName{1053, 134};
inline const juce::Rectangle<int> kSaveBody(400, 560, 180, 50);
inline const juce::Point<int> kSaveConfirm{743, 595};
// The colour of the list's lit row.
inline constexpr juce::uint32 kLitRow = 0xFFF29B38u;

// Where in area a and b differ by more than anti-aliasing does: something
// light on the dark ground, or gone from it. With slack, a pixel of a that b
// holds up to that many pixels away is alike (a text laid out a pixel
// aside reads the same).
inline juce::Rectangle<int> UnlikeArea(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area,
                                       int slack = 0)
{
    const auto near = [](juce::Colour p, juce::Colour q)
    {
        return std::abs(p.getRed() - q.getRed()) <= 48 && std::abs(p.getGreen() - q.getGreen()) <= 48 &&
               std::abs(p.getBlue() - q.getBlue()) <= 48;
    };
    return BoundsWhere(area,
                       [&](int x, int y)
                       {
                           const juce::Colour p = a.getPixelAt(x, y);
                           for (int dy = -slack; dy <= slack; ++dy)
                               for (int dx = -slack; dx <= slack; ++dx)
                                   if (near(p, b.getPixelAt(x + dx, y + dy)))
                                       return false;
                           return true;
                       });
}

// Whether a text field's top border, in area, shows its edit in the accent
// colour.
inline bool EditBorderIn(const juce::Image& frame, juce::Rectangle<int> area)
{
    return !BoundsWhere(area,
                        [&](int x, int y)
                        {
                            const juce::Colour pixel = frame.getPixelAt(x, y);
                            return pixel.getRed() > 200 && pixel.getGreen() > 120 && pixel.getGreen() < 190 &&
                                   pixel.getBlue() < 100;
                        })
                .isEmpty();
}

// The width of the cyan stretch on a track of the spread display.
inline int StretchWidth(const juce::Image& frame, juce::Rectangle<int> track)
{
    return BoundsWhere(track,
                       [&](int x, int y)
                       {
                           const juce::Colour c = frame.getPixelAt(x, y);
                           return std::abs(c.getRed() - 0x6c) < 24 && std::abs(c.getGreen() - 0xe8) < 24 &&
                                  std::abs(c.getBlue() - 0xfd) < 24;
                       })
        .getWidth();
}

// A frame to look at by eye, kept only when asked: with MORV_TEST_PICTURES
// set to a folder, written there under its name; otherwise nowhere.
inline void WritePng(const juce::Image& image, const std::string& name)
{
    const char* folder = std::getenv("MORV_TEST_PICTURES");
    if (folder == nullptr || folder[0] == '\0')
        return;
    const juce::File file =
        juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(folder)).getChildFile(name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    if (juce::FileOutputStream out{file}; out.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, out);
}

// Waits for a frame of the editor in which find names an area; that area,
// empty when none came in time, and the last frame taken in last.
template <typename Find>
inline juce::Rectangle<int> WaitForArea(Brenvik::vst3host::Vst3Host& host, Find find, juce::Image& last)
{
    juce::Rectangle<int> found;
    Brenvik::testing::WaitFor(
        [&]
        {
            last = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
            found = find(last);
            return !found.isEmpty();
        },
        kEditorPaintLimit);
    return found;
}

// A person's drag on the test's display from one point of the editor's
// window to another, in a few moves.
inline bool DragInWindow(const std::string& window, juce::Point<int> from, juce::Point<int> to)
{
    std::vector<std::string> args{
        "mousemove", "--window", window, std::to_string(from.x), std::to_string(from.y), "mousedown", "1"};
    for (int step = 1; step <= 4; ++step)
    {
        const juce::Point<int> at = from + (to - from) * step / 4;
        args.insert(args.end(),
                    {"mousemove", "--window", window, std::to_string(at.x), std::to_string(at.y)});
    }
    args.insert(args.end(), {"mouseup", "1"});
    return Xdotool(args);
}

// The editor at 100 %: the filter's cutoff knob and the tile of the
// sources that modulate it, which shows under it.
const juce::Point<int> kCutoffKnob{537, 140};
const juce::Rectangle<int> kModTile{470, 180, 140, 130};

// The editor's menus in the colours the view gives them.
constexpr juce::uint32 kMenuBackground = 0xFF2B2F36u;
// The body of the editor's popups and value bubble.
constexpr juce::uint32 kPopupBody = 0xFF2B2F36u;

// Where in area the editor shows a menu's background that it did not show
// in before; empty when nowhere. A change of a few steps is the software
// renderer's antialiasing at a repaint's edge (a field's corner beside the
// menu), not the menu.
inline juce::Rectangle<int> MenuArea(const juce::Image& before, const juce::Image& frame,
                                     juce::Rectangle<int> area)
{
    const juce::Image::BitmapData now(frame, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData then(before, juce::Image::BitmapData::readOnly);
    area = area.getIntersection(frame.getBounds()).getIntersection(before.getBounds());
    constexpr juce::uint32 kRgb = 0x00FFFFFFu;
    constexpr int kEdgeSteps = 3;
    return BoundsWhere(area,
                       [&](int x, int y)
                       {
                           const juce::Colour pixel = now.getPixelColour(x, y);
                           const juce::Colour was = then.getPixelColour(x, y);
                           const int change = std::max({std::abs(pixel.getRed() - was.getRed()),
                                                        std::abs(pixel.getGreen() - was.getGreen()),
                                                        std::abs(pixel.getBlue() - was.getBlue())});
                           return (pixel.getARGB() & kRgb) == (kMenuBackground & kRgb) && change > kEdgeSteps;
                       });
}

// Runs action (a person's click) and waits for a menu to show inside the
// editor, in area: among the editor's own pixels, where a menu in a window
// of its own would not be. The area the menu took once its picture settled
// (the first frame that shows it may hold it half painted), empty when none
// came.
template <typename Action>
inline juce::Rectangle<int> OpenMenu(Brenvik::vst3host::Vst3Host& host, juce::Rectangle<int> area,
                                     Action action)
{
    const juce::Image before = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
    if (!action())
        return {};
    juce::Image last;
    const juce::Rectangle<int> found = WaitForArea(
        host, [&](const juce::Image& frame) { return MenuArea(before, frame, area); }, last);
    if (found.isEmpty())
    {
        WritePng(last, "MorvEditor-no-menu.png");
        return found;
    }
    return MenuArea(before, host.WaitForEditorFrame(kEditorPaintLimit), area);
}

// Waits until the host reads value changed from before; the value it reads.
inline float WaitForChange(Brenvik::vst3host::Vst3Host& host, const std::string& title, float before)
{
    float now = before;
    Brenvik::testing::WaitFor(
        [&]
        {
            now = host.GetParameter(title);
            return now != before;
        },
        kEditorPaintLimit);
    return now;
}

// Whether look, the pixels of area, differs from frame's there.
inline bool DiffersIn(const juce::Image& look, juce::Point<int> origin, const juce::Image& frame,
                      juce::Rectangle<int> area)
{
    const juce::Image::BitmapData now(look, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData then(frame, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (now.getPixelColour(x - origin.x, y - origin.y) != then.getPixelColour(x, y))
                return true;
    return false;
}

// Waits until the editor's pixels in area differ from frame's; false when
// they did not by the limit. frame becomes the last look. The waiting looks
// take area alone: a look at the whole window, thousands a test, took the
// cores the editor paints on.
inline bool WaitForChangeIn(Brenvik::vst3host::Vst3Host& host, juce::Image& frame, juce::Rectangle<int> area,
                            std::chrono::milliseconds limit = kEditorPaintLimit)
{
    const juce::Image before = frame;
    area = area.getIntersection(before.getBounds());
    const Brenvik::vst3host::X11WindowLooks looks(host.EditorWindow());
    const bool changed = Brenvik::testing::WaitFor(
        [&]
        {
            const std::optional<juce::Image> look = looks.Grab(area);
            if (look && look->getBounds() == area.withZeroOrigin() &&
                !DiffersIn(*look, area.getPosition(), before, area))
                return false;
            frame = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
            return DiffersIn(frame, {}, before, area);
        },
        limit);
    if (!changed)
        frame = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
    return changed;
}

// Chooses the menu entry at entry (window coordinates) as a person does, the
// pointer first: a menu takes no click in its first quarter second, which a
// test is quick enough to meet, so the entry lit by the pointer is taken with
// Return. False when the entry did not light or the menu did not close.
inline bool ChooseMenuEntry(Brenvik::vst3host::Vst3Host& host, const std::string& window,
                            juce::Point<int> entry)
{
    juce::Image unlit = host.WaitForEditorFrame(kEditorPaintLimit, /*settled=*/false);
    if (!Xdotool({"mousemove", "--window", window, std::to_string(entry.x), std::to_string(entry.y)}))
        return false;
    const juce::Rectangle<int> area(entry.x - 20, entry.y - 3, 40, 6);
    if (!WaitForChangeIn(host, unlit, area))
        return false;
    // The next step waits for the menu to close: a click that reached the
    // editor while it still showed would go to it, not under it.
    juce::Image lit = unlit;
    return Xdotool({"key", "Return"}) && WaitForChangeIn(host, lit, area);
}

} // namespace Brenvik::Morv::testing
