#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "engine/framework/ModuleParam.h"
#include "engine/framework/SharedConstantTables.h"

namespace Brenvik::dsp
{

// The point table and curve of a multi-segment function shape: up to
// PointCount points joined by curved segments, the last active point always
// at the end of the cycle. Derived is the generator that owns the
// parameters; the helper's parameters start at FirstParam.
//
// Derived provides GetParameterValue(index) and WriteFeedback(index, value);
// the helper writes its playback feedback through the latter so the owner's
// observers hear of it.
template <uint32_t PointCount, typename Derived, uint32_t FirstParam, bool RandomizePoints>
class FunctionHelper
{
    static_assert(PointCount >= 2 && PointCount <= 64);
    static_assert(!RandomizePoints, "only the generator without point randomization exists");

public:
    static constexpr uint32_t kPointCount = PointCount;
    static constexpr uint32_t kSegmentCount = PointCount - 1;

    enum FunctionParam : uint32_t
    {
        kLastActivePointIndex = FirstParam,
        kRandomAmount,
        kBipolar,
        kScale,
        kFeedbackNextPoint,
        kFeedbackPositionInSegment,
        kTensionMode,
        kPointX,
        kPointY = kPointX + PointCount,
        kTension = kPointY + PointCount,
        kRandomX = kTension + kSegmentCount,
        kRandomY = kRandomX + PointCount,
        kCntrlSrc = kRandomY + PointCount,
        kOutputValue,
        kSmooth,
        kDestination,
        kAmount,
        kGateOut,
        kConfResetToLastAfterOneIsFinished,
        kFunctionParamEnd,
    };

    // Beyond these magnitudes a segment in exponential mode is a step.
    static constexpr float kStepTension = 1000.0f;
    // Below this magnitude a segment in exponential mode is a straight line.
    static constexpr float kStraightTension = 0.0001f;

    // The records of the helper's parameters, in index order from FirstParam.
    static std::vector<ModuleParam> Records()
    {
        std::vector<ModuleParam> records;
        records.reserve(kFunctionParamEnd - FirstParam);
        records.emplace_back("LastActivePointIndex", PointCount, 0.0f, 1.0f);
        records.emplace_back("RandomAmount");
        records.emplace_back("Bipolar", 2, 0.0f, 1.0f);
        records.emplace_back("Scale", MappingTools::kMappingLinear, false, -1.0f, 1.0f, 0.0f, 0.0f);
        records.emplace_back("FeedbackNextPoint", PointCount, 0.0f, 1.0f);
        records.emplace_back("FeedbackPositionInSegment");
        records.emplace_back("TensionMode", 2, 0.0f, 1.0f);
        AppendNumbered(records, "PointX", PointCount);
        AppendNumbered(records, "PointY", PointCount);
        for (uint32_t k = 0; k < kSegmentCount; ++k)
            records.emplace_back(NumberedName("Tension", k), MappingTools::kMappingLinear, false,
                                 -kStepTension, kStepTension, 0.0f, 0.0f);
        AppendNumbered(records, "RandomX", PointCount);
        AppendNumbered(records, "RandomY", PointCount);
        records.emplace_back("CntrlSrc");
        records.emplace_back("OutputValue", MappingTools::kMappingLinear, false, -1.0f, 1.0f, 0.0f, 0.0f);
        records.emplace_back("Smooth", MappingTools::kMappingLinear, false, 0.00001f, 1.0f, 0.0f, 0.0f);
        records.emplace_back("Destination");
        records.emplace_back("Amount", MappingTools::kMappingLinear, false, -1.0f, 1.0f, 0.0f, 0.0f);
        records.emplace_back("GateOut");
        records.emplace_back("ConfResetToLastAfterOneIsFinished");
        return records;
    }

    // Rebuilds the table of the active points from the parameters. The
    // effective positions never decrease and stay inside the cycle; the last
    // active point sits at its end. Audio thread.
    void RebuildPointTable()
    {
        Derived& self = Self();
        const float last = self.GetParameterValue(kLastActivePointIndex);
        // A real value written past the last step (or NaN) is held to the table.
        lastPoint =
            last >= 1.0f ? static_cast<uint64_t>(std::min(last, static_cast<float>(kSegmentCount))) : 0;
        for (uint64_t k = 0; k < lastPoint; ++k)
        {
            if (k == 0)
            {
                pointX[0] = 0.0f;
            }
            else
            {
                const float x = self.GetParameterValue(kPointX + static_cast<uint32_t>(k));
                const float previous = pointX[k - 1];
                pointX[k] = x > previous ? std::min(x, 1.0f) : previous;
            }
            pointY[k] = self.GetParameterValue(kPointY + static_cast<uint32_t>(k));
            tension[k] = self.GetParameterValue(kTension + static_cast<uint32_t>(k));
        }
        pointX[lastPoint] = 1.0f;
        pointY[lastPoint] = self.GetParameterValue(kPointY + static_cast<uint32_t>(lastPoint));
        UpdateSegmentSlopes();
        // A level is a point's or lies between two, give or take the rounding
        // of a curve; a table with a value that is not finite has no bound.
        levelBound = 0.0f;
        for (uint64_t k = 0; k <= lastPoint; ++k)
        {
            const bool finite = std::isfinite(pointX[k]) && std::isfinite(pointY[k]) &&
                                (k == lastPoint || std::isfinite(tension[k]));
            levelBound =
                finite ? std::max(levelBound, std::abs(pointY[k])) : std::numeric_limits<float>::quiet_NaN();
        }
        levelBound *= 1.0001f;
    }

    // No output of the curve, held or evaluated, is farther from 0 than this
    // (NaN when a point is NaN).
    float OutputBound() const { return std::abs(scale) * (2.0f * levelBound + 1.0f); }

    // Straight-line slopes of the active segments, from the effective
    // positions: the raw position of the last point (usually 0) or one below
    // its predecessor would send the line the wrong way. Audio thread.
    void UpdateSegmentSlopes()
    {
        for (uint64_t k = 0; k < lastPoint; ++k)
        {
            const float dx = pointX[k + 1] - pointX[k];
            segmentSlope[k] = dx != 0.0f ? (pointY[k + 1] - pointY[k]) / dx : 0.0f;
        }
    }

    // The curve's value at phase (cycles, 0 to 1), bipolar and scaled; also
    // publishes the segment being played as feedback. Audio thread.
    float Evaluate(float phase)
    {
        Derived& self = Self();
        const float tensionMode = self.GetParameterValue(kTensionMode);
        const uint64_t n = lastPoint;
        const float p = std::clamp(phase, 0.0f, pointX[n]);

        uint64_t i = 1;
        while (i <= n && !(p < pointX[i]))
            ++i;
        const uint64_t s = i - 1;

        float level = 0.0f;
        float position = 1.0f;
        uint64_t next = n;
        if (s == n)
        {
            level = pointY[n];
        }
        else
        {
            const float x0 = pointX[s];
            const float x1 = pointX[i];
            level = SegmentLevel(s, p, x0, x1, tensionMode);
            position = x1 > x0 ? std::clamp((p - x0) / (x1 - x0), 0.0f, 1.0f) : 1.0f;
            next = std::min(i, n);
        }

        self.WriteFeedback(kFeedbackPositionInSegment, position);
        self.WriteFeedback(kFeedbackNextPoint, static_cast<float>(next));
        return MapLevel(level);
    }

    // A level 0..1 as the output sees it: bipolar -1..1 when "Bipolar" is
    // on, and scaled; a negative scale turns a unipolar shape upside down
    // inside 0..|scale|. Audio thread.
    float MapLevel(float level)
    {
        if (Self().GetParameterValue(kBipolar) >= 0.5f)
            return (2.0f * level - 1.0f) * scale;
        return scale < 0.0f ? level * scale - scale : level * scale;
    }

    // cos(x) for |x| up to pi by a rational approximation, about 5e-5 off at
    // the ends of the range.
    static float FastCos(float x)
    {
        const float s = x * x;
        const float numerator = 39251520.0f + s * (-18471600.0f + s * (1075032.0f + s * -14615.0f));
        const float denominator = 39251520.0f + s * (1154160.0f + s * (16632.0f + s * 127.0f));
        return numerator / denominator;
    }

    float scale = 1.0f;
    std::array<float, PointCount> pointX = {};
    std::array<float, PointCount> pointY = {};
    std::array<float, kSegmentCount> tension = {};
    std::array<float, kSegmentCount> segmentSlope = {};
    uint64_t lastPoint = 2;
    // The largest magnitude of an active point's level.
    float levelBound = 0.0f;

private:
    static constexpr float kPi = 3.14159265f;

    Derived& Self() { return static_cast<Derived&>(*this); }

    // "PointX0", "PointX1", ...: the index in decimal without leading zeros.
    static std::string NumberedName(const char* prefix, uint32_t k)
    {
        std::string text(prefix);
        text += std::to_string(k);
        return text;
    }

    static void AppendNumbered(std::vector<ModuleParam>& records, const char* prefix, uint32_t count)
    {
        for (uint32_t k = 0; k < count; ++k)
            records.emplace_back(NumberedName(prefix, k));
    }

    // The level inside segment s (from x0 to x1 > x0) at p.
    float SegmentLevel(uint64_t s, float p, float x0, float x1, float tensionMode) const
    {
        const float y0 = pointY[s];
        const float y1 = pointY[s + 1];
        if (x1 == x0)
            return y0;
        const float t = tension[s];
        const float low = std::min(y0, y1);
        const float high = std::max(y0, y1);

        if (tensionMode == 1.0f)
        {
            // S-curve: the tension sets the steepness of a raised cosine.
            const float u = (p - x0) / (x1 - x0);
            const float e = CurveExponentScale * (1000.0f * std::exp(0.0015f * std::abs(t)) - 1000.0f) + 1.0f;
            const float shape = t >= 0.0f ? (1.0f - FastCos(kPi * std::pow(u, e))) * 0.5f
                                          : (1.0f + FastCos(kPi * std::pow(1.0f - u, e))) * 0.5f;
            return y0 + (y1 - y0) * std::clamp(shape, 0.0f, 1.0f);
        }
        if (tensionMode != 0.0f)
            return 0.0f;

        if (std::abs(t) < kStraightTension)
            return std::clamp(y0 + (p - x0) * segmentSlope[s], low, high);
        // Extreme tensions hold one level and jump at the other end.
        if (t >= kStepTension)
            return y0;
        if (t <= -kStepTension)
            return y1;
        const float a = -std::abs(t);
        const float norm = std::expm1(a);
        float level;
        if (t < 0.0f)
        {
            // Fast start, slow end.
            const float f = (p - x0) / (x1 - x0);
            level = y0 + (y1 - y0) * std::expm1(a * f) / norm;
        }
        else
        {
            // Slow start, fast end.
            const float f = (x1 - p) / (x1 - x0);
            level = y1 + (y0 - y1) * std::expm1(a * f) / norm;
        }
        return std::clamp(level, low, high);
    }
};

} // namespace Brenvik::dsp
