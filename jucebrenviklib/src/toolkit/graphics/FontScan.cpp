#include "jucebrenviklib/src/toolkit/graphics/FontScan.h"

#include <thread>

#include <juce_graphics/juce_graphics.h>

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// A scan still running when the module goes is waited for, not left to end
// the process; nothing of it stays allocated.
struct FontScanner
{
    ~FontScanner()
    {
        if (thread.joinable())
            thread.join();
    }
    std::thread thread;
};

std::thread& FontScanThread()
{
    static FontScanner scanner;
    return scanner.thread;
}

} // namespace

void FontScan::Start()
{
    std::thread& thread = FontScanThread();
    if (!thread.joinable())
        thread = std::thread([] { juce::Font::findAllTypefaceNames(); });
}

void FontScan::Finish()
{
    if (std::thread& thread = FontScanThread(); thread.joinable())
        thread.join();
}

} // namespace Brenvik::JuceBrenvikLib
