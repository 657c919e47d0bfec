// The bench's DOS: the memory functions 48h, 49h and 4Ah on the arena
// (dos_memory), for the current program.
#pragma once
#include <vector>

#include "bench/dos_core.h"
#include "bench/dos_function.h"

namespace bench {

class dos_memory;
class dos_processes;

class dos_memory_calls {
public:
    dos_memory_calls(dos_core &core, dos_memory &memory, const dos_processes &processes)
        : core_(core), memory_(memory), processes_(processes) {}
    static const std::vector<dos_function<dos_memory_calls>> functions;

private:
    void allocate(dos_call &c);  // 48h
    void free(dos_call &c);      // 49h
    void resize(dos_call &c);    // 4Ah

    dos_core &core_;
    dos_memory &memory_;
    const dos_processes &processes_;
};

}  // namespace bench
