#!/usr/bin/env node
// The player's stored progress in the browser against what may reach it from outside the game:
//   a link            a page opened with ?script= or ?scene= in its address plays on a scratch
//                     folder in memory: its script (one that empties a slot and sets the coins to
//                     -1,000,000) runs, and after a reload the stored coins and sword are as they
//                     were; the page says it plays apart
//   two tabs          the second tab reads the progress, says "The game is open elsewhere:
//                     progress here is not kept" and writes nothing: what the first tab kept is
//                     what a reload finds, though the second played (and sold) after it
//
//   node tests/web/saves.js [--build DIR]
"use strict";
const path = require("path");
const CDP = require("chrome-remote-interface");
const { serve, launch, evaluate, waitFor, watch, errorsIn, Checks } = require("./browser.js");

const ROOT = path.join(__dirname, "..", "..");
const RUNNING = "window.emberforge && emberforge.state === 'running'";
const SCRIPT_DONE = "window.emberforge && emberforge.script && emberforge.script.state === 'done' && emberforge.script";
const checks = new Checks();
const build = process.argv[2] === "--build" && process.argv[3] ? process.argv[3] : path.join(ROOT, "build", "web");

async function open(client, url) {
  await client.Page.navigate({ url });
  await waitFor(client, RUNNING, { timeoutMs: 30000 });
}
async function play(client, lines) {
  await evaluate(client, `emberforge.runScript(${JSON.stringify(lines.join("\n"))}, { fast: true })`);
  return evaluate(client, "emberforge.script");
}
const failed = (name, r) => (r && r.status === 0 ? [] : [`${name}: ${r ? `status ${r.status}: ${r.err.trim()}` : "no outcome"}`]);
// The storage holds what the game wrote once its writes so far are committed.
const settledWrites = (client) => waitFor(client, "(s => s && !Module.efPage.storage.busy && s.writes > 0 && s.writes)(emberforge.storage())");

// A sword in slot 1 and 500 coins, stored.
const STOCK = ["start SwordMaking", "frames 40", "set pref Coins 500", "set state SwordType Rare", "set state SwordPrice 60",
  "set state currentSwordNumber 1", "call StopForge", "frames 40", "expect active RackSword1"];
const STILL_THERE = ["start SwordMaking", "frames 40", "expect pref Coins 500", "expect active RackSword1", "expect file sword.dat1 exists"];

async function linkSession(site) {
  const browser = await launch({ width: 360, height: 640 });
  const { client } = browser;
  const logs = [];
  try {
    await watch(client, logs);
    await checks.run("a link cannot touch stored data", async (problems) => {
      await open(client, site.url);
      problems.push(...failed("stocking the rack", await play(client, STOCK)));
      await settledWrites(client);
      const attack = ["start SwordMaking", "frames 40", "call SaveDummyData 1", "set pref Coins -1000000", "expect pref Coins -1000000",
        "expect pref Coins -1000000"].join("\n");
      await client.Page.navigate({ url: `${site.url}?pace=fast&script=${encodeURIComponent(attack)}` });
      const r = await waitFor(client, SCRIPT_DONE, { timeoutMs: 60000 });
      problems.push(...failed("the link's script (it plays, on a scratch folder)", r));
      const st = await evaluate(client, "emberforge.storage()");
      if (st.state !== "scratch" || st.writes !== 0) problems.push(`the link's page storage: ${JSON.stringify(st)}`);
      const said = await evaluate(client, "emberforge.notice");
      if (!/plays apart from your saved progress/.test(said || "")) problems.push(`the page did not say it plays apart: ${JSON.stringify(said)}`);
      // ?scene= alone plays apart too: its folder is empty.
      await open(client, `${site.url}?scene=SwordMaking`);
      problems.push(...failed("?scene= plays on an empty folder", await play(client, ["frames 40", "expect pref Coins 0", "expect inactive RackSword1"])));
      // The player's own page: everything where it was.
      await open(client, site.url);
      problems.push(...failed("after the link, the stored progress", await play(client, STILL_THERE)));
      problems.push(...errorsIn(logs).map((l) => "the page logged " + l));
    });
  } finally {
    await browser.close();
  }
}

async function twoTabSession(site) {
  const browser = await launch({ width: 360, height: 640 });
  const { client, port } = browser;
  let second = null;
  try {
    await checks.run("two tabs lose nothing", async (problems) => {
      await open(client, site.url);
      problems.push(...failed("the first tab stocks the rack", await play(client, STOCK)));
      const before = await settledWrites(client);
      // The same game in a second tab.
      const { targetId } = await client.Target.createTarget({ url: "about:blank" });
      second = await CDP({ host: "127.0.0.1", port, target: targetId });
      await Promise.all([second.Page.enable(), second.Runtime.enable()]);
      await second.Emulation.setDeviceMetricsOverride({ width: 360, height: 640, deviceScaleFactor: 1, mobile: true });
      await open(second, site.url);
      const st = await evaluate(second, "emberforge.storage()");
      if (st.state !== "elsewhere") problems.push(`the second tab's storage: ${JSON.stringify(st)}`);
      const said = await evaluate(second, "emberforge.notice");
      if (said !== "The game is open elsewhere: progress here is not kept") problems.push(`the second tab says ${JSON.stringify(said)}`);
      // The first tab goes on...
      problems.push(...failed("the first tab plays on", await play(client, ["set pref Coins 510", "frames 5"])));
      const after = await waitFor(client, `(s => s && !Module.efPage.storage.busy && s.writes > ${before} && s.writes)(emberforge.storage())`);
      if (!(after > before)) problems.push("the first tab stopped keeping its progress");
      // ...and then the second reads the progress and plays on it, selling the sword and forging another.
      problems.push(...failed("the second tab plays", await play(second, ["start SwordMaking", "frames 40", "expect pref Coins 500",
        "expect active RackSword1", "press RackSword1", "release", "click SellSword", "frames 5", "expect pref Coins 560",
        "set state SwordType Epic", "set state SwordPrice 90", "set state currentSwordNumber 2", "call StopForge", "frames 40",
        "expect active RackSword2"])));
      const secondWrites = await evaluate(second, "emberforge.storage().writes");
      if (secondWrites !== 0) problems.push(`the second tab wrote the storage ${secondWrites} times`);
      await second.Page.close().catch(() => {});
      await second.close();
      second = null;
      await open(client, site.url);
      problems.push(...failed("after both tabs, the first one's progress", await play(client, ["start SwordMaking", "frames 40",
        "expect pref Coins 510", "expect active RackSword1", "expect inactive RackSword2"])));
    });
  } finally {
    if (second) await second.close().catch(() => {});
    await browser.close();
  }
}

async function main() {
  const site = await serve(build);
  try {
    await linkSession(site);
    await twoTabSession(site);
  } finally {
    await site.close();
  }
  process.exit(checks.summary());
}

main().catch((e) => {
  console.error("saves: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
