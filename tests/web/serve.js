// A static server of the built site for the tests and benchmarks: gzip as a
// web host would send it, a count of the bytes sent, and a stop that takes
// the site off the network.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".woff2": "font/woff2", ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

function serve(root, port) {
  const stats = { bytes: 0, requests: [] };
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    let body = fs.readFileSync(file);
    // Revalidated on every use, as static hosts do: an unchanged file costs a 304.
    const tag = `"${require("crypto").createHash("sha1").update(body).digest("hex")}"`;
    const headers = { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                      "Cache-Control": "no-cache", ETag: tag };
    if (request.headers["if-none-match"] === tag) {
      stats.requests.push({ name, bytes: 0 });
      response.writeHead(304, headers);
      response.end();
      return;
    }
    if (/\bgzip\b/.test(request.headers["accept-encoding"] || "") && !file.endsWith(".woff2") &&
        !file.endsWith(".png")) {
      body = zlib.gzipSync(body, { level: 9 });
      headers["Content-Encoding"] = "gzip";
    }
    headers["Content-Length"] = body.length;
    stats.bytes += body.length;
    stats.requests.push({ name, bytes: body.length });
    response.writeHead(200, headers);
    response.end(body);
  });
  return new Promise((resolve) => {
    server.listen(port, "127.0.0.1", () => resolve({
      url: `http://127.0.0.1:${port}/`,
      stats,
      stop: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
    }));
  });
}

module.exports = { serve };
