#include "ZoomSteps.h"

#include <algorithm>
#include <iterator>

namespace {

const double kSteps[] = { 0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                          1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0 };
// Factors read back from the engine are not exactly the ones set.
const double kTolerance = 0.005;

} // namespace

double zoomIn(double current)
{
    const auto next = std::find_if(std::begin(kSteps), std::end(kSteps),
                                   [current](double step) { return step > current + kTolerance; });
    return next == std::end(kSteps) ? kSteps[std::size(kSteps) - 1] : *next;
}

double zoomOut(double current)
{
    const auto next = std::find_if(std::rbegin(kSteps), std::rend(kSteps),
                                   [current](double step) { return step < current - kTolerance; });
    return next == std::rend(kSteps) ? kSteps[0] : *next;
}
