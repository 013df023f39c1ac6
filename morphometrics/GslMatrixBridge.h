#pragma once

#include "toolbox/GslHandles.h"
#include "toolbox/MathMatrixBase.h"

// A new GSL matrix of m's dimensions holding m's elements; null when m has no elements or memory ran out.
GslMatrixPtr ToGslMatrix(const MathMatrixBase<double>& m);

// out becomes a matrix of g's dimensions holding g's elements.
void FromGslMatrix(const gsl_matrix& g, MathMatrixBase<double>& out);
