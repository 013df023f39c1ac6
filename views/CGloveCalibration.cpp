/*
 * Keeps a box around the space two hands have reached and maps positions in it linearly onto
 * another box, each axis on its own. A calibration starts from both hands, grows with later
 * positions and can then be shrunk.
 */
#include "views/CGloveCalibration.h"

#include <algorithm>

CGloveCalibration CGloveCalibration::DefaultBox()
{
    CGloveCalibration box;
    box.SetBox({-7.5f, -97.0f, 37.0f}, {20.8f, -69.0f, 77.0f});
    return box;
}

void CGloveCalibration::Reset()
{
    // On x the default box has centre 6.65 and size 28.3; three quarters is 21.225, giving about
    // -3.9625 to 17.2625.
    m_minimum = {-3.9624996f, -93.5f, 42.0f}; // the default box shrunk to three quarters in float
    m_maximum = {17.262499f, -72.5f, 72.0f};
}

void CGloveCalibration::SetBox(const CPosition& minimum, const CPosition& maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

// Drops the former box. Sorting per axis keeps minimum at or below maximum, whichever hand is
// further left.
void CGloveCalibration::StartFrom(const CPosition& hand0, const CPosition& hand1)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        m_minimum[axis] = std::min(hand0[axis], hand1[axis]);
        m_maximum[axis] = std::max(hand0[axis], hand1[axis]);
    }
}

void CGloveCalibration::Grow(const CPosition& hand0, const CPosition& hand1)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        m_minimum[axis] = std::min({m_minimum[axis], hand0[axis], hand1[axis]});
        m_maximum[axis] = std::max({m_maximum[axis], hand0[axis], hand1[axis]});
    }
}

void CGloveCalibration::ShrinkToThreeQuarters()
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // Centre and size are both taken before either bound is overwritten.
        const float centre = (m_minimum[axis] + m_maximum[axis]) / 2.0f;
        const float size = (m_maximum[axis] - m_minimum[axis]) * 0.75f;
        m_minimum[axis] = centre - size / 2.0f;
        m_maximum[axis] = centre + size / 2.0f;
    }
}

CGloveCalibration::CPosition CGloveCalibration::MapInto(const CPosition& position,
                                                        const std::array<float, 6>& target) const
{
    CPosition mapped{};
    for (int axis = 0; axis < 3; ++axis)
    {
        const float targetMin = target[2 * axis];
        const float targetMax = target[2 * axis + 1];
        const float extent = m_maximum[axis] - m_minimum[axis];
        // Avoids dividing by zero on a flat axis. Otherwise z 57 in 42..72 lands halfway, and
        // positions outside the box map outside the target.
        if (extent == 0.0f)
            mapped[axis] = (targetMin + targetMax) / 2.0f;
        else
            mapped[axis] = targetMin + (targetMax - targetMin) * (position[axis] - m_minimum[axis]) / extent;
    }
    return mapped;
}
