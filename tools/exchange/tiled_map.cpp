/*
 * Joins a relative path to the directory of the file naming it, and words a cell's column and row
 * for messages.
 */
#include "tools/exchange/tiled_map.h"

std::string PathBeside(const std::string& file, const std::string& relative) {
    if (!relative.empty() && relative[0] == '/') return relative;
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return relative;
    return file.substr(0, slash + 1) + relative;
}

std::string CellPlace(int64_t column, int64_t row) {
    return "map cell (" + std::to_string(column) + ", " + std::to_string(row) + ")";
}
