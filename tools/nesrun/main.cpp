// nesrun: the headless command-line runner of the Octopad emulator core.
#include "tools/nesrun/Nesrun.h"

#include <iostream>

// Parses the arguments and hands them to the runner, whose return value becomes the exit status; a
// UsageError while parsing ends the program before a runner exists.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    octopad::NesrunOptions options;
    try {
        options = octopad::NesrunOptions::parse(args);
    } catch (const octopad::UsageError& e) {
        std::cerr << "nesrun: " << e.what() << "\n";
        return octopad::Nesrun::EXIT_BAD_INPUT;
    }
    octopad::Nesrun runner(std::move(options), std::cout, std::cerr);
    return runner.run();
}
