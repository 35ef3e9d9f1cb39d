// ?integer in headless Chromium: demo-ddraw's page on a 1400 x 1200 viewport
// shows its 640 x 480 frame at the largest whole factor, 1280 x 960, centred
// with black beside it, and what reaches the screen (the page's own
// screenshot) is the canvas's frame with every pixel a crisp 2 x 2 block.
// Environment: as pages.test.mjs (DEMO_WEB, DEMO_ASSETS, DEMO_WEB_DATA, CHROMIUM).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  canvasBox, closePage, fromBase64, openPage, pause, shownFrame, startBrowser, stopBrowser,
} from "./page_fixture.mjs";

before(startBrowser);
after(stopBrowser);

test("demo-ddraw ?integer: the frame at twice its size, centred in black, each pixel a 2 x 2 block", async () => {
  const viewport = { width: 1400, height: 1200 };
  const page = await openPage("demo-ddraw", { query: "?integer", viewport });
  const box = await canvasBox(page);
  assert.deepEqual([box.left, box.width, box.height], [(viewport.width - 1280) / 2, 1280, 960]);

  // Paused, so that the screenshot and the canvas hold one frame.
  await pause(page);
  await page.waitForTimeout(200);
  const frame = (await shownFrame(page)).pixels;
  const png = await page.screenshot({ clip: { x: 0, y: box.top, width: viewport.width, height: 960 } });
  const [shotWidth, shotHeight, bytes] = await page.evaluate((base64) => window.demoTest.png(base64), png.toString("base64"));
  assert.deepEqual([shotWidth, shotHeight], [viewport.width, 960]);
  const shot = fromBase64(bytes);

  const at = (x, y) => shot.readUInt32LE(4 * (y * shotWidth + x));
  for (let y = 0; y < shotHeight; ++y) {
    for (const x of [0, box.left - 1, box.left + 1280, shotWidth - 1]) {
      assert.equal(at(x, y), 0xFF000000, `the page beside the picture at (${x}, ${y}) is not black`);
    }
  }
  let wrong = 0;
  let first = "";
  for (let y = 0; y < 960; ++y) {
    for (let x = 0; x < 1280; ++x) {
      const expected = frame.readUInt32LE(4 * ((y >> 1) * 640 + (x >> 1))) | 0xFF000000;
      if ((at(box.left + x, y) >>> 0) !== (expected >>> 0) && wrong++ === 0) first = `(${x}, ${y})`;
    }
  }
  assert.equal(wrong, 0, `${wrong} screen pixels are not their frame pixel's, the first at ${first}`);
  await closePage(page);
});
