#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/widgets/Flex.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class SShared;

enum class DynaListDisplay : int32_t
{
    Vertical = 0,
    Grid = 1,
};

// One "connect" of the list: made again inside every new row, between the
// row's copies of the two template components.
struct DynaListConnection
{
    std::string src;
    std::string signal;
    std::string dest;
    std::string slot;
};

struct DynaListAttributes
{
    DynaListDisplay display = DynaListDisplay::Vertical;
    int spacing = 0;
    std::string templateName;
    uint64_t initialRowCount = 0;
    std::vector<DynaListConnection> connections;
};

// The view XML's "dynalist": rows made at run time as copies of one hidden
// child, the template, each name prefixed by the row's number, stacked in a
// column fitted to them or placed in a wrapping grid. Message thread only.
class DynaList : public Flex, public DynaListAttributes
{
public:
    // Rows beyond this are refused: each row is a whole component tree.
    static constexpr uint64_t kMaxRows = 4096;

    DynaList(const std::string& name, DynaListAttributes attributes);

    // Throws CException for a missing required attribute or a bad number.
    static DynaListAttributes GetDynaListAttributes(const XmlNode* element, const std::string& name,
                                                    SShared& shared);
    static DynaList* Create(const XmlNode* element, const std::string& name, SShared& shared);

    // Each throws CException when a new row's connection finds no end.
    void ResizeRows(uint64_t count);
    void AddRow();
    void RemoveLastRow();
    void LayoutRows(size_t first);

    const std::vector<SmartComponent*>& GetRows() const { return mRows; }
    SmartComponent* GetTemplate() const { return mTemplate; }

    bool RegisterSlotImpl(const std::string& name) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(SShared& shared) override;
    void InitAsynchronouslyAtTheEnd() override;
    void UpdateChildrenBounds() override;
    void onSmartComponentResized(SmartComponent* component) override;
    void onSmartComponentShowingChanged(SmartComponent* component, bool showing) override;

protected:
    // The copy of a template kind CloneComponent does not know; none here.
    virtual std::unique_ptr<SmartComponent> CreateCustomClone(SmartComponent& original,
                                                              const std::string& name);
    std::unique_ptr<SmartComponent> CloneComponent(SmartComponent& original, const std::string& indexText);

private:
    // A slot's failure is logged: it must not unwind into the sender.
    void RunFromSlot(const char* slot, const std::function<void()>& action);
    void FitHeight(int height);

    bool mLayingOut = false;
    std::vector<SmartComponent*> mRows;
    SmartComponent* mTemplate = nullptr;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
