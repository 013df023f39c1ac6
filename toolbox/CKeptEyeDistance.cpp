#include "toolbox/CKeptEyeDistance.h"

#include <cmath>

float CKeptEyeDistance::Resize(float current, double wholeBefore, double wholeAfter)
{
    // The eye still where a resize put it: the user has not zoomed since.
    const bool untouched =
        m_movedBack && std::fabs(current - m_setTo) <= 1e-5f * std::fmax(1.0f, std::fabs(m_setTo));
    const float chosen = untouched ? m_chosen : current;
    // A box the user zoomed into (not whole now) is left as it is.
    const bool keepWhole = untouched || (std::isfinite(wholeBefore) && current >= wholeBefore - 1e-4);
    float distance = chosen;
    if (keepWhole && std::isfinite(wholeAfter) && wholeAfter > distance)
        distance = static_cast<float>(wholeAfter);
    m_movedBack = distance != chosen;
    m_chosen = chosen;
    m_setTo = distance;
    return distance;
}
