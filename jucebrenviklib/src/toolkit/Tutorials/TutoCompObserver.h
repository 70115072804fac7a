#pragma once

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

// A view of the tutorial editor: told after every change of the edited
// tutorial so that it shows it again.
class TutoCompObserver
{
public:
    virtual ~TutoCompObserver() = default;
    virtual void Update() = 0;
};

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
