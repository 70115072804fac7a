#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_extra/juce_gui_extra.h>

#include "jucebrenviklib/src/model/actions/Signals.h"

namespace Brenvik::JuceBrenvikLib
{

// The designer's colour picker beside the editor ("color_selector" among
// the shared components): it edits a list of named colours, steps through
// them with Backspace and Space, writes the list to "color.txt" on the
// desktop after every change and emits "ColorChanged". Message thread only.
class ColorSelector : public juce::DocumentWindow, public Signals, public juce::ChangeListener
{
public:
    struct Entry
    {
        uint32_t colour = 0;
        std::string name;
    };

    static constexpr const char* kTitle = "Color Selector";
    static constexpr const char* kFileName = "color.txt";

    // On the desktop, shown, with the one entry "MyColor" (opaque red)
    // selected.
    ColorSelector();
    ~ColorSelector() override;

    // Backspace steps to the previous entry, else Space to the next one,
    // round the list; the keys are always taken.
    bool keyStateChanged(bool isKeyDown) override;
    // Hides the window; the builder keeps it.
    void closeButtonPressed() override;
    // The picker's colour goes to the selected entry, then the list to the
    // file and "ColorChanged" to whoever listens.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // What keyStateChanged does with the keys held.
    void StepOnHeldKeys(bool backspaceHeld, bool spaceHeld);
    // Shows entry index in the title and the picker; nothing for an index
    // outside the list.
    void Select(int32_t index);
    // One line per entry: name, " : ", the ARGB colour in lower-case
    // hexadecimal without leading zeros.
    std::string ListText() const;
    // The desktop's "color.txt".
    static std::string FilePath();

    const std::vector<Entry>& GetEntries() const { return mEntries; }
    int32_t GetCurrent() const { return mCurrent; }
    juce::ColourSelector& GetPicker() { return mPicker; }

private:
    juce::ColourSelector mPicker;
    std::vector<Entry> mEntries;
    int32_t mCurrent = -1;
    std::unique_ptr<boost::signals2::signal<void()>> mColorChanged;
};

} // namespace Brenvik::JuceBrenvikLib
