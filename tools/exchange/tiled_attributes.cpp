/*
 * Turns decimal text into a range-checked integer, or into a refusal that quotes at most the first
 * 24 characters of the text.
 */
#include "tools/exchange/tiled_attributes.h"

bool ParseWholeNumber(const std::string& text, const std::string& what, int64_t smallest,
                      int64_t largest, int64_t* value, std::string* reason) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    // Empty text and a lone "-" have no digit and are refused; at most 18 digits keep number below
    // 10^18, so int64_t cannot overflow.
    bool valid = i < text.size() && text.size() - i <= 18;
    int64_t number = 0;
    for (; valid && i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') valid = false;
        number = number * 10 + (text[i] - '0');
    }
    if (negative) number = -number;
    if (!valid || number < smallest || number > largest) {
        *reason = what + " is \"" + text.substr(0, 24) + "\"; it must be " +
                  std::to_string(smallest) + " to " + std::to_string(largest);
        return false;
    }
    *value = number;
    return true;
}
