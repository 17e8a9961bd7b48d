// Puts the site together in its folder: the page, xterm.js, the icons, and
// the service worker with the list of every file and a cache name that
// changes whenever any of them does.
//   node build_site.js SOURCE_DIR NODE_MODULES SITE_DIR
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const crypto = require("crypto");

const [source, modules, site] = process.argv.slice(2);

for (const name of ["index.html", "main.js", "manifest.webmanifest"]) {
  fs.copyFileSync(path.join(source, "site", name), path.join(site, name));
}
fs.copyFileSync(path.join(modules, "@xterm/xterm/lib/xterm.js"), path.join(site, "xterm.js"));
fs.copyFileSync(path.join(modules, "@xterm/xterm/css/xterm.css"), path.join(site, "xterm.css"));

// The icon: the tank circuit's coil on black, in the title's colours.
function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "ascii");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
function icon(size) {
  const rows = [];
  const u = size / 16;
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 3);
    for (let x = 0; x < size; x++) {
      const gx = x / u, gy = y / u;
      let rgb = [0, 0, 0];
      const frame = gx >= 2 && gx <= 14 && gy >= 2 && gy <= 14 &&
                    (gx < 3 || gx > 13 || gy < 3 || gy > 13);
      const coil = gy >= 5 && gy <= 12 && ((gx >= 5 && gx < 7) || (gx >= 9 && gx < 11));
      const wire = gy >= 7.5 && gy < 8.5 && gx >= 3 && gx <= 13 && !(gx >= 7 && gx < 9);
      if (frame) rgb = [0x55, 0x55, 0xff];
      if (wire) rgb = [0xff, 0xff, 0x55];
      if (coil) rgb = [0x55, 0xff, 0x55];
      row[1 + x * 3] = rgb[0];
      row[2 + x * 3] = rgb[1];
      row[3 + x * 3] = rgb[2];
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", zlib.deflateSync(Buffer.concat(rows), { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}
fs.writeFileSync(path.join(site, "icon-192.png"), icon(192));
fs.writeFileSync(path.join(site, "icon-512.png"), icon(512));

const files = fs.readdirSync(site).filter((n) => n !== "sw.js" && !n.endsWith(".gz")).sort();
const hash = crypto.createHash("sha256");
for (const name of files) hash.update(name).update(fs.readFileSync(path.join(site, name)));
const cache = "ravudivu-" + hash.digest("hex").slice(0, 16);
const list = JSON.stringify(["./", ...files]);
const worker = fs.readFileSync(path.join(source, "site", "sw.js"), "utf8")
  .replace("@CACHE@", cache).replace("@FILES@", list);
fs.writeFileSync(path.join(site, "sw.js"), worker);
console.log(`site: ${files.length + 1} files, cache ${cache}`);
