/*
 * Converts between one byte string and the separate files of a load. SplitLoadStepInput cuts an
 * input into views of each file, and PackLoadStepInput builds such an input from whole files. The
 * two must keep the same layout, lengths first and the options byte right after them, or packed
 * seeds would split wrongly.
 */
#include "fuzz/load_step_input.h"

#include <algorithm>

std::string LoadStepScreenName(bool smallScreen) {
    const ProgramDescription& program = LoadStepProgram(smallScreen);
    return std::to_string(program.frameWidth) + "x" + std::to_string(program.frameHeight);
}

LoadStepInput SplitLoadStepInput(const uint8_t* data, size_t size) {
    uint8_t header[LoadStepHeaderBytes] = {};
    std::copy(data, data + std::min(size, LoadStepHeaderBytes), header);
    const uint8_t options = header[4 * LoadStepFileCount];

    LoadStepInput input{};
    input.smallScreen = (options & LoadStepSmallScreen) != 0;
    size_t offset = std::min(size, LoadStepHeaderBytes);
    for (int i = 0; i < LoadStepFileCount; ++i) {
        const uint8_t* field = header + 4 * i;
        const size_t announced =
            static_cast<size_t>(field[0]) | (static_cast<size_t>(field[1]) << 8) |
            (static_cast<size_t>(field[2]) << 16) | (static_cast<size_t>(field[3]) << 24);
        input.bytes[i] = data + offset;
        // The offset never passes size, so the subtraction cannot wrap. With 10 bytes left, an
        // announced 300 becomes 10 and the files after it get size 0.
        input.sizes[i] = std::min(announced, size - offset);
        input.present[i] = (options & LoadStepLeaveOut(i)) == 0;
        offset += input.sizes[i];
    }
    return input;
}

std::vector<uint8_t> PackLoadStepInput(const std::vector<uint8_t> (&files)[LoadStepFileCount],
                                       uint8_t options) {
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& file : files) {
        const uint32_t length = static_cast<uint32_t>(file.size());
        for (int shift = 0; shift < 32; shift += 8) {
            // Low byte first: a length of 300 goes out as 44, 1, 0, 0.
            out.push_back(static_cast<uint8_t>(length >> shift));
        }
    }
    out.push_back(options);
    for (const std::vector<uint8_t>& file : files) out.insert(out.end(), file.begin(), file.end());
    return out;
}
