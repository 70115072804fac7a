#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/IButton.h"

namespace Brenvik::JuceBrenvikLib
{

// The base of every button feature: a mix-in that a ButtonComposer joins to
// IButton (a switch knob, an icon, a step through a parameter's items...).
// A feature reaches its button only through the two accessors.
//
// The hooks below are not virtual: the composer calls them by name, after
// IButton's own, and a feature with behaviour of its own hides the default
// with a function of the same name.
class ButtonFeature
{
public:
    virtual ~ButtonFeature() = default;
    virtual IButton& GetButton() = 0;
    virtual const IButton& GetButton() const = 0;

    // ---- Hooks, called by the composer ----
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& /*map*/) {}
    void InitSpecificFromXML(const XmlNode* /*node*/, const XmlNode* /*style*/,
                             DeclarativeUI::SShared& /*shared*/)
    {
    }
    void DrawBackground(juce::Graphics& /*g*/) {}
    void PrepareDraw() {}
    void UpdateChildrenBounds() {}
    // A value or state of the feature's own instead of IButton's.
    std::optional<float> GetValueForState(bool /*state*/) { return std::nullopt; }
    std::optional<bool> GetStateFromParam(uint32_t /*paramId*/) { return std::nullopt; }
};

// An IButton joined with one feature; Tag names the kind ("type" of the
// element). IButton's part runs first in construction, attribute reading and
// drawing, the feature's first in destruction. Message thread only.
template <typename Tag, typename Feature> class ButtonComposer : public IButton, public Feature
{
    static_assert(std::is_base_of_v<ButtonFeature, Feature>, "features derive from ButtonFeature");

public:
    ButtonComposer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds)
        : IButton(name, generator, paramIds)
    {
    }
    ~ButtonComposer() override = default;

    IButton& GetButton() override { return *this; }
    const IButton& GetButton() const override { return *this; }

    void DrawBackground(juce::Graphics& g) override
    {
        IButton::DrawBackground(g);
        Feature::DrawBackground(g);
    }
    void UpdateBeforePaint() override
    {
        IButton::UpdateBeforePaint();
        Feature::PrepareDraw();
    }
    void UpdateChildrenBounds() override
    {
        IButton::UpdateChildrenBounds();
        Feature::UpdateChildrenBounds();
    }
    void InitSpecificFromXML(const XmlNode* node, const XmlNode* style,
                             DeclarativeUI::SShared& shared) override
    {
        IButton::InitSpecificFromXML(node, style, shared);
        Feature::InitSpecificFromXML(node, style, shared);
    }
    float GetValueForState(bool state) override
    {
        const std::optional<float> own = Feature::GetValueForState(state);
        return own ? *own : IButton::GetValueForState(state);
    }
    bool GetStateFromParam(uint32_t paramId) override
    {
        const std::optional<bool> own = Feature::GetStateFromParam(paramId);
        return own ? *own : IButton::GetStateFromParam(paramId);
    }

    // IButton's map with the read-only "type" and the feature's entries: one
    // map per composer class.
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override
    {
        static const DeclarativeUI::AttributesMap map = [this]
        {
            DeclarativeUI::AttributesMap result("ibutton", IButton::GetAttributesMap());
            result.DefConstant("type", std::string(Tag::kTypeName));
            Feature::AddAttributesToMap(result);
            return result;
        }();
        return map;
    }
};

// The tags of the composed kinds.
struct MouseGroupButton
{
    static constexpr const char* kTypeName = "mousegroup";
};
struct ToggleSwitch
{
    static constexpr const char* kTypeName = "toggle-switch";
};
struct IconButton
{
    static constexpr const char* kTypeName = "icon";
};
struct IncrementButton
{
    static constexpr const char* kTypeName = "increment";
};

// The button of an "ibutton" element, owned by the caller: a plain IButton
// without "type", else the composed kind the type names (compared exactly),
// bound to the first parameter of "param" when there is one. Its common
// attributes and its own are read later by the UI builder. Throws
// CException for an unknown type or a bad parameter description.
IButton* CreateButton(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

} // namespace Brenvik::JuceBrenvikLib
