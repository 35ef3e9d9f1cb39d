// The frames of the tool's animated GIFs (demo-assets render --frames A-B) as
// RGBA bytes, one after another into one buffer. Only what the tool writes:
// no interlace, every frame drawn over the one before it (no disposal), its
// unchanged pixels the frame's transparent index.
export function* gifFrames(file) {
  if (file.toString("latin1", 0, 6) !== "GIF89a") throw new Error("not a GIF89a");
  const width = file.readUInt16LE(6);
  const height = file.readUInt16LE(8);
  let at = 13;
  let globalTable = null;
  if (file[10] & 0x80) {
    globalTable = file.subarray(at, at + 3 * (2 << (file[10] & 7)));
    at += globalTable.length;
  }
  const rgba = Buffer.alloc(width * height * 4);
  rgba.width = width;
  rgba.height = height;
  let transparent = -1;
  const blocks = () => {
    const parts = [];
    for (let size = file[at++]; size !== 0; size = file[at++]) {
      parts.push(file.subarray(at, at + size));
      at += size;
    }
    return Buffer.concat(parts);
  };
  for (;;) {
    if (at >= file.length) throw new Error("the GIF ends without its trailer");
    const introducer = file[at++];
    if (introducer === 0x3b) return;
    if (introducer === 0x21) {
      const label = file[at++];
      const body = blocks();
      if (label === 0xf9) {
        if (((body[0] >> 2) & 7) > 1) throw new Error("a GIF frame disposes of itself");
        transparent = body[0] & 1 ? body[3] : -1;
      }
      continue;
    }
    if (introducer !== 0x2c) throw new Error(`GIF block 0x${introducer.toString(16)} at ${at - 1}`);
    const left = file.readUInt16LE(at);
    const top = file.readUInt16LE(at + 2);
    const w = file.readUInt16LE(at + 4);
    const h = file.readUInt16LE(at + 6);
    const flags = file[at + 8];
    at += 9;
    if (flags & 0x40) throw new Error("an interlaced GIF frame");
    if (left + w > width || top + h > height) throw new Error("a GIF frame outside the picture");
    let table = globalTable;
    if (flags & 0x80) {
      table = file.subarray(at, at + 3 * (2 << (flags & 7)));
      at += table.length;
    }
    if (table === null) throw new Error("a GIF frame without colours");
    const minimum = file[at++];
    const indices = decodeLzw(blocks(), minimum, w * h);
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const index = indices[y * w + x];
        if (index === transparent) continue;
        const o = 4 * ((top + y) * width + left + x);
        rgba[o] = table[3 * index];
        rgba[o + 1] = table[3 * index + 1];
        rgba[o + 2] = table[3 * index + 2];
        rgba[o + 3] = 255;
      }
    }
    transparent = -1;
    yield rgba;
  }
}

// GIF's variable-width LZW, least significant bit first, into count indices.
function decodeLzw(data, minimum, count) {
  const out = new Uint8Array(count);
  const clear = 1 << minimum;
  const prefix = new Int32Array(4096);
  const suffix = new Uint8Array(4096);
  const first = new Uint8Array(4096);
  const stack = new Uint8Array(4097);
  let size = minimum + 1;
  let next = clear + 2;
  let previous = -1;
  let bits = 0;
  let buffer = 0;
  let written = 0;
  for (let i = 0; i < clear; ++i) { suffix[i] = i; first[i] = i; prefix[i] = -1; }
  for (let byte = 0; byte < data.length && written < count;) {
    while (bits < size && byte < data.length) { buffer |= data[byte++] << bits; bits += 8; }
    if (bits < size) break;
    const code = buffer & ((1 << size) - 1);
    buffer >>>= size;
    bits -= size;
    if (code === clear) { size = minimum + 1; next = clear + 2; previous = -1; continue; }
    if (code === clear + 1) break;
    if (previous === -1) { out[written++] = code; previous = code; continue; }
    if (code > next) throw new Error("a GIF code beyond the table");
    let top = 0;
    let c = code;
    if (code === next) { stack[top++] = first[previous]; c = previous; }
    while (c >= clear) { stack[top++] = suffix[c]; c = prefix[c]; }
    stack[top++] = c;
    if (next < 4096) {
      prefix[next] = previous;
      suffix[next] = c;
      first[next] = first[previous];
      ++next;
      if (next === 1 << size && size < 12) ++size;
    }
    while (top > 0 && written < count) out[written++] = stack[--top];
    previous = code;
  }
  if (written < count) throw new Error(`a GIF frame of ${count} pixels holds ${written}`);
  return out;
}
