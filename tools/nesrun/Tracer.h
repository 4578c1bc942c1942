// CPU trace lines in the layout of the public nestest.log: opcode address, instruction bytes,
// disassembly, then A X Y P SP and the CPU cycle count before the instruction. It shows the
// real CPU's view: the opcode's address (REG_PC holds one less), SP as its low byte and P with
// bit 5 set and bit 4 clear.
#pragma once

#include <cstdint>
#include <string>

namespace octopad {

class Cpu;

class Tracer {
  public:
    static std::string line(const Cpu& cpu, uint64_t cycles);
    static std::string disassemble(const Cpu& cpu, int32_t address);
    // A byte of the address space without side effects (registers read as 0).
    static int32_t peek(const Cpu& cpu, int32_t address);
};

} // namespace octopad
