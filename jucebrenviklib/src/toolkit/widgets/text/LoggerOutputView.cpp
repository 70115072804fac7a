#include "jucebrenviklib/src/toolkit/widgets/text/LoggerOutputView.h"

#include <algorithm>
#include <array>
#include <utility>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

struct LevelStyle
{
    const char* name;
    juce::uint32 argb;
};

constexpr std::array<LevelStyle, 7> kLevelStyles{{
    {"debug", 0xFF0000FFu},
    {"info", 0xFF000000u},
    {"notice", 0xFF000000u},
    {"warning", 0xFFFFA500u},
    {"error", 0xFFFF0000u},
    {"except", 0xFF800080u},
    {"assert", 0xFFFF0000u},
}};

// The logger's one output. The logger keeps a plain pointer and may be
// calling it on another thread while a view goes away, so the relay lives
// as long as the process and hands lines to the current view under its
// mutex; a view leaves under the same mutex.
class LogViewRelay : public CLog::Output
{
public:
    static LogViewRelay& Get()
    {
        // Never destroyed: a thread may still log during static destruction.
        static LogViewRelay* relay = new LogViewRelay();
        return *relay;
    }

    void Attach(LoggerOutputView* view)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mView = view;
    }
    // True when view was the current one.
    bool Detach(const LoggerOutputView* view)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mView != view)
            return false;
        mView = nullptr;
        return true;
    }
    bool IsCurrent(const LoggerOutputView* view)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mView == view;
    }

    // Write only queues and logs nothing, so holding the mutex here cannot
    // come back to it.
    void OnLogLine(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mView != nullptr)
            mView->Write(line);
    }

private:
    std::mutex mMutex;
    LoggerOutputView* mView = nullptr;
};

} // namespace

int LoggerOutputView::CodeTok::readNextToken(juce::CodeDocument::Iterator& source)
{
    juce::String line;
    while (!source.isEOF() && source.peekNextChar() != '\n')
        line += source.nextChar();
    for (size_t level = 0; level < kLevelStyles.size(); ++level)
        if (line.contains(kLevelStyles[level].name))
            mLevel = static_cast<int32_t>(level);
    source.skip();
    return mLevel;
}

juce::CodeEditorComponent::ColourScheme LoggerOutputView::CodeTok::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    for (const LevelStyle& style : kLevelStyles)
        scheme.set(style.name, juce::Colour(style.argb));
    return scheme;
}

LoggerOutputView::LoggerOutputView(const std::string& name)
    : SmartComponent(name), mEditor(mDocument, &mTokeniser)
{
    // The level colours are dark: they need a light page.
    mEditor.setColour(juce::CodeEditorComponent::backgroundColourId, juce::Colours::white);
    mEditor.setColour(juce::CodeEditorComponent::defaultTextColourId, juce::Colours::black);
    mEditor.setColour(juce::CodeEditorComponent::lineNumberBackgroundId, juce::Colour(0xFFF0F0F0u));
    mEditor.setColour(juce::CodeEditorComponent::lineNumberTextId, juce::Colour(0xFF808080u));
    mEditor.setColour(juce::CodeEditorComponent::highlightColourId, juce::Colour(0x401E90FFu));
    mEditor.setColour(juce::CaretComponent::caretColourId, juce::Colours::black);
    addAndMakeVisible(mEditor);
}

LoggerOutputView::~LoggerOutputView()
{
    // After this no logging thread reaches the view.
    if (LogViewRelay::Get().Detach(this))
        Logger().SetOutput(nullptr);
    cancelPendingUpdate();
}

LoggerOutputView* LoggerOutputView::Create(const std::string& name)
{
    auto* view = new LoggerOutputView(name);
    view->AttachToLogger();
    return view;
}

void LoggerOutputView::AttachToLogger()
{
    LogViewRelay& relay = LogViewRelay::Get();
    relay.Attach(this);
    Logger().SetOutput(&relay);
}

bool LoggerOutputView::IsAttachedToLogger() const
{
    return LogViewRelay::Get().IsCurrent(this);
}

void LoggerOutputView::Write(const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(mPendingMutex);
        if (mPending.size() >= kMaxPendingLines)
        {
            mPending.pop_front();
            ++mDroppedLines;
        }
        mPending.push_back(line);
    }
    triggerAsyncUpdate();
}

void LoggerOutputView::handleAsyncUpdate()
{
    DrainPendingLines();
}

void LoggerOutputView::DrainPendingLines()
{
    std::deque<std::string> lines;
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(mPendingMutex);
        lines.swap(mPending);
        dropped = std::exchange(mDroppedLines, 0);
    }
    if (lines.empty() && dropped == 0)
        return;
    juce::String text;
    if (dropped != 0)
        text << "... " << static_cast<juce::int64>(dropped) << " log lines dropped\n";
    for (const std::string& line : lines)
        text += juce::String::fromUTF8(line.data(), static_cast<int>(line.size()));
    mEditor.insertTextAtCaret(text);
    TrimOldLines();
}

void LoggerOutputView::TrimOldLines()
{
    const int excess = mDocument.getNumLines() - kMaxShownLines;
    if (excess <= 0)
        return;
    // A tenth more than needed, so that trimming does not follow every line.
    const int removed = std::min(mDocument.getNumLines() - 1, excess + kMaxShownLines / 10);
    mDocument.deleteSection(0, juce::CodeDocument::Position(mDocument, removed, 0).getPosition());
    // The history would otherwise keep every line ever shown.
    mDocument.clearUndoHistory();
}

void LoggerOutputView::UpdateChildrenBounds()
{
    mEditor.setBounds(0, 0, getWidth(), getHeight());
}

} // namespace Brenvik::JuceBrenvikLib
