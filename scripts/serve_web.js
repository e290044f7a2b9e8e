#!/usr/bin/env node
// A tiny static server for the web build (./run.sh --web, the browser tests). No dependencies.
//
//   node scripts/serve_web.js [--host ADDR] [--port N] [DIR]
//     DIR      the folder to serve (default build/web beside this script's folder)
//     --host   the address to bind (default 127.0.0.1: this machine only). To try the game on
//              a phone on the same network, bind this machine's address on that network (or
//              0.0.0.0 for every address) and open http://THAT-ADDRESS:PORT/ on the phone.
//     --port   the port (default 8080; 0 picks a free one)
//
// Prints "serving DIR at http://HOST:PORT/" once it listens. Only files with a web type are
// served (the build folder also holds CMake's .txt and .json files), .wasm as application/wasm; paths
// that leave DIR (.., symbolic links out of it) are refused. GET and HEAD only. Text and code go
// gzipped to browsers that accept it.
// Slow or idle clients cannot hold it: a request's headers must arrive within 10 s and the whole
// request within 30 s, a connection that says nothing for 30 s is closed (5 s between requests
// on a kept-alive one), and it takes at most 256 connections at once, 32 from any one address.
// As a module: const { start } = require("./serve_web.js"); start({ root, host, port }) -> server;
// the limits can be given too: headersTimeoutMs, requestTimeoutMs, idleTimeoutMs, keepAliveMs,
// maxConnections, maxPerAddress.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const zlib = require("zlib");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json",
  ".css": "text/css; charset=utf-8",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ico": "image/x-icon",
  ".efs": "text/plain; charset=utf-8",  // scenario scripts
  ".efr": "application/octet-stream",   // recordings (?replay=)
  ".data": "application/octet-stream",  // emscripten's preloaded files
};

// Text and code travel gzipped to a browser that accepts it (the module is most of the download);
// each file is packed once per version and kept.
const PACKED = new Set([".html", ".js", ".mjs", ".wasm", ".webmanifest", ".css", ".svg", ".efs", ".efr", ".data"]);
const packedCache = new Map();  // file -> { etag, body }

function acceptsGzip(req) {
  return (req.headers["accept-encoding"] || "").split(",").some((part) => {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    return (name === "gzip" || name === "*") && !(q && Number(q.slice(2)) === 0);
  });
}

function packed(file, etag, done) {
  const kept = packedCache.get(file);
  if (kept && kept.etag === etag) return done(null, kept.body);
  fs.readFile(file, (err, data) => {
    if (err) return done(err);
    zlib.gzip(data, { level: 9 }, (zerr, body) => {
      if (zerr) return done(zerr);
      packedCache.set(file, { etag, body });
      done(null, body);
    });
  });
}

function send(res, status, text, head) {
  const body = head ? "" : text + "\n";
  res.writeHead(status, {
    "Content-Type": "text/plain; charset=utf-8",
    "Content-Length": Buffer.byteLength(body),
    "X-Content-Type-Options": "nosniff",
  });
  res.end(body);
}

// The file a URL path names inside root (a real path), or null when it names none there.
function resolveInside(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (decoded.includes("\0") || decoded.includes("\\")) return null;
  const parts = decoded.split("/").filter((p) => p !== "" && p !== ".");
  // No "..", and no hidden files (.ninja_log, .stamp, ...).
  if (parts.some((p) => p.startsWith("."))) return null;
  let file = path.join(root, ...parts);
  try {
    if (fs.statSync(file).isDirectory()) file = path.join(file, "index.html");
    file = fs.realpathSync(file);
  } catch {
    return null;
  }
  if (file !== root && !file.startsWith(root + path.sep)) return null;  // a link that leaves root
  return file;
}

function handler(root) {
  return (req, res) => {
    const head = req.method === "HEAD";
    if (req.method !== "GET" && !head) {
      res.setHeader("Allow", "GET, HEAD");
      return send(res, 405, "method not allowed", head);
    }
    let urlPath;
    try {
      urlPath = new URL(req.url, "http://localhost").pathname;
    } catch {
      return send(res, 400, "bad request", head);
    }
    const file = resolveInside(root, urlPath);
    const type = file && TYPES[path.extname(file).toLowerCase()];
    if (!file || !type) return send(res, 404, "not found", head);
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) return send(res, 404, "not found", head);
      // Always ask, but cheaply: an unchanged file answers 304 (the service worker's first
      // fill then costs no second download).
      const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
      const zipped = PACKED.has(path.extname(file).toLowerCase()) && acceptsGzip(req);
      const common = {
        "Cache-Control": "no-cache",
        ETag: zipped ? etag.slice(0, -1) + '-gz"' : etag,
        "X-Content-Type-Options": "nosniff",
        Vary: "Accept-Encoding",
      };
      if (req.headers["if-none-match"] === common.ETag) {
        res.writeHead(304, common);
        return res.end();
      }
      if (zipped) {
        return packed(file, etag, (perr, body) => {
          if (perr) return send(res, 500, "cannot read", head);
          res.writeHead(200, { ...common, "Content-Type": type, "Content-Encoding": "gzip", "Content-Length": body.length });
          res.end(head ? undefined : body);
        });
      }
      res.writeHead(200, { ...common, "Content-Type": type, "Content-Length": st.size });
      if (head) return res.end();
      fs.createReadStream(file).on("error", () => res.destroy()).pipe(res);
    });
  };
}

const LIMITS = {
  headersTimeoutMs: 10000,
  requestTimeoutMs: 30000,
  idleTimeoutMs: 30000,
  keepAliveMs: 5000,
  maxConnections: 256,
  maxPerAddress: 32,
};

function start({ root, host = "127.0.0.1", port = 8080, ...given } = {}) {
  const limits = { ...LIMITS, ...given };
  const real = fs.realpathSync(root);
  const server = http.createServer(
    {
      headersTimeout: limits.headersTimeoutMs,
      requestTimeout: limits.requestTimeoutMs,
      keepAliveTimeout: limits.keepAliveMs,
      // How often the two timeouts above are looked at (30 s by default, which is what let
      // half-open connections stay for a minute and more).
      connectionsCheckingInterval: Math.max(100, Math.min(1000, limits.headersTimeoutMs / 4)),
    },
    handler(real),
  );
  server.maxConnections = limits.maxConnections;
  // Sockets that say nothing are destroyed (no 'timeout' listener on the server).
  server.setTimeout(limits.idleTimeoutMs);
  const perAddress = new Map();
  server.on("connection", (socket) => {
    const address = socket.remoteAddress || "";
    const n = (perAddress.get(address) || 0) + 1;
    if (n > limits.maxPerAddress) return socket.destroy();
    perAddress.set(address, n);
    socket.once("close", () => {
      const left = perAddress.get(address) - 1;
      if (left > 0) perAddress.set(address, left);
      else perAddress.delete(address);
    });
  });
  server.listen(port, host);
  return server;
}

function main(argv) {
  let host = "127.0.0.1";
  let port = 8080;
  let root = path.join(__dirname, "..", "build", "web");
  const usage = "usage: serve_web.js [--host ADDR] [--port N] [DIR]";
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === "--help" || a === "-h") {
      console.log(usage);
      return;
    } else if (a === "--host" && i + 1 < argv.length) {
      host = argv[++i];
    } else if (a === "--port" && i + 1 < argv.length) {
      port = Number(argv[++i]);
      if (!Number.isInteger(port) || port < 0 || port > 65535) {
        console.error("serve_web: bad port " + argv[i]);
        process.exit(2);
      }
    } else if (!a.startsWith("-")) {
      root = a;
    } else {
      console.error("serve_web: unknown option " + a + "\n" + usage);
      process.exit(2);
    }
  }
  if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error("serve_web: no index.html in " + root + " (build the web preset first)");
    process.exit(1);
  }
  const server = start({ root, host, port });
  server.on("error", (e) => {
    console.error("serve_web: " + e.message);
    process.exit(1);
  });
  server.on("listening", () => {
    const a = server.address();
    const shown = a.family === "IPv6" ? "[" + a.address + "]" : a.address;
    console.log("serving " + path.resolve(root) + " at http://" + shown + ":" + a.port + "/");
  });
  for (const sig of ["SIGINT", "SIGTERM"]) process.on(sig, () => server.close(() => process.exit(0)));
}

if (require.main === module) main(process.argv.slice(2));
module.exports = { start, TYPES, LIMITS };
