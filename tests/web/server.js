// The page's small server against clients that hold connections: half-open requests whose
// headers never end, connections that say nothing, more connections than it takes. It closes
// them within its limits, and a real request gets its answer meanwhile. (Node only; the limits
// are made small here so the test is quick: scripts/serve_web.js keeps 10 s, 30 s and 256.)
"use strict";
const fs = require("fs");
const http = require("http");
const net = require("net");
const os = require("os");
const path = require("path");
const { start, LIMITS } = require("../../scripts/serve_web.js");
const { Checks, sleep } = require("./browser.js");

const checks = new Checks();
const LIMIT = { headersTimeoutMs: 600, requestTimeoutMs: 1500, idleTimeoutMs: 800, keepAliveMs: 300, maxConnections: 40, maxPerAddress: 30 };

function get(port) {
  return new Promise((resolve) => {
    const req = http.get({ host: "127.0.0.1", port, path: "/", agent: false }, (res) => {
      res.resume();
      res.on("end", () => resolve(res.statusCode));
    });
    req.on("error", () => resolve(0));
    req.setTimeout(1000, () => req.destroy());
  });
}

// A socket that sends the start of a request and never its end; resolves its closing time.
function halfOpen(port, opened) {
  return new Promise((resolve) => {
    const s = net.connect(port, "127.0.0.1", () => s.write("GET / HTTP/1.1\r\nHost: x\r\nX-Slow: "));
    opened.push(s);
    s.resume();  // read what the server says, or its closing is never seen
    s.on("error", () => {});
    s.on("close", () => resolve(Date.now()));
  });
}

async function main() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "emberforge-serve-"));
  fs.writeFileSync(path.join(root, "index.html"), "<!doctype html><title>x</title>\n");
  const server = start({ root, port: 0, ...LIMIT });
  await new Promise((r) => server.on("listening", r));
  const { port } = server.address();
  try {
    await checks.run("half-open requests are closed and a real one gets in", async (problems) => {
      const began = Date.now();
      const sockets = [];
      const closed = Array.from({ length: 400 }, () => halfOpen(port, sockets));
      await sleep(100);
      let answered = 0;
      while (Date.now() - began < 5000) {
        if ((await get(port)) === 200) {
          answered = Date.now() - began;
          break;
        }
        await sleep(50);
      }
      if (!answered) problems.push("no real request was answered within 5 s of 400 half-open ones");
      else console.log(`     a real request answered ${answered} ms into the attack`);
      const all = await Promise.race([Promise.all(closed), sleep(5000).then(() => null)]);
      if (!all) problems.push(`half-open connections still open after 5 s: ${sockets.filter((s) => !s.destroyed).length}`);
      else console.log(`     every half-open connection closed within ${Math.max(...all) - began} ms`);
      sockets.forEach((s) => s.destroy());
    });

    await checks.run("a connection that says nothing is closed", async (problems) => {
      const began = Date.now();
      const s = net.connect(port, "127.0.0.1");
      s.resume();
      s.on("error", () => {});
      const closedAt = await Promise.race([new Promise((r) => s.on("close", () => r(Date.now()))), sleep(4000).then(() => 0)]);
      if (!closedAt) problems.push("an idle connection stayed open for 4 s");
      else console.log(`     closed after ${closedAt - began} ms`);
      s.destroy();
    });

    await checks.run("the limits it keeps by default are finite", async (problems) => {
      for (const [k, v] of Object.entries(LIMITS)) if (!(v > 0 && v < 120000)) problems.push(`${k} = ${v}`);
      if (LIMITS.maxPerAddress >= LIMITS.maxConnections) problems.push("one address may take every connection");
    });
  } finally {
    server.close();
    server.closeAllConnections();
    fs.rmSync(root, { recursive: true, force: true });
  }
  process.exit(checks.summary());
}

main().catch((e) => {
  console.error("server: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
