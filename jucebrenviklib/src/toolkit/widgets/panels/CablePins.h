#pragma once

#include <cstdint>
#include <string>

#include <juce_graphics/juce_graphics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class IParameterControllerGenerator;
class SShared;
} // namespace DeclarativeUI

// The socket a patch cable plugs into. The cable manager reads which output
// it is connected to from the item index of its discrete parameter. Element
// "cableinput". Message thread only.
class CableInput : public DeclarativeUI::SmartComponent
{
public:
    CableInput(const std::string& name, int32_t paramId, int32_t noneIndex, int32_t bypassIndex);
    ~CableInput() override;

    // Reads "param", "none-index" and "bypass-index"; an unresolved
    // parameter leaves paramId at -1. Throws the readers' CException.
    static CableInput* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    int32_t GetParamId() const { return mParamId; }
    // The item index that means not connected, -1 when none.
    int32_t GetNoneIndex() const { return mNoneIndex; }
    // The item index of the default connection, -1 when none.
    int32_t GetBypassIndex() const { return mBypassIndex; }

protected:
    int32_t mParamId = -1;
    int32_t mNoneIndex = -1;
    int32_t mBypassIndex = -1;
};

// The socket cables leave from, listed as outTarget among the item names of
// the inputs' parameters. Element "cableoutput". Message thread only.
class CableOutput : public DeclarativeUI::SmartComponent
{
public:
    CableOutput(const std::string& name, std::string outTarget);
    ~CableOutput() override;

    // Throws CException without "out-target" or for an unreadable colour.
    static CableOutput* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    const std::string& GetOutTarget() const { return mOutTarget; }
    juce::Colour GetCableColour() const { return mCableColour; }
    void SetCableColour(juce::Colour colour) { mCableColour = colour; }

protected:
    std::string mOutTarget;
    juce::Colour mCableColour{0x00000000u};
};

// A pin that counts the cables it holds and may show a highlight ring. The
// operations do not check bounds: callers ask CanAddCable first.
class IStackableCableIO
{
public:
    // The stack position given to the new cable.
    virtual int AddCable() = 0;
    virtual void RemoveCable() = 0;
    virtual bool CanAddCable() const = 0;
    virtual int GetNbCables() const = 0;

    void SetRingHighlighted(bool highlighted) { mHighlighted = highlighted; }
    bool IsRingHighlighted() const { return mHighlighted; }
    void SetRingHovered(bool hovered) { mHovered = hovered; }
    bool IsRingHovered() const { return mHovered; }

    // The ring colour a "SetHighlightColor" text gives: an unsigned
    // hexadecimal number (leading blanks and 0x allowed, read up to the
    // first other character) as ARGB; transparent white when the text holds
    // no number or one over 64 bits.
    static juce::Colour ParseHighlightColour(const std::string& text);

protected:
    ~IStackableCableIO() = default;

    // Strokes the ring of a pin of that size in colour, when highlighted.
    void DrawHighlightRing(juce::Graphics& g, int width, int height, juce::Colour colour) const;

    bool mHighlighted = false;
    bool mHovered = false;
};

// An input holding at most one cable, with a second parameter kept for the
// view. Element "stackable_cableinput".
class StackableCableInput : public CableInput, public IStackableCableIO
{
public:
    StackableCableInput(const std::string& name,
                        const DeclarativeUI::IParameterControllerGenerator* generator, unsigned int paramId,
                        unsigned int secondParamId);
    ~StackableCableInput() override;

    // Takes entries 0 and 1 of the parameter list; throws CException when
    // it has fewer.
    static StackableCableInput* Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared);

    void DrawBackground(juce::Graphics& g) override;

    int AddCable() override;
    bool CanAddCable() const override;
    void RemoveCable() override;
    int GetNbCables() const override;

    bool IsFree() const { return mIsFree; }
    uint32_t GetSecondParamId() const { return mSecondParamId; }
    juce::Colour GetHighlightColour() const { return mHighlightColour; }

private:
    bool mIsFree = true;
    uint32_t mSecondParamId = 0;
    juce::Colour mHighlightColour =
        juce::Colour::fromHSV(0.0f, 1.0f, 1.0f, 1.0f).withAlpha(static_cast<juce::uint8>(153));
};

// An output holding up to stackMax cables. Element "stackable_cableoutput".
class StackableCableOutput : public CableOutput, public IStackableCableIO
{
public:
    StackableCableOutput(const std::string& name, std::string outTarget, int stackMax);
    ~StackableCableOutput() override;

    // Throws CException without "out-target" or for an unreadable
    // "stack-max" or colour.
    static StackableCableOutput* Create(const XmlNode* node, const std::string& name,
                                        DeclarativeUI::SShared& shared);

    void DrawBackground(juce::Graphics& g) override;

    int AddCable() override;
    bool CanAddCable() const override;
    int GetNbCables() const override;
    void RemoveCable() override;

    int GetStackMax() const { return mStackMax; }
    juce::Colour GetHighlightColour() const { return mHighlightColour; }

private:
    int32_t mCableCount = 0;
    int32_t mStackMax = 1;
    juce::Colour mHighlightColour =
        juce::Colour::fromHSV(0.36f, 1.0f, 1.0f, 1.0f).withAlpha(static_cast<juce::uint8>(153));
};

} // namespace Brenvik::JuceBrenvikLib
