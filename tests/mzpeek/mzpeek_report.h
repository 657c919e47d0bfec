// What MZPEEK.EXE prints for a file at proj\mzpeek.exe, worked out from the
// file's bytes on the host: the model that the robustness campaign and the
// dosbox cross-check compare the program's transcript with.
#pragma once
#include <string>

#include "mz_file.h"

namespace mz {

// The path the program opens, as it prints it.
constexpr const char *program_path = "proj\\mzpeek.exe";

// The transcript for `file` ("\n" as in the program's format strings).
std::string report(const bytes &file);

// The transcript when no file is there.
std::string not_found_report();

// Text with every "\n" as CR LF, as it reaches standard output.
std::string crlf(const std::string &text);

}  // namespace mz
