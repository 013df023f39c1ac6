#pragma once

#include <array>

// The glove calibration box: the part of the glove server's space that the hands move in, as minimum
// x, y, z and maximum x, y, z. Glove positions inside it map onto a document's extent.
class CGloveCalibration
{
public:
    using CPosition = std::array<float, 3>;

    // The box stored when nothing is configured: (-7.5, -97, 37) .. (20.8, -69, 77).
    static CGloveCalibration DefaultBox();

    // A box equal to the default box shrunk to three quarters (the Reset command's box).
    CGloveCalibration() { Reset(); }

    // Sets the box to (-3.9625, -93.5, 42) .. (17.2625, -72.5, 72), the default box shrunk to three quarters.
    void Reset();

    // Sets the box to the component-wise minimum and maximum of the two hands' positions.
    void StartFrom(const CPosition& hand0, const CPosition& hand1);

    // Widens the box so that it holds both positions.
    void Grow(const CPosition& hand0, const CPosition& hand1);

    // Shrinks the box about its centre to three quarters of its size on every axis.
    void ShrinkToThreeQuarters();

    // Maps a glove position into a target box. In: target - minimum x, maximum x, minimum y, maximum y,
    // minimum z, maximum z (a document extent). Out: the mapped position. An axis on which the
    // calibration box has no extent maps to the centre of the target on that axis.
    CPosition MapInto(const CPosition& position, const std::array<float, 6>& target) const;

    const CPosition& GetMinimum() const { return m_minimum; }
    const CPosition& GetMaximum() const { return m_maximum; }
    void SetBox(const CPosition& minimum, const CPosition& maximum);

    bool operator==(const CGloveCalibration&) const = default;

private:
    CPosition m_minimum{};
    CPosition m_maximum{};
};
