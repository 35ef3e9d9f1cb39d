/*
 * Finds a file name's format by trying the table's endings in order; the first match wins.
 */
#include "assets/image_format.h"

#include <cstring>

namespace {

bool EndsWith(const std::string& name, const char* ending) {
    const size_t length = std::strlen(ending);
    if (name.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        char c = name[name.size() - length + i];
        // Only the name's letters A to Z are lowered, so "A.PNG" matches ".png" but an ending with
        // capitals would never match.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

}  // namespace

ImageFormat ImageFormatForName(const std::string& fileName) {
    for (const ImageFormatEnding& entry : ImageFormatEndings) {
        if (EndsWith(fileName, entry.ending)) return entry.format;
    }
    return ImageFormat::None;
}
