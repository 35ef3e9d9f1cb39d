// The reader of the table of behaviours: a table's rows, and a table that
// leaves its grammar refused at the line that does.
import { test } from "node:test";
import assert from "node:assert/strict";
import { parseBehaviourTable } from "./behaviour_table.mjs";

const header = "| case | behaviour | X11 | Wine | Chromium |\n|---|---|---|---|---|\n";

test("a table's rows: the case, the behaviour, and each platform's yes or no with its note", () => {
  const rows = parseBehaviourTable(`# Title\n\nSome words.\n\n${header}` +
    "| `scene` | the picture | yes | no: no pointer there | yes: `?scale=2`, in the page |\n" +
    "| `missing-map` | one line | no | yes | yes |\n\nMore words.\n");
  assert.deepEqual(rows, [
    { name: "scene", behaviour: "the picture", X11: { runs: true, note: "" },
      Wine: { runs: false, note: "no pointer there" }, Chromium: { runs: true, note: "`?scale=2`, in the page" } },
    { name: "missing-map", behaviour: "one line", X11: { runs: false, note: "" },
      Wine: { runs: true, note: "" }, Chromium: { runs: true, note: "" } },
  ]);
});

test("a table that leaves the grammar is refused at its line", () => {
  const cases = [
    ["no table", "words\n", /:1: no table/],
    ["a column missing", "| case | behaviour | X11 | Chromium |\n|---|---|---|---|\n", /:1: the header/],
    ["no rule", "| case | behaviour | X11 | Wine | Chromium |\n| `a` | b | yes | yes | yes |\n", /:2: no rule/],
    ["no rows", header, /:3: no case/],
    ["a row short of a cell", `${header}| \`a\` | b | yes | yes |\n`, /:3: 4 cells/],
    ["a name out of backticks", `${header}| a | b | yes | yes | yes |\n`, /:3: the case a is not/],
    ["a name twice", `${header}| \`a\` | b | yes | yes | yes |\n| \`a\` | c | yes | yes | yes |\n`, /:4: the case a is there twice/],
    ["an empty behaviour", `${header}| \`a\` |  | yes | yes | yes |\n`, /:3: the case a says no behaviour/],
    ["a cell neither yes nor no", `${header}| \`a\` | b | yes | maybe | yes |\n`, /:3: Wine's cell of a/],
    ["a word that only starts as yes", `${header}| \`a\` | b | yes | yes | yesterday |\n`, /:3: Chromium's cell of a/],
    ["a second table", `${header}| \`a\` | b | yes | yes | yes |\n\n${header}`, /:5: a second table/],
  ];
  for (const [what, text, message] of cases) {
    assert.throws(() => parseBehaviourTable(text, "t.md"), message, what);
  }
});
