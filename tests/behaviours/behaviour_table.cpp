/*
 * Turns a Markdown table found in prose into rows, and on the first fault gives up with a reason
 * that names the source and the line. The lines go through three stages: search for the header,
 * demand the line of dashes right after it, then take rows until a line that does not start with a
 * pipe. Small helpers split a line into trimmed cells and judge them, while the parser holds the
 * stage and the line number. A refused text leaves no rows behind. The file reader loads the whole
 * text and hands it to the parser with the path as its source.
 */
#include "tests/behaviours/behaviour_table.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

const char* const Columns[] = {"case", "behaviour", "X11", "Wine", "Chromium"};
constexpr size_t ColumnCount = 5;
// Same order as Platform and as Columns from index 2, because one index picks the name, the text
// and the parsed cell.
const char* const PlatformNames[] = {"X11", "Wine", "Chromium"};

// The carriage return counts as blank because getline cuts at the newline alone and leaves it at
// the end of a CRLF line.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The cells of a line "| a | b |", split at every pipe not escaped as "\|";
// false when the line does not start and end with a pipe.
bool SplitCells(const std::string& line, std::vector<std::string>& cells) {
    const std::string row = Trimmed(line);
    // A lone pipe would pass as both first and last character, hence the size check.
    if (row.size() < 2 || row.front() != '|' || row.back() != '|') return false;
    cells.clear();
    std::string cell;
    for (size_t i = 1; i + 1 < row.size(); ++i) {
        // The last test keeps the row's closing pipe from being read as escaped: in "| a \|" the
        // backslash stays in the cell and the pipe still ends the row.
        if (row[i] == '\\' && row[i + 1] == '|' && i + 2 < row.size()) {
            cell += '|';
            ++i;
        } else if (row[i] == '|') {
            cells.push_back(Trimmed(cell));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    // The last cell has no inner pipe behind it; "||" gives one empty cell.
    cells.push_back(Trimmed(cell));
    return true;
}

bool IsHeader(const std::vector<std::string>& cells) {
    if (cells.size() != ColumnCount) return false;
    for (size_t i = 0; i < ColumnCount; ++i)
        if (cells[i] != Columns[i]) return false;
    return true;
}

bool IsSeparator(const std::vector<std::string>& cells) {
    if (cells.size() != ColumnCount) return false;
    // The second test refuses an empty cell and one of colons alone, which the first lets through.
    for (const std::string& cell : cells)
        if (cell.find_first_not_of("-:") != std::string::npos ||
            cell.find('-') == std::string::npos)
            return false;
    return true;
}

bool IsCaseName(const std::string& name) {
    if (name.empty() || name.front() == '-' || name.back() == '-') return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// "yes", "yes: note" or "no: reason"; empty when text is one of them, else
// what is wrong with it.
std::string ParseCell(const std::string& text, PlatformCell& cell) {
    const std::string grammar = "a cell is yes, yes: how the case differs, or no: why not";
    if (text == "yes") {
        cell = {true, ""};
        return "";
    }
    // The colon is part of the prefix, so "yesterday" is neither.
    const bool yes = text.rfind("yes:", 0) == 0;
    const bool no = text.rfind("no:", 0) == 0;
    if (!yes && !no) return "is \"" + text + "\": " + grammar;
    cell.runs = yes;
    cell.note = Trimmed(text.substr(yes ? 4 : 3));
    if (cell.note.empty())
        return "says \"" + text +
               "\" and no more: " + (yes ? "a plain yes has no colon" : "a no says why");
    return "";
}

}  // namespace

bool ParseBehaviourTable(const std::string& text, const std::string& source,
                         std::vector<BehaviourRow>& rows, std::string& reason) {
    rows.clear();
    std::istringstream stream(text);
    std::string line;
    int number = 0;
    bool inTable = false;
    bool separatorSeen = false;
    int headerLine = 0;
    std::vector<std::string> cells;
    // number is captured by reference, so the reason carries the line being read when the fault is
    // found.
    const auto fail = [&](const std::string& what) {
        reason = source + ":" + std::to_string(number) + ": " + what;
        rows.clear();
        return false;
    };
    while (std::getline(stream, line)) {
        ++number;
        if (!inTable) {
            inTable = SplitCells(line, cells) && IsHeader(cells);
            // Stops changing at the header's own line, which the message about a table without
            // rows names.
            headerLine = number;
            continue;
        }
        if (!separatorSeen) {
            if (!SplitCells(line, cells) || !IsSeparator(cells))
                return fail(
                    "the header is not followed by the line of dashes |---|---|---|---|---|");
            separatorSeen = true;
            continue;
        }
        if (Trimmed(line).empty() || Trimmed(line).front() != '|') break;  // the table ends
        if (!SplitCells(line, cells)) return fail("the row does not end with a pipe");
        if (cells.size() != ColumnCount)
            return fail("the row has " + std::to_string(cells.size()) +
                        " cells; it needs 5: case, behaviour, X11, Wine, Chromium");
        BehaviourRow row;
        row.line = number;
        const std::string& name = cells[0];
        // Two backticks and one character make 3, the least size; shorter text is refused before
        // substr takes 2 off its size.
        if (name.size() < 3 || name.front() != '`' || name.back() != '`' ||
            !IsCaseName(name.substr(1, name.size() - 2)))
            return fail("the case \"" + name +
                        "\" is not a name of lower-case letters, digits and dashes in backticks");
        row.name = name.substr(1, name.size() - 2);
        for (const BehaviourRow& earlier : rows)
            if (earlier.name == row.name)
                return fail("the case `" + row.name + "` is already in the row of line " +
                            std::to_string(earlier.line));
        row.behaviour = cells[1];
        if (row.behaviour.empty()) return fail("the case `" + row.name + "` says no behaviour");
        for (int p = 0; p < 3; ++p) {
            const std::string problem = ParseCell(cells[2 + p], row.cells[p]);
            if (!problem.empty())
                return fail("the " + std::string(PlatformNames[p]) + " cell of `" + row.name +
                            "` " + problem);
        }
        rows.push_back(row);
    }
    if (!inTable) {
        // No single line is at fault here, and number holds the last line read by now.
        number = 0;
        return fail("no table with the header | case | behaviour | X11 | Wine | Chromium |");
    }
    if (rows.empty()) {
        number = headerLine;
        return fail("the table has no row");
    }
    return true;
}

bool ReadBehaviourTable(const std::string& path, std::vector<BehaviourRow>& rows,
                        std::string& reason) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reason = path + ": cannot be read";
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return ParseBehaviourTable(text, path, rows, reason);
}
