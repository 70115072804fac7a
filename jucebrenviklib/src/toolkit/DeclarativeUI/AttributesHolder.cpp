/*
 * Copies attributes between two holders by walking the map of the target and reading each value
 * through the source's entry.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesHolder.h"

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

void AttributesHolder::CopyAttributesFrom(const AttributesHolder& other)
{
    const AttributesMap& own = GetAttributesMap();
    const AttributesMap& others = other.GetAttributesMap();
    // One shared map means one class, so the lookup by name and the type check can be skipped.
    const bool sameClass = &own == &others;
    for (const auto& [name, entry] : own)
    {
        if ((entry.flags & AttributesMap::NotCopied) != 0)
            continue;
        const AttributesMap::Entry* source = &entry;
        if (!sameClass)
        {
            source = others.FindEntry(name);
            if (source == nullptr || source->type != entry.type)
                continue;
        }
        const AttributeValue value = source->getter(other);
        // Only a differing value is written, so unchanged widgets do not
        // repaint.
        if (!(entry.getter(*this) == value))
            entry.setter(*this, value);
    }
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
