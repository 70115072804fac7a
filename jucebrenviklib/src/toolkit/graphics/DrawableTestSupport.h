#pragma once

// Shared by the drawable tests: a constant table, XML from text, painting
// into an image and the message of a thrown CException.

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/CException.h"
#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/graphics/ISharedConstants.h"
#include "jucebrenviklib/src/toolkit/graphics/IScaleSource.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib::testing
{

struct TestConstants : ISharedConstants
{
    const ColourConstantMap& GetColourConstants() const override { return colours; }
    const StringConstantMap& GetStringConstants() const override { return strings; }
    const WrapperLib::ArithmeticConstants& GetNumericConstants() const override { return numbers; }
    bool UsesBracketReferences() const override { return brackets; }

    ColourConstantMap colours;
    StringConstantMap strings;
    WrapperLib::ArithmeticConstants numbers;
    bool brackets = true;
};

struct FixedScale : IScaleSource
{
    explicit FixedScale(float s) : scale(s) {}
    float GetUIScale() const override { return scale; }
    float scale;
};

// A parsed document that keeps its text alive.
class Xml
{
public:
    explicit Xml(const std::string& text) : mText(text.begin(), text.end())
    {
        mText.push_back('\0');
        mDocument.parse<0>(mText.data());
    }
    const XmlNode* Root() const { return mDocument.first_node(); }
    const XmlNode* Node(const char* name) const { return Root()->first_node(name); }

private:
    std::vector<char> mText;
    XmlDocument mDocument;
};

inline const std::string kNothingThrown = "nothing thrown";

// The whole text of the CException that call throws: message, then
// "(location:line)".
inline std::string WhatOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const CException& error)
    {
        return error.what();
    }
    return kNothingThrown;
}

// The message alone.
inline std::string ErrorOf(const std::function<void()>& call)
{
    const std::string text = WhatOf(call);
    return text == kNothingThrown ? text : text.substr(0, text.rfind('('));
}

// An image of width x height, transparent, painted by paint. The toolkit's
// caches (typefaces among them) live while some initialiser does.
inline juce::Image Render(int width, int height, const std::function<void(juce::Graphics&)>& paint)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    paint(g);
    return image;
}

// Compares image with its approved picture.
inline void SaveSnapshot(const juce::Image& image, const std::string& name)
{
    EXPECT_TRUE(MatchesApprovedPicture(image, name));
}

} // namespace Brenvik::JuceBrenvikLib::testing
