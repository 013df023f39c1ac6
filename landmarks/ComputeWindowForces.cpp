/*
 * Runs the three-point force calculation along four lines that cross in the centre of a 3 x 3
 * window and adds up the results per cell. Each outer cell lies on one line and the centre on all
 * four, which is why the centre is scaled differently at the end.
 */
#include "landmarks/ComputeWindowForces.h"

#include "landmarks/ComputeTripleForces.h"

namespace
{
struct CCell
{
    int row, column;
};

// The four lines of three cells through the centre, each from one end to the other.
constexpr CCell kLines[4][3] = {
    {{0, 1}, {1, 1}, {2, 1}}, {{1, 0}, {1, 1}, {1, 2}}, {{0, 0}, {1, 1}, {2, 2}}, {{0, 2}, {1, 1}, {2, 0}}};

bool Is3x3(int columns, int rows)
{
    return columns == 3 && rows == 3;
}
} // namespace

CTwoDimensionalArrayNoInit<Toolbox::CVector<float>>
ComputeWindowForces(const CTwoDimensionalArrayNoInit<Toolbox::CRay<float>>& rays,
                    const CTwoDimensionalArrayNoInit<bool>& placed)
{
    // Vector elements start at zero.
    CTwoDimensionalArrayNoInit<Toolbox::CVector<float>> forces;
    // Allocated before the size check, so that input of another size still gets a zero grid
    // matching rays.
    forces.Allocate(rays.GetColumns(), rays.GetRows());
    if (!Is3x3(rays.GetColumns(), rays.GetRows()) || !Is3x3(placed.GetColumns(), placed.GetRows()))
        return forces;
    for (const auto& line : kLines)
    {
        Toolbox::CVector<float> f[3];
        ComputeTripleForces(rays.At(line[0].row, line[0].column), rays.At(line[1].row, line[1].column),
                            rays.At(line[2].row, line[2].column), placed.At(line[0].row, line[0].column),
                            placed.At(line[1].row, line[1].column), placed.At(line[2].row, line[2].column),
                            f[0], f[1], f[2]);
        // Adds rather than assigns, because each line contributes its own f[1] to the centre.
        for (int k = 0; k < 3; ++k)
            forces.At(line[k].row, line[k].column) += f[k];
    }
    // The loop below scales the centre again, so it ends at 1/16 of its sum: four centre forces of
    // 1 give 0.25, the same as a single force of 1 on an outer cell.
    forces.At(1, 1) *= 0.25f;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            forces.At(row, column) *= 0.25f;
    }
    return forces;
}
