#include "src/console.hpp"

int main(int argc, char** argv) { return cli::cli_main(argc, argv); }
