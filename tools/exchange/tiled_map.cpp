#include "tools/exchange/tiled_map.h"

std::string PathBeside(const std::string& file, const std::string& relative) {
    if (!relative.empty() && relative[0] == '/') return relative;
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return relative;
    return file.substr(0, slash + 1) + relative;
}

bool AcceptMapKind(const std::string& mapPath, const std::string& orientation, bool infinite,
                   std::string* reason) {
    if (orientation != "orthogonal") {
        *reason = mapPath + ": the map is " +
                  (orientation.empty() ? "of no orientation" : orientation) +
                  "; only orthogonal maps are read";
        return false;
    }
    if (infinite) {
        *reason = mapPath +
                  ": the map is infinite; the demo needs a fixed size (untick Infinite in "
                  "Tiled's Map Properties)";
        return false;
    }
    return true;
}

std::string CellPlace(int64_t column, int64_t row) {
    return "map cell (" + std::to_string(column) + ", " + std::to_string(row) + ")";
}
