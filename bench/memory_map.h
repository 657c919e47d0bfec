// What a resident program's developer wants to see of the machine at one
// moment: the memory blocks in order (segment, size, owner, kind) and, for
// every vector that leads into a program's memory, its chain through the
// hook headers, each link named by the program whose memory it is in, down
// to the BIOS or DOS.  A handler without a header names no next one: the
// chain goes on with what the vector held when the handler's program wrote
// it there, as the bench saw it (pc::vector_writes), marked so:
//
//   INT 08h  BRKWATCH 0812:0198 -> (from the write) TICKHORN 0755:0470 -> BIOS F000:0001
//
// and ends, said so, at a handler of which the bench saw no such write.
#pragma once
#include <cstdint>
#include <string>

namespace bench {

class pc;

std::string memory_map(const pc &m);

// Who a far address (segment in the high word) belongs to: a program's name,
// COMMAND for the shell, FREE for memory DOS has given back, BIOS or DOS for
// the bench's own routines and data.
std::string owner_of(const pc &m, uint32_t far);

}  // namespace bench
