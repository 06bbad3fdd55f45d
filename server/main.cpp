/*
 * Hands the arguments after the program name and the standard streams to runCommandLine.
 */
#include <iostream>

#include "server/CommandLine.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vum::server::runCommandLine(args, std::cin, std::cout, std::cerr);
}
