// The table of the programs' behaviours, run on both pages in headless
// Chromium: one case per row and program, named after the row. A row whose
// Chromium cell is `no` is skipped with its reason; a row the browser has no
// case for fails, and so does a case the table does not hold. Any page
// error, and any console error the case does not expect, fails the case.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { readBehaviourTable } from "./behaviour_table.mjs";
import { behaviours } from "./behaviours.mjs";
import { closePage, openPage, programs, startBrowser, stopBrowser } from "./page_fixture.mjs";

// import.meta.dirname needs Node 20; Debian 12 has 18.
const tableFile = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "behaviours", "behaviours.md");
const rows = readBehaviourTable(tableFile);

before(startBrowser);
after(stopBrowser);

// The pages a case opens are checked and closed when it ends, however it ends.
async function runCase(behaviour, program) {
  const pages = [];
  const open = async (name, options) => {
    const page = await openPage(name, options);
    pages.push(page);
    return page;
  };
  let failure = null;
  try {
    await behaviour(program, open);
  } catch (error) {
    failure = error;
  }
  for (const page of pages) {
    try {
      await closePage(page);
    } catch (error) {
      failure ??= error;
    }
  }
  if (failure) throw failure;
}

for (const row of rows) {
  for (const program of programs) {
    const cell = row.Chromium;
    test(`${row.name}: ${program.name}`, { skip: cell.runs ? false : cell.note || "the table says no" }, async () => {
      const behaviour = behaviours[row.name];
      assert.ok(behaviour, `the browser has no case for the row ${row.name} (${row.behaviour})`);
      await runCase(behaviour, program);
    });
  }
}

test("every case of the browser is a row of the table", () => {
  const rowNames = rows.map((row) => row.name);
  assert.deepEqual(Object.keys(behaviours).filter((name) => !rowNames.includes(name)), []);
});
