#include "processor/SignalRouter.h"

namespace corvane
{

RoutingPlan RoutingPlan::make (std::array<bool, 3> bypassed, bool serial2, bool serial3, std::array<bool, 3> sendToFilter) noexcept
{
    RoutingPlan plan;
    plan.serial2 = serial2;
    plan.serial3 = serial3;

    for (size_t i = 0; i < 3; ++i)
    {
        plan.active[i] = ! bypassed[i];
        plan.reachesMix[i] = plan.active[i];
        plan.anyActive = plan.anyActive || plan.active[i];
    }

    // An output that a later active chain takes as its input in serial mode
    // does not reach the mix itself.
    if (plan.active[2] && serial3)
        plan.reachesMix = { false, false, true };
    else if (plan.active[0] && plan.active[1] && serial2)
        plan.reachesMix[0] = false;

    int numActive = 0;
    for (size_t i = 0; i < 3; ++i)
    {
        plan.toFilter[i] = plan.reachesMix[i] && sendToFilter[i];
        plan.anySent = plan.anySent || plan.toFilter[i];
        if (plan.active[i])
        {
            ++numActive;
            plan.soleChain = (int) i;
        }
    }
    if (numActive != 1)
        plan.soleChain = -1;

    return plan;
}

} // namespace corvane
