#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"

namespace Brenvik::JuceBrenvikLib
{

// One parameter id per named position of a widget; -1 where none is bound.
class ParamList
{
public:
    explicit ParamList(std::vector<uint32_t> ids = {}) : mParamIds(std::move(ids)) {}
    const std::vector<uint32_t>& GetParamIds() const { return mParamIds; }

protected:
    std::vector<uint32_t> mParamIds;
};

// A binding for widgets with a fixed set of named parameters (the X and Y of
// a pad): the list keeps one id per position, in step with the binding.
class IViewControlledWithParamList : public ParamList, public IViewControlled
{
public:
    // paramIds holds one id per position, as GetParamIdsFromNames gives it.
    IViewControlledWithParamList(DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<uint32_t>& paramIds,
                                 DeclarativeUI::SmartComponent* component)
        : ParamList(paramIds), IViewControlled(generator, paramIds, component)
    {
    }
    ~IViewControlledWithParamList() override = default;

    void OnParamIdSetAtIdx(size_t index, int32_t paramId) override;

    // The ids of the titled entries (ids, names) placed at the positions
    // whose supportedNames match their titles; count positions, -1 where no
    // title names them. An unknown title throws.
    static std::vector<uint32_t> GetParamIdsFromNames(const DeclarativeUI::SmartComponent* component,
                                                      size_t count,
                                                      const std::vector<std::string>& supportedNames,
                                                      const std::vector<uint32_t>& ids,
                                                      const std::vector<std::string>& names);
    // Throws when nothing is bound at position.
    void CheckRequiredParam(const std::string& componentName, size_t position) const;
};

} // namespace Brenvik::JuceBrenvikLib
