#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class ZoomableComponent;

// The keyboard ruler beside a note grid shown in a zoomable view (element
// "pianoruler"): one row per note, top row highest, a key strip in its
// right half and octave labels at every C. "SetHoveredNote" prints a note's
// name above its row. Mostly vertical drags scroll the view, mostly
// horizontal ones zoom it vertically. Message thread only.
class PianoRuler : public DeclarativeUI::SmartComponent
{
public:
    explicit PianoRuler(const std::string& name);
    ~PianoRuler() override;

    static PianoRuler* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    // "C-2" for 0, "C3" for 60, "G8" for 127.
    static std::string NoteLabel(int note);
    static bool IsBlackKey(int note);

    // Throws CException when "zoomable-comp" names no zoomable view.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

    void SetHoveredNote(int note);
    int GetHoveredNote() const { return mHoveredNote; }
    int GetMinimumNote() const { return mMinimumNote; }
    int GetNoteCount() const { return mNoteCount; }
    float GetMaxZoom() const { return mMaxZoom; }
    ZoomableComponent* GetZoomable() const { return mZoomable; }

protected:
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) override;

private:
    ZoomableComponent* mZoomable = nullptr;
    std::string mZoomableName;
    int32_t mMinimumNote = 0;
    int32_t mNoteCount = 128;
    juce::Point<int> mLastPointer;
    float mMaxZoom = 4.0f;
    int32_t mHoveredNote = -1;
    juce::Colour mWhiteKeysColour{0xffffffffu};
    juce::Colour mBlackKeysColour{0xff000000u};
};

// The velocity read-out beside a velocity lane (element "velocityviewer"):
// a marker line and the number of one velocity, or of the lowest and
// highest, fed by "SetSelectedVelocityRange". Message thread only.
class VelocityViewer : public DeclarativeUI::SmartComponent
{
public:
    explicit VelocityViewer(const std::string& name);
    ~VelocityViewer() override;

    static VelocityViewer* Create(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared);

    void DrawBackground(juce::Graphics& g) override;
    void SetSelectedVelocityRange(int first, int second);
    // The marker's y for velocity v at the current size and scale.
    int MarkerY(int v) const;
    // The label tops of two velocities, lower one first, kept a label apart
    // and inside the height.
    static std::pair<int, int> PlaceLabels(int low, int high, int height, double textHeight);
    float GetNotesHeight() const { return mNotesHeight; }

protected:
    void PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared) override;

private:
    int32_t mFirstVelocity = 0;
    int32_t mSecondVelocity = 0;
    float mNotesHeight = 20.0f;
};

} // namespace Brenvik::JuceBrenvikLib
