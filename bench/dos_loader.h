// Loading a program into the memory block DOS gives it: the .COM loader
// puts the file whole at PSP:0100h; the .EXE loader puts the load module
// after the PSP and patches its relocations.  A loader is made from the
// file, checked first, so that a refusal leaves nothing behind.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/cpu.h"

namespace bench {

class program_loader {
public:
    virtual ~program_loader() = default;
    // Paragraphs the program needs after its PSP: at least, and at most.
    virtual uint32_t least_paragraphs() const = 0;
    virtual uint32_t most_paragraphs() const = 0;
    // Copies the program into the block at `psp` (`size` paragraphs, PSP
    // included) and sets where it starts: CS:IP and SS:SP.
    virtual void load(cpu &c, uint16_t psp, uint16_t size, registers &start) const = 0;
    // After the registers are set: what the start leaves on the stack.
    virtual void prepare_stack(cpu &) const {}
};

// The loader for a file by its contents (an .EXE starts with "MZ" or "ZM");
// null with the reason when the file cannot be loaded.
std::unique_ptr<program_loader> loader_for(std::vector<uint8_t> file, std::string &why);

}  // namespace bench
