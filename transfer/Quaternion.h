#pragma once

#include "toolbox/CVector.h"

// A unit rotation quaternion of floats, w first. Every setter normalises; the zero quaternion becomes
// the identity (1, 0, 0, 0).
class Quaternion
{
public:
    float w = 1, x = 0, y = 0, z = 0;

    Quaternion() = default;
    Quaternion(float w_, float x_, float y_, float z_) { Set(w_, x_, y_, z_); }

    // Stores the four values divided by their length; all four 0 gives the identity.
    void Set(float w_, float x_, float y_, float z_);

    // Adds component-wise, without normalising.
    void Add(float w_, float x_, float y_, float z_)
    {
        w += w_;
        x += x_;
        y += y_;
        z += z_;
    }

    // Set(s w, s x, s y, s z): normalised again.
    Quaternion Scale(float s) const;

    // Set(w / s, ...): normalised again.
    Quaternion Divide(float s) const;

    // The quaternion divided by its length.
    Quaternion Normalised() const;

    // The rotation by angle (radians) about axis; a zero axis gives the identity.
    void FromAxisAngle(const Toolbox::CVector<float>& axis, float angle);

    // Axis and angle (radians) of the normalised quaternion; the identity gives angle 0, axis (0, 0, 0).
    void ToAxisAngle(Toolbox::CVector<float>& axis, float& angle) const;

    // v rotated by this quaternion (taken as normalised).
    Toolbox::CVector<float> Rotate(const Toolbox::CVector<float>& v) const;
};
