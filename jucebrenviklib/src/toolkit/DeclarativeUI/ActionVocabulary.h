#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class ISmartComponentListener;
class SShared;
class SmartComponent;
class UIBuilder;

// What the creator of one action element receives.
struct ActionCreation
{
    const XmlNode* element = nullptr;
    // "title", constants substituted.
    const std::string& title;
    SShared& shared;
    // Gives the preset manager to the actions that need it.
    UIBuilder& builder;
    // The component named by "component", for the entries that drive one;
    // null for the others.
    SmartComponent* component = nullptr;
};

// The new action, owned by the caller, or null when none could be made.
using ActionCreator = std::unique_ptr<ISmartComponentListener> (*)(const ActionCreation&);

// How the builder treats an action element beyond creating it.
enum class ActionHandling : uint8_t
{
    Plain,
    // Its "component" is looked up (required) before the creator runs.
    DrivesComponent,
    // Kept in the builder's layout list as well.
    Layout,
    // Built by the accessibility layers, never registered nor timed.
    AccessibilityLayer,
    // The builder's tutorial action; a null result is no error.
    Tutorial,
};

struct ActionVocabularyEntry
{
    uint64_t key = 0;
    std::string_view name;
    ActionHandling handling = ActionHandling::Plain;
    // Null while the action's class is not part of the library: such
    // elements are logged and skipped, so that views naming them still build.
    ActionCreator creator = nullptr;
};

// Every action element name, sorted by key.
std::span<const ActionVocabularyEntry> GetActionVocabulary();

// The entry whose key is the tag hash of name; null for a name no entry
// holds, the empty name included.
const ActionVocabularyEntry* FindActionEntry(std::string_view name);

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
