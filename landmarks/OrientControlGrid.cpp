/*
 * Orients a control grid in place through the shared 3 x 3 template.
 */
#include "landmarks/OrientControlGrid.h"

#include "landmarks/OrientPatchGrid.h"

void OrientControlGrid(CPatchControlGrid& grid, bool flip, int rotation)
{
    OrientGrid3x3(grid, flip, rotation);
}
