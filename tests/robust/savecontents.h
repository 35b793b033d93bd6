#pragma once

// The two contents that the saver writes in turn, shared by the saver and the
// test that kills it: each file, in each version, is large enough that a kill
// can land in the middle of writing it, and differs in size and text from the
// other version, so a cut or a mix of the two cannot pass for either.
#include <string>
#include <vector>

namespace robust {

inline constexpr int kFileCount = 3;

inline std::vector<std::string> savedLines(int file, int version)
{
    // Lines per file and version: table, report, record.
    static const int kLines[kFileCount][2] = {{20000, 13000}, {6000, 9000}, {4, 4}};
    static const char *const kRecord[2][4] = {{"8", "2", "4", "6"}, {"12345", "0", "6", "6"}};
    std::vector<std::string> lines;
    if (file == 2) {
        lines.assign(std::begin(kRecord[version]), std::end(kRecord[version]));
        return lines;
    }
    const std::string tag = version == 0 ? "old" : "new";
    for (int i = 0; i < kLines[file][version]; ++i)
        lines.push_back("   " + std::to_string(i + 1) + std::string(16, ' ') + tag +
                        " row of file " + std::to_string(file) + std::string(11, ' ') +
                        std::to_string(i % 7));
    return lines;
}

// The bytes of a file that holds the lines: CR LF after each.
inline std::string savedBytes(int file, int version)
{
    std::string bytes;
    for (const std::string &line : savedLines(file, version))
        bytes += line + "\r\n";
    return bytes;
}

} // namespace robust
