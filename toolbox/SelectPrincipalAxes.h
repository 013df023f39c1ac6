#pragma once

#include "toolbox/CVector.h"
#include "toolbox/MathMatrixBase.h"

// Orders the eigenvectors of a 3 x 3 covariance matrix from the largest eigenvalue to the smallest and
// normalises them. Equal eigenvalues keep their column order, the higher column counting as the larger, so
// an isotropic cloud gives axis 1 = column 2 and axis 3 = column 0. Signs are the eigen-solver's.
// In:  eigenvectors - 3 x 3, column k the eigenvector of eigenvalue k.
//      eigenvalues - 3 x 1 (rows 0..2 of column 0 are read).
// Out: axis1, axis2, axis3 - unit vectors (a zero column stays zero); unchanged when eigenvalues or
//      eigenvectors has no rows or no columns.
void SelectPrincipalAxes(const MathMatrixBase<float>& eigenvectors, const MathMatrixBase<float>& eigenvalues,
                         Toolbox::CVector<float>& axis1, Toolbox::CVector<float>& axis2,
                         Toolbox::CVector<float>& axis3);
