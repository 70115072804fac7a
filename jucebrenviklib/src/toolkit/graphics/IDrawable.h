#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <juce_graphics/juce_graphics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/graphics/ISharedConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesHolder.h"
#include "jucebrenviklib/src/toolkit/graphics/IScaleSource.h"

namespace Brenvik::JuceBrenvikLib
{

// The base of every drawable: the look of one component as optional
// properties. A property a drawable does not set is taken from its parent
// (hover and disabled drawables override only what they name), else from a
// fixed default. Its rectangle is kept relative to a reference area (the
// owner's local bounds), so it follows the owner's size. The parent, the
// repaint handler and the scale source are not owned. Message thread only.
class IDrawable : public DeclarativeUI::AttributesHolder
{
public:
    // Told when a property of a drawable changes (the component that paints
    // it repaints its area).
    class RepaintHandler
    {
    public:
        virtual ~RepaintHandler() = default;
        virtual void DrawableChanged(IDrawable& drawable) = 0;
    };

    IDrawable() = default;
    virtual ~IDrawable();

    // The drawable's attributes by name (tag "drawable").
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    virtual void Paint(juce::Graphics& g) = 0;
    virtual void InitFromXML(const XmlNode* node, const XmlNode* styleNode, const ISharedConstants& context,
                             std::string_view prefix, bool withBounds) = 0;
    // Reads prefix + "x", "y", "w" and "h"; nothing changes when none is
    // given. A missing x or y is 0, a missing w or h reaches the far edge of
    // the reference.
    virtual void InitBoundsFromXML(const XmlNode* node, const XmlNode* styleNode,
                                   const ISharedConstants& context, std::string_view prefix);
    // A rectangle kept in pixels, for want of a usable reference, becomes
    // relative to this one; its width or height of 0 or less means the
    // reference's.
    virtual void SetReferenceBounds(juce::Rectangle<float> reference);
    // Relative to the first reference along the chain when that has a
    // positive size, else in pixels.
    virtual void SetBounds(juce::Rectangle<float> bounds);
    virtual void SetParent(IDrawable* parent);
    virtual IDrawable* GetParent() const;
    virtual void SetScaleSource(const IScaleSource* source);
    virtual void SetRepaintHandler(RepaintHandler* handler);

    const std::string& GetName() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

    // The GUI scale of the first scale source along the chain; 1 without one.
    float GetScaleFactor() const;
    // The reference along the chain; (0, 0, 0, 0) without one.
    juce::Rectangle<float> GetReferenceBounds() const;
    // The fractions of the reference along the chain; (0, 0, 1, 1) without.
    juce::Rectangle<float> GetRelativeBounds() const;
    // The rectangle that the drawable paints in: its own pixel rectangle when
    // it has one (never inherited), else the relative rectangle scaled by the
    // reference's size. The reference's position is not added: drawables
    // paint in their owner's coordinates.
    juce::Rectangle<float> GetBounds() const;

protected:
    IDrawable(const IDrawable&) = default;
    IDrawable& operator=(const IDrawable&) = default;

    // The value of the first drawable along the chain (itself first) that
    // sets the property; own(drawable) gives a drawable's optional value.
    template <typename T, typename Own> T Resolve(Own own, T fallback) const
    {
        for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->GetParent())
        {
            if (const std::optional<T>& value = own(*drawable))
                return *value;
        }
        return fallback;
    }

    // The same for a length that follows the GUI scale: multiplied by the
    // scale seen from the drawable that holds it.
    template <typename Own> float ResolveScaled(Own own, float fallback) const
    {
        for (const IDrawable* drawable = this; drawable != nullptr; drawable = drawable->GetParent())
        {
            if (const std::optional<float>& value = own(*drawable))
                return *value * drawable->GetScaleFactor();
        }
        return fallback;
    }

    // Stores value in own and notifies, unless own already holds it.
    template <typename T> bool SetProperty(std::optional<T>& own, const T& value)
    {
        if (own.has_value() && *own == value)
            return false;
        own = value;
        NotifyChanged();
        return true;
    }

    // A length in pixels stored in design units.
    bool SetScaledProperty(std::optional<float>& own, float pixels)
    {
        return SetProperty(own, pixels / GetScaleFactor());
    }

    // Tells the first repaint handler along the chain that this drawable
    // changed; nothing when there is none.
    void NotifyChanged();

    const std::optional<juce::Rectangle<float>>& GetOwnAbsoluteBounds() const { return mAbsolute; }

private:
    IDrawable* mParent = nullptr;
    RepaintHandler* mRepaintHandler = nullptr;
    const IScaleSource* mScaleSource = nullptr;
    std::string mName;
    std::optional<juce::Rectangle<float>> mReference;
    // At most one of these is set.
    std::optional<juce::Rectangle<float>> mRelative;
    std::optional<juce::Rectangle<float>> mAbsolute;
};

} // namespace Brenvik::JuceBrenvikLib
