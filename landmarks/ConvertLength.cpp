#include "landmarks/ConvertLength.h"

namespace
{
// Centimetres per unit, indexed by the units code; 0 for codes without a length.
double CentimetresPer(int units)
{
    switch (units)
    {
    case 1:
        return 1.0;
    case 2:
        return 100.0;
    case 3:
        return 2.54;
    case 4:
        return 12.0 * 2.54;
    default:
        return 0.0;
    }
}
} // namespace

float ConvertLength(float length, int fromUnits, int toUnits)
{
    const double from = CentimetresPer(fromUnits);
    const double to = CentimetresPer(toUnits);
    if (fromUnits == toUnits || from == 0.0 || to == 0.0)
        return length;
    return static_cast<float>(length * from / to);
}
