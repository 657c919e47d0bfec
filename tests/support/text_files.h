// Text the end-to-end tests read and compare: a whole file as bytes, text
// with "\n" written the way DOS writes it, and the free-memory line of a MEM
// report.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string read_file(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every "\n" as CR LF.
inline std::string crlf(std::string s) {
    for (size_t at = 0; (at = s.find('\n', at)) != std::string::npos; at += 2) s.replace(at, 1, "\r\n");
    return s;
}

// The "free conventional memory" line of a MEM report, or "" without one.
inline std::string free_conventional(const std::string &mem_report) {
    std::istringstream in(mem_report);
    for (std::string line; std::getline(in, line);)
        if (line.find("free conventional memory") != std::string::npos) return line;
    return {};
}
