// Seeded, reproducible damage to MZ files for mzpeek's robustness campaign.
// The same seed gives the same file on every machine: the random numbers
// come from a fixed generator and are turned into ranges by plain
// arithmetic, not by the standard library's distributions.
#pragma once
#include <cstdint>
#include <string>

#include "mz_file.h"

namespace mz {

struct mutation {
    bytes file;
    std::string what;  // the steps taken, to read in a failure message
};

// A file made from one of a few well-formed ones (the worked example, short
// and long numbered tables) by one to four steps: header words set to edge
// values or random ones, the file cut or extended, table entries pointed at
// the end of the file or elsewhere, bytes overwritten.
mutation mutate(uint64_t seed);

}  // namespace mz
