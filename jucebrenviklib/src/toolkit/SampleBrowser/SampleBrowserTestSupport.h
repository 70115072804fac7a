#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib::testing
{

// A short mono WAV file, as the samples folders hold.
inline void WriteSampleWav(const std::filesystem::path& path)
{
    juce::AudioBuffer<float> buffer(1, 64);
    for (int i = 0; i < 64; ++i)
        buffer.setSample(0, i, static_cast<float>(i % 8) / 8.0f);
    auto stream = std::make_unique<juce::FileOutputStream>(juce::File(path.string()));
    ASSERT_TRUE(stream->openedOk()) << path;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        juce::WavAudioFormat().createWriterFor(stream.get(), 44100.0, 1, 16, {}, 0));
    ASSERT_NE(writer, nullptr);
    static_cast<void>(stream.release());
    ASSERT_TRUE(writer->writeFromAudioSampleBuffer(buffer, 0, 64));
}

// The editor's shared "MessagePopup" as view XML, 300 wide.
inline std::string SampleBrowserPopupXml()
{
    std::string children = R"(<smartcomponent title="MessagePopup Title" x="0" y="0" w="300" h="20"/>
        <smartcomponent title="MessagePopup Title Icon" x="0" y="0" w="20" h="20"/>
        <smartcomponent title="MessagePopup Message" x="0" y="20" w="300" h="40"/>)";
    for (int b = 1; b <= 2; ++b)
        children += "<smartcomponent title=\"MessagePopup Buttons " + std::to_string(b) + "\" x=\"" +
                    std::to_string(10 + 100 * (b - 1)) + R"(" y="100" w="80" h="20"/>)";
    return R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" + children +
           "</message-popup>";
}

// Builds the editor's shared "MessagePopup" from view XML into root, as the
// editor builds it, for the lists that ask their questions there.
inline void BuildSampleBrowserPopup(DeclarativeUI::UIBuilder& builder,
                                    DeclarativeUI::testing::ViewFolder& folder,
                                    DeclarativeUI::SmartComponent& root)
{
    root.setBounds(0, 0, 300, 200);
    builder.BuildUI(folder.Write("main.xml", R"(<rootnode syntax_version="2"><components>)" +
                                                 SampleBrowserPopupXml() + "</components></rootnode>"));
    if (!builder.GetLastError().empty())
        throw std::runtime_error(builder.GetLastError());
}

// The left key in samples hands the keyboard focus to banks; once banks
// loses it again, it wants the focus as it did before, whether it did or
// not. Needs both on the display; skips when the X server gives no focus.
template <typename Banks, typename Samples> void ExpectTheFocusWishComesBack(Banks& banks, Samples& samples)
{
    samples.setWantsKeyboardFocus(true);
    samples.grabKeyboardFocus();
    if (!samples.hasKeyboardFocus(false))
        GTEST_SKIP() << "the X server gives the window no keyboard focus";
    for (const bool wanted : {true, false})
    {
        banks.setWantsKeyboardFocus(wanted);
        EXPECT_TRUE(samples.keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
        EXPECT_TRUE(banks.hasKeyboardFocus(false)) << wanted;
        samples.grabKeyboardFocus();
        EXPECT_EQ(banks.getWantsKeyboardFocus(), wanted);
    }
}

// What the list tests build on: a view folder and a root holding the shared
// popup, and a builder for the lists' view XML.
struct SampleListViewRig
{
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::SmartComponent root{"root"};
    DeclarativeUI::UIBuilder builder{nullptr, nullptr, &root, 0};

    SampleListViewRig() { BuildSampleBrowserPopup(builder, folder, root); }

    // Builds components (view XML), after the predefined styles given, from
    // file into root; throws the build's error.
    void BuildComponents(const std::string& file, const std::string& components,
                         const std::string& styles = "")
    {
        builder.BuildUI(folder.Write(file, R"(<rootnode syntax_version="2"><predefined-styles>)" + styles +
                                               "</predefined-styles><components>" + components +
                                               "</components></rootnode>"));
        if (!builder.GetLastError().empty())
            throw std::runtime_error(builder.GetLastError());
    }
    // The built child called name; throws when there is none of type T.
    template <typename T> T& Find(const std::string& name)
    {
        auto* found = dynamic_cast<T*>(root.GetChild(name, true));
        if (found == nullptr)
            throw std::runtime_error("no " + name);
        return *found;
    }
};

} // namespace Brenvik::JuceBrenvikLib::testing
