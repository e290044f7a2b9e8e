// Writes the service worker into the build folder with its cache named after a hash of the
// files it caches: node stamp_sw.js SW_TEMPLATE BUILD_DIR
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");

const [template, dir] = process.argv.slice(2);
if (!template || !dir) {
  console.error("usage: node stamp_sw.js SW_TEMPLATE BUILD_DIR");
  process.exit(2);
}
const source = fs.readFileSync(template, "utf8");
const listed = source.match(/const FILES = \[([\s\S]*?)\];/);
if (!listed) {
  console.error("stamp_sw: no FILES list in " + template);
  process.exit(1);
}
const files = [...listed[1].matchAll(/"([^"]+)"/g)].map((m) => m[1]).filter((f) => f !== "./");
const hash = crypto.createHash("sha256");
hash.update(source);
for (const f of files) {
  const p = path.join(dir, f);
  if (!fs.existsSync(p)) {
    console.error("stamp_sw: " + p + " is missing");
    process.exit(1);
  }
  hash.update(f + "\0");
  hash.update(fs.readFileSync(p));
}
const stamp = hash.digest("hex").slice(0, 12);
fs.writeFileSync(path.join(dir, "sw.js"), source.replace("__BUILD_HASH__", stamp));
