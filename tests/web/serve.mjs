// A static server of one folder on 127.0.0.1, for the tests and scripts/web.sh.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png" };

// Resolves once listening; port 0 takes a free one. url has no trailing slash.
export function serve(root, port = 0) {
  const base = path.resolve(root);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(base, name === "/" ? "index.html" : name);
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end("not found");
      return;
    }
    // Cross-origin isolated, so that the pages' clock ticks in microseconds
    // (the benchmark page's per-frame times), not in tenths of milliseconds.
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
      "Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      server.url = `http://127.0.0.1:${server.address().port}`;
      resolve(server);
    });
  });
}

// As a script: node serve.mjs DIR PORT
if (process.argv[1] && import.meta.url === new URL(`file://${path.resolve(process.argv[1])}`).href) {
  const server = await serve(process.argv[2], Number(process.argv[3] || 8000));
  console.log(`serving ${process.argv[2]} on ${server.url}/`);
}
