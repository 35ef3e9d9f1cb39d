// The tool's 8-bit BMPs as RGBA bytes (the canvas's getImageData order),
// top row first. Only what demo-assets render writes: uncompressed, 8 bits.
export function readBmp8(file) {
  if (file.toString("latin1", 0, 2) !== "BM") throw new Error("not a BMP");
  const dataOffset = file.readUInt32LE(10);
  const headerSize = file.readUInt32LE(14);
  const width = file.readInt32LE(18);
  const rawHeight = file.readInt32LE(22);
  if (file.readUInt16LE(28) !== 8 || file.readUInt32LE(30) !== 0) throw new Error("not an uncompressed 8-bit BMP");
  const colours = file.readUInt32LE(46) || 256;
  const height = Math.abs(rawHeight);
  const stride = (width + 3) & ~3;
  const palette = 14 + headerSize;
  const out = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const row = dataOffset + (rawHeight > 0 ? height - 1 - y : y) * stride;
    for (let x = 0; x < width; ++x) {
      const index = file[row + x];
      if (index >= colours) throw new Error(`index ${index} beyond the ${colours} colours`);
      const p = palette + 4 * index;  // blue, green, red, reserved
      const o = 4 * (y * width + x);
      out[o] = file[p + 2];
      out[o + 1] = file[p + 1];
      out[o + 2] = file[p];
      out[o + 3] = 255;
    }
  }
  out.width = width;
  out.height = height;
  return out;
}
