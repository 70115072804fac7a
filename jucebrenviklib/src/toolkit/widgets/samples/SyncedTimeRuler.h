#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/TimeRuler.h"

namespace Brenvik::JuceBrenvikLib
{

// A time ruler whose unit is one step of a tempo-synced sequence: a bar has
// resolution steps and four beats, and labels read bar, bar.beat or
// bar.beat.sub counted from 1. Which levels (bars, beats, sub-beats, single
// steps) get ticks and labels follows the zoomed width; ticks run on below
// the strip as faded grid lines for the view under the ruler. Element
// "syncedtimeruler", which also builds the two bound variants below.
class SyncedTimeRuler : public TimeRuler
{
public:
    static constexpr int kLevelCount = 5;
    using Levels = std::array<bool, kLevelCount>;

    SyncedTimeRuler(const std::string& name, int rulerHeight, int length, float defaultZoom, int resolution);

    // Throws CException on a missing or malformed attribute or parameter.
    static TimeRuler* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    static bool IsSupportedResolution(int resolution);
    // 0 bar, 1 beat, 2 to 4 finer subdivisions; resolution is supported.
    static int StepLevel(int resolution, int step);
    // "2", "2.2" or "2.2.2"; empty for steps that carry no label.
    static std::string GetStepLabel(int resolution, int step);

    int GetResolution() const { return mResolution; }
    int GetLength() const { return mLength; }
    const Levels& GetLabelLevels() const { return mLabelLevels; }
    const Levels& GetTickLevels() const { return mTickLevels; }

    void UpdateLabelLevels();
    void UpdateTickLevels();

    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

protected:
    void DrawSynced(juce::Graphics& g);

    int mResolution = 0;
    int mLength = 0;
    Levels mLabelLevels{};
    Levels mTickLevels{};
};

// A synced ruler that its first parameter switches between the musical
// graduation (any item but the first) and the free numeric one.
class SyncableTimeRuler : public SyncedTimeRuler, public IViewControlled
{
public:
    SyncableTimeRuler(const std::string& name, int rulerHeight, int length, float defaultZoom, int resolution,
                      DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<uint32_t>& ids);

    bool IsSynced() const { return mSynced; }
    void ParamChanged(uint32_t paramId) override;
    void DrawBackground(juce::Graphics& g) override;

private:
    std::vector<uint32_t> mSyncParams;
    bool mSynced = false;
};

// A synced ruler whose resolution is chosen by a parameter among seven note
// values; its length counts 32nd notes, so a change of resolution keeps the
// musical length.
class SyncedTimeRulerControlled : public SyncedTimeRuler, public IViewControlled
{
public:
    static const std::array<int, 7>& ResolutionChoices();

    SyncedTimeRulerControlled(const std::string& name, int rulerHeight, int length, float defaultZoom,
                              DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);

    void ParamChanged(uint32_t paramId) override;
};

} // namespace Brenvik::JuceBrenvikLib
