/*
 * Passes the arguments after the program name to RunHost and returns its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "HostCommandLine.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return Brenvik::vst3host::RunHost(args, std::cout, std::cerr);
}
