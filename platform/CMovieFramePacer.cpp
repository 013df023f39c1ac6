/*
 * Turns picture times into repeat counts by comparing the frames due at a time with the frames
 * already counted. CopiesAt advances the running totals, and HoldUntil goes through it to fill the
 * tail.
 */
#include "platform/CMovieFramePacer.h"

#include <cmath>
#include <limits>

namespace Platform
{

int CMovieFramePacer::CopiesAt(double seconds)
{
    // Written as a negated test so that a NaN time, like an earlier one, falls back to m_last.
    if (!(seconds > m_last))
        seconds = m_last;
    m_last = seconds;
    // A picture on its frame's time counts for that frame, whatever the rounding of the product.
    const double due = std::floor(seconds * m_rate + 1e-9) + 1.0;
    // At rate 30 with 3 frames written, 0.2 s gives due 7 and so 4 copies.
    const double copies = due - m_frames;
    if (copies < 1.0)
        return 0;
    const int count = copies > std::numeric_limits<int>::max() / 2 ? std::numeric_limits<int>::max() / 2
                                                                   : static_cast<int>(copies);
    ++m_pictures;
    m_frames += count;
    return count;
}

int CMovieFramePacer::HoldUntil(double seconds)
{
    if (m_pictures == 0)
        return 0;
    const int pictures = m_pictures;
    const int copies = CopiesAt(seconds);
    m_pictures = pictures;
    return copies;
}

double CMovieFramePacer::GetPicturesPerSecond() const
{
    return m_last >= 1.0 ? (m_pictures - 1) / m_last : static_cast<double>(m_rate);
}

bool CMovieFramePacer::RateNotKept() const
{
    return m_last >= 1.0 && GetPicturesPerSecond() < 0.9 * m_rate;
}

} // namespace Platform
