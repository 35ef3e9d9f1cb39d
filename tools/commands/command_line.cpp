/*
 * Turns option text into bounded integers or into the message the user sees. ReadNumber sorts each
 * text into one of three outcomes and the parsers built on it choose the wording, so a malformed
 * number and one beyond its limits are told different things. The outputs are meaningful only when
 * the returned string is empty.
 */
#include "tools/commands/command_line.h"

#include <cstdlib>
#include <cstring>

namespace {

enum class Reading { Good, NotANumber, OutOfRange };

Reading ReadNumber(const std::string& text, int64_t lowest, int64_t highest, int64_t* value) {
    // A sign is read as a number out of range, so "-1" is told its limits.
    const size_t first = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (text.size() == first) return Reading::NotANumber;
    for (size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return Reading::NotANumber;
    }
    // Eighteen digits stay below the int64_t maximum, so strtoll cannot overflow; longer text is
    // out of range even if the extra digits are leading zeros. "+5" stops here too, while a lone
    // "-" has already been rejected as not a number.
    if (first == 1 || text.size() > 18) return Reading::OutOfRange;
    *value = std::strtoll(text.c_str(), nullptr, 10);
    return *value >= lowest && *value <= highest ? Reading::Good : Reading::OutOfRange;
}

std::string Range(int64_t lowest, int64_t highest) {
    return std::to_string(lowest) + " to " + std::to_string(highest);
}

std::string Not(const std::string& text) { return ", not \"" + text + "\""; }

}  // namespace

bool IsHelp(const char* argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

std::string ParseNumber(const std::string& option, const std::string& text, int64_t lowest,
                        int64_t highest, int64_t* value) {
    switch (ReadNumber(text, lowest, highest, value)) {
        case Reading::Good:
            return std::string();
        case Reading::NotANumber:
            return option + " is a whole number" + Not(text);
        case Reading::OutOfRange:
            break;
    }
    return option + " is " + Range(lowest, highest) + Not(text);
}

std::string ParseNumberPair(const std::string& option, const std::string& text, char separator,
                            const char* form, const char* what, int64_t lowest, int64_t highest,
                            int64_t* first, int64_t* second) {
    const size_t at = text.find(separator);
    if (at == std::string::npos) return option + " is " + form + Not(text);
    const Reading a = ReadNumber(text.substr(0, at), lowest, highest, first);
    const Reading b = ReadNumber(text.substr(at + 1), lowest, highest, second);
    // A malformed half wins over one out of range: for sides from 1, "0x" has an empty second half
    // and is told the form, while "0x5" is told the limits.
    if (a == Reading::NotANumber || b == Reading::NotANumber)
        return option + " is " + form + Not(text);
    if (a == Reading::OutOfRange || b == Reading::OutOfRange) {
        return option + " " + what + " are " + Range(lowest, highest) + Not(text);
    }
    return std::string();
}

std::string ParseScreenSize(const std::string& text, int32_t* width, int32_t* height) {
    // Reading into locals leaves width and height untouched on failure; LargestScreenSide keeps
    // the casts within int32_t.
    int64_t w = 0;
    int64_t h = 0;
    const std::string problem =
        ParseNumberPair("--size", text, 'x', "WxH", "sides", 1, LargestScreenSide, &w, &h);
    if (!problem.empty()) return problem;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return std::string();
}
