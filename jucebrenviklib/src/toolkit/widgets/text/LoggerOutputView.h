#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include <juce_gui_extra/juce_gui_extra.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// Shows the plug-in's log while it is written, one line per entry, each
// coloured by the last level word seen in it or above it. Built from
// "logger_output", it receives every line the logger writes until it is
// destroyed or a newer view takes the log over.
//
// Lines may come from any thread, the audio thread included: they are only
// queued there (bounded, the oldest dropped first) and reach the editor on
// the message thread, so no logging thread ever waits for the message
// thread. The editor keeps at most kMaxShownLines lines.
class LoggerOutputView : public DeclarativeUI::SmartComponent, private juce::AsyncUpdater
{
public:
    // Whole lines as tokens; the type is the level whose name the line holds
    // ("debug" 0 ... "assert" 6, case-sensitive, anywhere in the line, the
    // last of that order winning), else the previous line's level.
    class CodeTok : public juce::CodeTokeniser
    {
    public:
        int readNextToken(juce::CodeDocument::Iterator& source) override;
        juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
        int32_t GetLevel() const { return mLevel; }

    private:
        int32_t mLevel = 0;
    };

    static constexpr size_t kMaxPendingLines = 4096;
    static constexpr int kMaxShownLines = 10000;

    explicit LoggerOutputView(const std::string& name);
    ~LoggerOutputView() override;

    // A view that has taken the logger's output over.
    static LoggerOutputView* Create(const std::string& name);
    // Makes this view the logger's output; a previous view stops receiving.
    void AttachToLogger();
    bool IsAttachedToLogger() const;

    // One formatted log line (its newline included); any thread.
    virtual void Write(const std::string& line);
    // Moves the queued lines into the editor at its caret; message thread.
    void DrainPendingLines();

    void UpdateChildrenBounds() override;

    juce::CodeDocument& GetDocument() { return mDocument; }
    juce::CodeEditorComponent& GetEditor() { return mEditor; }
    CodeTok& GetTokeniser() { return mTokeniser; }

private:
    void handleAsyncUpdate() override;
    void TrimOldLines();

    CodeTok mTokeniser;
    juce::CodeDocument mDocument;
    juce::CodeEditorComponent mEditor;

    std::mutex mPendingMutex;
    std::deque<std::string> mPending;
    size_t mDroppedLines = 0;
};

} // namespace Brenvik::JuceBrenvikLib
