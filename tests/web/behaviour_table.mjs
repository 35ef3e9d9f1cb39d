// The table of the programs' behaviours (tests/behaviours/behaviours.md), as
// every suite that runs the programs reads it: the one table of the file,
// its header exactly `| case | behaviour | X11 | Wine | Chromium |`, then its
// rule, then one row per case, the case's name in backticks; a platform's
// cell is `yes`, `yes: how its case differs`, `no` or `no: why it cannot`.
import fs from "node:fs";

export const Platforms = ["X11", "Wine", "Chromium"];
const Header = ["case", "behaviour", ...Platforms];

const cellsOf = (line) => line.trim().replace(/^\|/, "").replace(/\|$/, "").split("|").map((c) => c.trim());

// [{ name, behaviour, X11, Wine, Chromium }], each platform's cell as
// { runs, note }; throws with the line at the first thing that is not the
// table's grammar.
export function parseBehaviourTable(text, file = "the table") {
  const lines = text.split("\n");
  const start = lines.findIndex((line) => line.trim().startsWith("|"));
  const fail = (index, what) => { throw new Error(`${file}:${index + 1}: ${what}`); };
  if (start < 0) fail(0, "no table");
  if (cellsOf(lines[start]).join("|") !== Header.join("|")) fail(start, `the header is not | ${Header.join(" | ")} |`);
  if (!/^\|(\s*-{3,}\s*\|){5}$/.test(lines[start + 1]?.trim() ?? "")) fail(start + 1, "no rule under the header");
  const rows = [];
  let index = start + 2;
  for (; index < lines.length && lines[index].trim().startsWith("|"); ++index) {
    const cells = cellsOf(lines[index]);
    if (cells.length !== Header.length) fail(index, `${cells.length} cells, not ${Header.length}`);
    const name = /^`([a-z0-9-]+)`$/.exec(cells[0]);
    if (!name) fail(index, `the case ${cells[0]} is not a backticked name`);
    if (rows.some((row) => row.name === name[1])) fail(index, `the case ${name[1]} is there twice`);
    if (cells[1] === "") fail(index, `the case ${name[1]} says no behaviour`);
    const row = { name: name[1], behaviour: cells[1] };
    for (const [k, platform] of Platforms.entries()) {
      const cell = /^(yes|no)(?::\s*(.*))?$/.exec(cells[2 + k]);
      if (!cell) fail(index, `${platform}'s cell of ${name[1]} is neither yes nor no: ${cells[2 + k]}`);
      row[platform] = { runs: cell[1] === "yes", note: cell[2] ?? "" };
    }
    rows.push(row);
  }
  if (rows.length === 0) fail(start + 2, "no case in the table");
  const second = lines.findIndex((line, i) => i > index && line.trim().startsWith("|"));
  if (second >= 0) fail(second, "a second table");
  return rows;
}

export const readBehaviourTable = (file) => parseBehaviourTable(fs.readFileSync(file, "utf8"), file);
