// A data set chosen while the page runs replaces the running one as the
// native programs' reload does: the same run goes on (its frame number and
// pointer kept) on the new set, and a set that cannot be loaded leaves the
// scene running and is named on the page.
// Environment: as pages.test.mjs (DEMO_WEB, DEMO_ASSETS, DEMO_WEB_DATA, CHROMIUM).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {
  closePage, dataDir, framesPass, movePointer, openPage, render, scratch, shownFrame, startBrowser, stopBrowser,
} from "./page_fixture.mjs";

before(startBrowser);
after(stopBrowser);

const width = 480;
const height = 272;

test("demo-gdi: files chosen while it runs replace its set in the same run; a refused set leaves it running", async () => {
  // The default set with every colour of its palette inverted.
  const inverted = path.join(scratch, "inverted");
  fs.cpSync(dataDir, inverted, { recursive: true });
  const palette = fs.readFileSync(path.join(dataDir, "palette.bin")).map((byte) => 255 - byte);
  fs.writeFileSync(path.join(inverted, "palette.bin"), palette);

  const page = await openPage("demo-gdi");
  const mouse = [300, 150];
  await movePointer(page, ...mouse);
  await framesPass(page, 90);
  const before = await shownFrame(page);
  await page.evaluate(() => { window.demo.seen = true; });

  await page.setInputFiles("#data-files", [path.join(inverted, "palette.bin")]);
  await framesPass(page, 60);
  const after = await shownFrame(page);
  assert.equal(await page.evaluate(() => window.demo.seen), true, "the choice started another run");
  assert.ok(after.frame >= before.frame + 60, `frame ${after.frame} after frame ${before.frame}`);
  assert.ok(after.pixels.equals(render(width, height, { frames: after.frame, mouse, data: inverted })),
    `frame ${after.frame} is not the tool's frame of the new set with the pointer kept`);
  assert.equal(await page.locator("#data-note").textContent(), "your files: palette.bin; the others from the default set");

  // A map cut short: refused by the reload, named on the page; the scene runs on.
  const broken = path.join(scratch, "map.bin");
  fs.writeFileSync(broken, fs.readFileSync(path.join(dataDir, "map.bin")).subarray(0, 100));
  await page.setInputFiles("#data-files", [broken]);
  await page.waitForFunction(() => /runs on/.test(document.getElementById("data-note").textContent),
    null, { timeout: 10000 });
  const line = page.consoleErrors.at(-1);
  assert.match(line, /^demo-gdi: cannot load "map\.bin": /);
  assert.equal(await page.locator("#data-note").textContent(),
    `${line}\nthe scene runs on with the set it had\nmap.bin is your file: choose a corrected one with "your data", or run with the default data.`);
  await framesPass(page, 30);
  const kept = await shownFrame(page);
  assert.equal(await page.evaluate(() => window.demo.seen), true, "the refused set started another run");
  assert.ok(kept.pixels.equals(render(width, height, { frames: kept.frame, mouse, data: inverted })),
    `frame ${kept.frame} is not the tool's frame of the set that ran before`);
  assert.equal(await page.locator("#status").textContent(), "running");

  // The refusal's line is the one error of the page.
  page.expectedErrors.push(line);
  await closePage(page);
});
