#pragma once

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class AttributesMap;

// An object whose attributes can be read and written by name through the
// map of its class. It holds no attribute state of its own.
class AttributesHolder
{
public:
    virtual ~AttributesHolder() = default;

    // The map of the object's class; built once, never changed afterwards.
    virtual const AttributesMap& GetAttributesMap() const = 0;

    // Writes every copyable attribute of other that this object's class
    // shares (same name, same type) and whose value differs. An exception
    // stops the copy; what was copied before it stays.
    void CopyAttributesFrom(const AttributesHolder& other);

protected:
    AttributesHolder() = default;
    AttributesHolder(const AttributesHolder&) = default;
    AttributesHolder& operator=(const AttributesHolder&) = default;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
