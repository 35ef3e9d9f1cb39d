// Which frame of the scene a picture is, found from the picture alone: the
// tool renders the run's frames as an animation (demo-assets render --frames
// A-B, the same pointer, keys and view), and the number of the frame whose
// every pixel equals the picture is the one shown. The sweeping sprites move
// on every frame, so no two frames of a run are the same picture. The
// program's own count of its frames is never asked.
import crypto from "node:crypto";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { gifFrames } from "./gif.mjs";
import { dataDir, scratch, tool } from "./page_fixture.mjs";

// Frames are rendered in chunks as far as they are asked for, up to twenty
// seconds of a run at 60 frames a second: every case reads its pictures in
// the first few seconds of its page.
const Chunk = 300;
const LastFrame = 1200;

const digest = (pixels) => crypto.createHash("sha1").update(pixels).digest("hex");

let files = 0;
class RunFrames {
  constructor(width, height, { mouse = [0, 0], hold = [], view = "picture" }) {
    this.width = width;
    this.args = ["--size", `${width}x${height}`, "--mouse", mouse.join(","), "--view", view,
      ...hold.flatMap((h) => ["--hold", h])];
    this.frames = new Map();  // digest: frame numbers
    this.chunks = [];         // [first frame, GIF file]
    this.covered = 0;         // frames 1 to covered are in frames
  }

  extend() {
    const first = this.covered + 1;
    const last = Math.min(LastFrame, this.covered + Chunk);
    const out = path.join(scratch, `run-${++files}.gif`);
    execFileSync(tool, ["render", dataDir, out, "--frames", `${first}-${last}`, ...this.args], { stdio: "pipe" });
    let frame = first;
    for (const pixels of gifFrames(fs.readFileSync(out))) {
      const key = digest(pixels);
      if (!this.frames.has(key)) this.frames.set(key, []);
      this.frames.get(key).push(frame++);
    }
    if (frame !== last + 1) throw new Error(`the tool's animation of frames ${first}-${last} holds ${frame - first}`);
    this.chunks.push([first, out]);
    this.covered = last;
  }

  // The first frame from `from` on that is pixels (RGBA), or why none is.
  find(pixels, from = 1) {
    const key = digest(pixels);
    for (;;) {
      const found = (this.frames.get(key) || []).find((n) => n >= from);
      if (found !== undefined) return found;
      if (this.covered >= LastFrame) throw new Error(this.nearest(pixels, from));
      this.extend();
    }
  }

  // A message naming the frame that differs from pixels the least.
  nearest(pixels, from) {
    let best = { frame: 0, count: Infinity, first: -1 };
    for (const [first, file] of this.chunks) {
      let frame = first;
      for (const candidate of gifFrames(fs.readFileSync(file))) {
        if (frame >= from && candidate.length === pixels.length) {
          let count = 0;
          let at = -1;
          for (let i = 0; i < pixels.length; i += 4) {
            if (pixels.readUInt32LE(i) === candidate.readUInt32LE(i)) continue;
            if (count++ === 0) at = i / 4;
          }
          if (count < best.count) best = { frame, count, first: at };
        }
        ++frame;
      }
    }
    return `no frame of the tool's ${from} to ${LastFrame} (${this.args.join(" ")}) is the picture; ` +
      `the nearest, frame ${best.frame}, differs in ${best.count} pixels, the first at ` +
      `(${best.first % this.width}, ${Math.floor(best.first / this.width)})`;
  }
}

// One run's frames per screen size and input, kept for the whole file.
const runs = new Map();
export function runFrames(width, height, input = {}) {
  const key = JSON.stringify([width, height, input]);
  if (!runs.has(key)) runs.set(key, new RunFrames(width, height, input));
  return runs.get(key);
}
