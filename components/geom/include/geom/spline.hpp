#pragma once
// Spline helpers beyond evaluation: the banded linear solver used by fitting.
#include <optional>
#include <vector>

#include "geom/types.hpp"

namespace geom::spline {

// Solves rows · x = r by Gaussian elimination with partial pivoting inside the detected band;
// none when the system is (numerically) singular. Takes the rows and the right-hand side over.
std::optional<std::vector<double>> solve_banded(std::vector<std::vector<double>> rows, std::vector<double> r);

}  // namespace geom::spline
