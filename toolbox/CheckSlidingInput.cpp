/*
 * Tests a sliding request in a fixed order and stops at the first failure, so at most one reason
 * is reported. The curve check runs last and needs a pass over the records.
 */
#include "toolbox/CheckSlidingInput.h"

#include "toolbox/CSimplePointSet.h"
#include "toolbox/CSlidingSpec.h"

#include <algorithm>

namespace
{

bool Refuse(const char* reason, std::string& caption, std::string& message)
{
    caption = "Sliding error";
    message = reason;
    return false;
}

} // namespace

bool CheckSlidingInput(const CSlidingSpec& spec, std::string& caption, std::string& message)
{
    const std::size_t n = static_cast<std::size_t>(spec.StationarySet.GetCount());
    if (static_cast<std::size_t>(spec.SlidSet.GetCount()) != n)
        return Refuse("StationarySet and SlidSet different sizes", caption, message);
    if (spec.Jiggleable.size() != n)
        return Refuse("StationarySet and Jiggleable different sizes", caption, message);
    if (spec.normals.size() != n)
        return Refuse("StationarySet and normals different sizes", caption, message);
    if (n < 4)
        return Refuse("StationarySet size < 4", caption, message);
    if (spec.slidIndices.empty())
        return false;
    // Starting at -1 keeps a request valid when every record has a negative SlideCurve, even with
    // no curves. With 2 curves, a largest index of 1 passes and 2 is refused.
    int largest = -1;
    for (const CUsePoint& record : spec.Jiggleable)
        largest = std::max(largest, static_cast<int>(record.SlideCurve));
    // The sign test comes first because -1 cast to size_t would exceed any curve count.
    if (largest >= 0 && static_cast<std::size_t>(largest) >= spec.Curves.size())
        return Refuse("Curves indexed past max", caption, message);
    return true;
}
