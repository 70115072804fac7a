#include "wrapperlib/src/model/Params/VstParam.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include <base/source/fstring.h>
#include <utf8cpp/utf8.h>

#include "basictools/math/mapping/ValueText.h"

namespace Brenvik::WrapperLib
{

namespace
{

using Steinberg::Vst::String128;
using Steinberg::Vst::TChar;

constexpr size_t kString128Length = 128;
// Host texts keep room for their terminating zero.
constexpr size_t kMaxTextLength = kString128Length - 1;

std::u16string ToUtf16(const std::string& text)
{
    return utf8::utf8to16(utf8::replace_invalid(text));
}

// Copies at most maxLength units and a terminating zero, never splitting a
// surrogate pair.
void CopyText(const std::u16string& text, TChar* target, size_t maxLength)
{
    size_t length = std::min(text.size(), maxLength);
    if (length > 0 && length < text.size() && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
        --length;
    std::copy_n(text.data(), length, target);
    target[length] = 0;
}

size_t TextLength(const TChar* text, size_t maxLength)
{
    size_t length = 0;
    while (length < maxLength && text[length] != 0)
        ++length;
    return length;
}

// The leading integer of a text, 0 when there is none: optional blanks, an
// optional sign, then digits.
int32_t ParseLeadingInt(const TChar* text, size_t length)
{
    size_t position = 0;
    while (position < length && text[position] < 0x80 && std::isspace(static_cast<int>(text[position])))
        ++position;
    bool negative = false;
    if (position < length && (text[position] == u'-' || text[position] == u'+'))
        negative = text[position++] == u'-';
    int64_t number = 0;
    for (; position < length && text[position] >= u'0' && text[position] <= u'9'; ++position)
        number = std::min<int64_t>(number * 10 + (text[position] - u'0'), int64_t{INT32_MAX} + 1);
    number = negative ? -number : number;
    return static_cast<int32_t>(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
}

// The text of a plain value: 0 to 3 decimals, fewer as it grows.
std::string PlainText(double plain)
{
    const double magnitude = std::fabs(plain);
    const int decimals = magnitude >= 100.0 ? 0 : magnitude >= 10.0 ? 1 : magnitude >= 1.0 ? 2 : 3;
    char text[kString128Length + 1] = {};
    std::snprintf(text, sizeof(text), "%.*lf", decimals, plain);
    return text;
}

} // namespace

bool IsHiddenFromHost(const ParamDescriptor& descriptor)
{
    if (descriptor.mIsMidiChannelParam || descriptor.mVstFlags == kVstMidiCCHelper)
        return true;
    return (descriptor.mVstFlags & kVstProgramChange) == 0 &&
           !descriptor.HasStorageFlag(kSavedInState | kSavedInPreset);
}

int32_t HostFlagsOf(const ParamDescriptor& descriptor)
{
    using Info = Steinberg::Vst::ParameterInfo;
    int32_t flags = descriptor.mVstFlags;
    if (descriptor.mIsDiscrete && descriptor.mItemList != nullptr && descriptor.mItemList->mNames.size() >= 2)
        flags |= Info::kIsList;
    if (IsHiddenFromHost(descriptor))
        flags = (flags & ~(Info::kCanAutomate | Info::kIsReadOnly)) | Info::kIsHidden;
    return flags;
}

VstParam::VstParam(const ParamDescriptor& descriptor, uint32_t id, ParamListenerRegistry* registry)
    : BaseParameter(id, descriptor.mDisplayName, descriptor.mIsDiscrete, descriptor.mItemList,
                    descriptor.mUnit, descriptor.mDefaultValue.GetFloat(), registry),
      mMapping(descriptor.mMapping)
{
    const std::u16string title = ToUtf16(descriptor.mDisplayName);
    info.id = id;
    CopyText(title, info.title, kMaxTextLength);
    // Narrow host displays take the short title where the contents give one.
    CopyText(descriptor.mShortDisplayName.empty() ? title : ToUtf16(descriptor.mShortDisplayName),
             info.shortTitle, kMaxTextLength);
    CopyText(ToUtf16(MappingTools::HostUnitOf(descriptor.mUnit)), info.units, kMaxTextLength);
    const size_t itemCount = mItemList->mNames.size();
    info.stepCount = itemCount >= 2 ? static_cast<Steinberg::int32>(itemCount - 1) : 0;
    info.flags = HostFlagsOf(descriptor);
    info.unitId = 0;
    valueNormalized = mDefault;
    precision = 4;

    Parameter::setNormalized(mDefault);
    // The value a new instance has, which the interface holds to 0..1: the
    // MIDI controller helpers declare -1, "no value yet".
    info.defaultNormalizedValue = valueNormalized;
    mValue.SetFloat(static_cast<float>(valueNormalized));
    PublishValue();
}

void VstParam::SetNormalizedValue(double value)
{
    Parameter::setNormalized(value);
    mValue.SetFloat(static_cast<float>(valueNormalized));
    PublishValue();
}

void VstParam::SetName(const std::string& name)
{
    const std::string& text = name.empty() ? std::string("Undefined") : name;
    mName = text;
    const std::u16string title = ToUtf16(text);
    CopyText(title, info.title, kMaxTextLength);
    CopyText(title, info.shortTitle, kMaxTextLength);
}

void VstParam::SyncValue(const ParamValue& value, ParamSource origin)
{
    const float normalized = value.GetFloat();
    if (origin > ParamSource::kSilent)
        Parameter::setNormalized(normalized);
    else
        valueNormalized = normalized;
}

Steinberg::Vst::ParamValue VstParam::toPlain(Steinberg::Vst::ParamValue valueNormalized) const
{
    if (mDiscrete)
    {
        const auto count = static_cast<int64_t>(mItemList->mNames.size());
        if (count < 1)
            return 0.0;
        const double scaled = std::trunc(static_cast<double>(count) * valueNormalized);
        if (!(scaled > 0.0))
            return 0.0;
        return static_cast<double>(std::min<double>(static_cast<double>(count - 1), scaled));
    }
    return mMapping.ToPlain(static_cast<float>(valueNormalized));
}

Steinberg::Vst::ParamValue VstParam::toNormalized(Steinberg::Vst::ParamValue plainValue) const
{
    if (mDiscrete)
    {
        const auto count = static_cast<int64_t>(mItemList->mNames.size());
        if (count <= 1)
            return 0.0;
        return std::trunc(plainValue) / static_cast<double>(count - 1);
    }
    return mMapping.ToNormalized(static_cast<float>(plainValue));
}

void VstParam::toString(Steinberg::Vst::ParamValue valueNormalized, String128 string) const
{
    std::fill_n(string, kString128Length, TChar{0});
    const double plain = toPlain(valueNormalized);
    if (mDiscrete)
    {
        const auto index = static_cast<size_t>(plain);
        if (index < mItemList->mNames.size())
            CopyText(ToUtf16(mItemList->mNames[index]), string, kMaxTextLength);
        return;
    }
    // The number alone: hosts show the units label beside it.
    const std::string text = PlainText(plain * MappingTools::HostNumberScale(GetUnit()));
    for (size_t i = 0; i < kMaxTextLength && i < text.size(); ++i)
        string[i] = static_cast<TChar>(static_cast<unsigned char>(text[i]));
}

bool VstParam::fromString(const TChar* string, Steinberg::Vst::ParamValue& valueNormalized) const
{
    if (string == nullptr)
        return false;
    const size_t length = TextLength(string, kString128Length);
    // The first number of the text, past what comes before it; "nan" and
    // "inf" name no value, of any parameter.
    double number = 0.0;
    const bool scanned = Steinberg::String(string).scanFloat(number);
    if (!mDiscrete)
    {
        Steinberg::Vst::ParamValue normalized = 0.0;
        if (!scanned || !ToNormalizedInRange(number / MappingTools::HostNumberScale(GetUnit()), normalized))
            return false;
        valueNormalized = ValueShowing(std::u16string_view(string, length), normalized);
        return true;
    }
    if (length == 0)
        return false;
    const std::vector<std::string>& names = mItemList->mNames;
    const auto lastItem = static_cast<size_t>(std::max<Steinberg::int32>(info.stepCount, 0));
    // The item's own spelling first, then any case: a host's text entry
    // with "on" means "On".
    for (const bool anyCase : {false, true})
    {
        for (size_t item = 0; item <= lastItem && item < names.size(); ++item)
        {
            const std::string& name = names[item];
            if (name.size() != length)
                continue;
            if (std::equal(name.begin(), name.end(), string,
                           [anyCase](char byte, TChar unit)
                           {
                               const auto letter = static_cast<unsigned char>(byte);
                               if (unit == letter)
                                   return true;
                               return anyCase && unit < 0x80 &&
                                      std::tolower(static_cast<int>(unit)) ==
                                          std::tolower(static_cast<int>(letter));
                           }))
            {
                valueNormalized = toNormalized(static_cast<double>(item));
                return true;
            }
        }
    }
    // A list takes no "nan" for its first item.
    if (scanned && !std::isfinite(number))
        return false;
    const int32_t item = ParseLeadingInt(string, length);
    if (item > info.stepCount)
        return false;
    valueNormalized = std::clamp(toNormalized(static_cast<double>(item)), 0.0, 1.0);
    return true;
}

Steinberg::Vst::ParamValue VstParam::ValueShowing(std::u16string_view text,
                                                  Steinberg::Vst::ParamValue normalized) const
{
    // The number a text names may fall just outside the values that show
    // it: "10.00" shows values below 10 (two decimals), and the value of 10
    // comes back a hair above, as "10.0". The neighbours on the mapping's
    // own grid of positions find one that shows the text, when there is
    // one near.
    const auto shows = [&](float position)
    {
        String128 shown;
        toString(static_cast<double>(position), shown);
        return text == std::u16string_view(shown);
    };
    // Plus zero: a clamp keeps a minus zero, whose bits lie past 1.
    const float start = static_cast<float>(normalized) + 0.0f;
    if (shows(start))
        return normalized;
    // Positions in [0, 1] order as their bits do; the distance grows by
    // doubling past the first few, so that flat stretches of a curve, where
    // many positions give one value, are crossed too.
    const auto bits = std::bit_cast<uint32_t>(start);
    for (const int64_t direction : {-1, 1})
    {
        for (int64_t distance = 1; distance <= kFarthestNeighbour;
             distance = distance < kNearNeighbours ? distance + 1 : distance * 2)
        {
            const int64_t candidate = static_cast<int64_t>(bits) + direction * distance;
            if (candidate < 0)
                break;
            const auto position = std::bit_cast<float>(static_cast<uint32_t>(candidate));
            if (position > 1.0f)
                break;
            if (shows(position))
                return static_cast<double>(position);
        }
    }
    return normalized;
}

bool VstParam::ToNormalizedInRange(double plain, Steinberg::Vst::ParamValue& valueNormalized) const
{
    // "nan" and "inf" are no value; a number past the range is its end.
    if (!std::isfinite(plain))
        return false;
    const auto first = static_cast<double>(mMapping.ToPlain(0.0f));
    const auto last = static_cast<double>(mMapping.ToPlain(1.0f));
    const double normalized = toNormalized(std::clamp(plain, std::min(first, last), std::max(first, last)));
    if (std::isnan(normalized))
        return false;
    valueNormalized = std::clamp(normalized, 0.0, 1.0);
    return true;
}

} // namespace Brenvik::WrapperLib
