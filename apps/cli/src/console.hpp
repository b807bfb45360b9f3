#pragma once
// The console program's spine: parse, dispatch one subcommand, exit status 0, 1 or 2.
#include <string>
#include <vector>

#include "output.hpp"

namespace cli {

int run_subcommand(const std::vector<std::string>& args, RebrandWriter& out, RebrandWriter& err);
int cli_main(int argc, char** argv);

}  // namespace cli
