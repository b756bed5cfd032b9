// Plays the game's site in headless Chromium on an emulated 390x844 touch phone: level 1 by a
// touch slide, the truck's three doors, the level-complete page, then a reload that must find the
// progress kept; and a damaged save that must be moved aside with a message and a fresh start.
// Screenshots of the board and of the page are compared with goldens within a tolerance. Any
// error on the console fails the run.
//
//   node play.mjs --url http://127.0.0.1:PORT/ --out DIR [--goldens DIR] [--update-goldens]
//
// Prints one line per check ("ok: ..." or "FAILED: ..."), then "N passed, N failed"; exits 1
// when any check failed. The browser is /usr/bin/chromium unless CHROMIUM names another.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { PNG } from 'pngjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = readArguments(process.argv.slice(2));
const goldens = args.goldens || path.join(here, 'golden');
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// A golden matches when at most this share of its pixels differ by more than kChannelSlack in
// some channel (the software renderer's rounding differs a little between processors).
const kPixelShare = 0.02;
// The level-complete page's rays turn all the time: where they stand differs between runs.
const kTurningPageShare = 0.05;
const kChannelSlack = 24;
const kLevelTimeoutMs = 60000;

let passed = 0;
let failed = 0;
function check(ok, what, detail = '') {
  if (ok) {
    passed++;
    console.log(`ok: ${what}`);
  } else {
    failed++;
    console.log(`FAILED: ${what}${detail ? `\n  ${detail}` : ''}`);
  }
  return ok;
}

function readArguments(list) {
  const out = { updateGoldens: false };
  for (let i = 0; i < list.length; i++) {
    const arg = list[i];
    if (arg === '--update-goldens') out.updateGoldens = true;
    else if (arg === '--url' || arg === '--out' || arg === '--goldens') out[arg.slice(2)] = list[++i];
    else throw new Error(`play.mjs: unknown argument ${arg}`);
  }
  if (!out.url || !out.out) throw new Error('play.mjs: --url and --out are needed');
  return out;
}

function browserArgs(profile) {
  const list = [
    '--headless=new',
    `--user-data-dir=${profile}`,
    // WebGL 2 on the CPU, there being no GPU here.
    '--enable-unsafe-swiftshader',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-quic',
    '--mute-audio',
  ];
  // Chromium will not start as root with its sandbox; nobody else needs it off.
  if (process.getuid?.() === 0) list.push('--no-sandbox');
  return list;
}

// Every message the page or the browser puts on the console, and which of them are errors.
class Console {
  constructor() {
    this.lines = [];
    this.errors = [];
    // The headless browser reads each WebGL frame back for its software compositor, and its GL
    // driver says so; a bare page that only clears gets the same message.
    this.allowed = [/GPU stall due to ReadPixels/];
  }
  watch(page, client) {
    page.on('console', (message) => this.add(message.type(), message.text()));
    page.on('pageerror', (error) => this.add('error', `page error: ${error.message}`));
    client.on('Log.entryAdded', ({ entry }) => {
      // WebGL's complaints come as warnings; they are errors of the renderer.
      if (entry.level === 'error' || /WebGL|GL_INVALID/.test(entry.text)) this.add('error', entry.text);
    });
  }
  add(type, text) {
    this.lines.push(`${type}: ${text}`);
    if ((type === 'error' || type === 'assert') && !this.allowed.some((pattern) => pattern.test(text)))
      this.errors.push(text);
  }
  // The first line matching `pattern` from line `from` on.
  find(pattern, from = 0) {
    return this.lines.slice(from).find((line) => pattern.test(line));
  }
}

async function dump(page) {
  return page.evaluate(() => window.truckload.dump());
}

async function waitFor(page, what, test, timeoutMs = 20000) {
  const start = Date.now();
  let last = null;
  while (Date.now() - start < timeoutMs) {
    last = await dump(page).catch(() => null);
    if (last && test(last)) return last;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The canvas on the page, and the scale of its drawable (origin bottom-left) to CSS pixels.
async function canvasBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    const canvas = document.getElementById('canvas');
    return { left: r.left, top: r.top, width: r.width, height: r.height, drawW: canvas.width, drawH: canvas.height };
  });
}

function toCss(box, point) {
  return { x: box.left + (point[0] * box.width) / box.drawW, y: box.top + ((box.drawH - point[1]) * box.height) / box.drawH };
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A finger down on the stack at `from`, dragged 40 CSS pixels toward the stack at `to` over four
// moves, a frame apart, and lifted.
async function slide(page, from, to) {
  const box = await canvasBox(page);
  const a = toCss(box, from);
  const b = toCss(box, to);
  const length = Math.hypot(b.x - a.x, b.y - a.y) || 1;
  const step = { x: ((b.x - a.x) / length) * 10, y: ((b.y - a.y) / length) * 10 };
  await page.touchscreen.touchStart(a.x, a.y);
  await pause(70);
  for (let i = 1; i <= 4; i++) {
    await page.touchscreen.touchMove(a.x + step.x * i, a.y + step.y * i);
    await pause(70);
  }
  await page.touchscreen.touchEnd();
}

async function tap(page, cssPoint) {
  await page.touchscreen.tap(cssPoint.x, cssPoint.y);
}

// The door button as the game's UI reports it, once the HUD is drawn: null while the dump has no
// UI at all (the HUD not drawn yet), else the button (or undefined when none is offered).
function doorButton(state) {
  if (!Array.isArray(state.ui)) return null;
  for (const page of state.ui)
    for (const button of page.buttons || [])
      if (/door|pass/i.test(button.name) && button.visible && button.interactable) return button;
  return undefined;
}

// The level-complete page's close button, the same way.
function passPageOpen(state) {
  if (!Array.isArray(state.ui)) return state.page === 'GamePassPage';
  return state.ui.some((page) => page.page === 'GamePassPage');
}

function readPng(file) {
  return PNG.sync.read(fs.readFileSync(file));
}

// Compares a screenshot with its golden; --update-goldens writes the golden instead.
function compareGolden(name, shot, allowedShare = kPixelShare) {
  const golden = path.join(goldens, `${name}.png`);
  if (args.updateGoldens) {
    fs.mkdirSync(goldens, { recursive: true });
    fs.copyFileSync(shot, golden);
    return check(true, `golden ${name}.png written`);
  }
  if (!fs.existsSync(golden)) return check(false, `golden ${name}.png`, `${golden} is missing (--update-goldens writes it)`);
  const a = readPng(shot);
  const b = readPng(golden);
  if (a.width !== b.width || a.height !== b.height)
    return check(false, `${name} matches its golden`, `${a.width}x${a.height}, the golden is ${b.width}x${b.height}`);
  let differing = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    const d = Math.max(
      Math.abs(a.data[i] - b.data[i]),
      Math.abs(a.data[i + 1] - b.data[i + 1]),
      Math.abs(a.data[i + 2] - b.data[i + 2]),
    );
    if (d > kChannelSlack) differing++;
  }
  const share = differing / (a.width * a.height);
  return check(
    share <= allowedShare,
    `${name} matches its golden (${(share * 100).toFixed(2)}% of pixels differ, at most ${allowedShare * 100}%)`,
    `see ${shot} beside ${golden}`,
  );
}

async function openPage(browser, consoleLog) {
  const page = await browser.newPage();
  const client = await page.createCDPSession();
  await client.send('Log.enable');
  consoleLog.watch(page, client);
  await page.setViewport(phone);
  return page;
}

// Opens the page (or reloads it) and waits until its first level accepts input.
async function startGame(page, consoleLog, reload = false) {
  const from = consoleLog.lines.length;
  if (reload) await page.reload({ waitUntil: 'load' });
  else await page.goto(args.url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.truckload && window.truckload.started, { timeout: kLevelTimeoutMs });
  if (!reload) {
    const first = await dump(page);
    await page.screenshot({ path: path.join(args.out, 'loading.png') });
    check(first.scene === 'LOADING', `the loading scene is the first the page draws (${first.scene})`);
  }
  return waitFor(
    page,
    'the first level to accept input',
    (s) => s.level && s.level.lockCnt === 0 && consoleLog.find(/accepts input/, from),
    kLevelTimeoutMs,
  );
}

// Level 1 played by touch, from the slide to the level-complete page.
async function playLevelOne(page, consoleLog) {
  const state = await startGame(page, consoleLog);
  check(state.level.lvId === 1 && state.store.userNormalPassLevel === undefined, 'a new player starts at level 1');
  check(state.sound === false, 'no sound is opened before the first tap');
  check(
    state.screen[0] === 780 && state.screen[1] === 1688,
    `the canvas fills the phone's screen: ${state.screen[0]}x${state.screen[1]} drawable pixels`,
  );
  await pause(1500);
  const board = path.join(args.out, 'board.png');
  await (await page.$('#canvas')).screenshot({ path: board });
  compareGolden('board', board);

  const from = await page.evaluate(() => window.truckload.stackPoint(0, 0));
  const to = await page.evaluate(() => window.truckload.stackPoint(0, 1));
  if (!check(Array.isArray(from) && Array.isArray(to), 'the game reports where its two stacks are on screen')) return false;
  await slide(page, from, to);
  const sliding = await dump(page);
  const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  check(sliding.sound === true && audio === 'running', `sound plays from the first tap on (the audio context is ${audio})`);

  const loaded = await waitFor(page, 'the truck to load the pile', (s) => s.doorOffered, 20000).catch(() => null);
  if (!check(loaded && loaded.level.passGame, 'the slide passes level 1 and the truck loads the pile')) return false;
  const truck = path.join(args.out, 'truck.png');
  await page.screenshot({ path: truck });

  for (let door = 1; door <= 3; door++) {
    const current = await dump(page);
    const button = doorButton(current);
    if (button === null) {
      // The HUD is not drawn yet: its door button is pressed through the page's hook.
      check(await page.evaluate(() => window.truckload.door()), `door ${door} closed by the HUD's door action (no HUD drawn yet)`);
    } else if (button === undefined) {
      check(false, `door ${door}: the HUD offers no door button`);
      return false;
    } else {
      const box = await canvasBox(page);
      const [x, y, w, h] = button.rect;
      await tap(page, toCss(box, [x + w / 2, y + h / 2]));
      check(true, `door ${door} tapped at the door button's place`);
    }
    await pause(400);
  }
  const shut = await waitFor(page, 'the level-complete page', (s) => passPageOpen(s), 20000).catch(() => null);
  if (!check(shut !== null, 'the truck drives off and the level-complete page opens')) return false;
  const saved = await waitFor(page, 'the save to reach the browser', (s) => s.saved && s.store.userNormalPassLevel === 1, 10000).catch(() => null);
  check(saved !== null, 'the pass is saved: "userNormalPassLevel" is 1 and the browser holds it');
  // The page comes in, its skin bar climbs and the collect button grows in: about 3 s.
  await pause(4000);
  const pageShot = path.join(args.out, 'page.png');
  await page.screenshot({ path: pageShot });
  fs.writeFileSync(path.join(args.out, 'page-dump.json'), JSON.stringify(await dump(page), null, 1));
  compareGolden('page', pageShot, kTurningPageShare);
  return true;
}

async function reloadKeepsProgress(page, consoleLog) {
  const state = await startGame(page, consoleLog, true);
  check(
    state.store.userNormalPassLevel === 1 && state.level.lvId === 2,
    `after a reload the progress is kept: level ${state.level.lvId}, "userNormalPassLevel" ${state.store.userNormalPassLevel}`,
  );
}

// Turned sideways the page keeps the game to a 3:4 column and the camera fits it; turned back it
// fills the screen again.
async function rotation(page) {
  const sideways = { ...phone, width: phone.height, height: phone.width };
  const sizes = [];
  for (const [viewport, want] of [
    [sideways, [585, 780]],
    [phone, [780, 1688]],
  ]) {
    await page.setViewport(viewport);
    const state = await waitFor(page, `a ${want[0]}x${want[1]} drawable`, (s) => s.screen[0] === want[0] && s.screen[1] === want[1], 5000).catch(() => null);
    if (!state) return check(false, 'the page follows rotation', `wanted ${want.join('x')}, have ${(await dump(page)).screen}`);
    await pause(300);
    const point = await page.evaluate(() => window.truckload.stackPoint(0, 0));
    const inside = Array.isArray(point) && point[0] > 0 && point[0] < want[0] && point[1] > 0 && point[1] < want[1];
    if (!inside) return check(false, 'the camera fits the rotated screen', `the first stack is at ${point} on ${want}`);
    sizes.push(want.join('x'));
    if (viewport === sideways) {
      const shot = path.join(args.out, 'sideways.png');
      await page.screenshot({ path: shot });
    }
  }
  return check(true, `the page follows rotation: ${sizes.join(' drawable pixels sideways, then ')} again, the board in view`);
}

// A save the game cannot read is moved aside, the player is told, and the game starts afresh.
async function damagedSaveIsSetAside(page, consoleLog) {
  await page.evaluate(
    () =>
      new Promise((resolve) => {
        FS.writeFile('/save/progress.kv', 'truckload-store 1\ni 19 1 00000000\nuserNormalPassLevel7\n');
        FS.syncfs(false, resolve);
      }),
  );
  consoleLog.allowed.push(/could not be read whole/);
  const state = await startGame(page, consoleLog, true);
  const notice = await page.evaluate(() => document.getElementById('notice').textContent);
  const aside = await page.evaluate(() => FS.readdir('/save').filter((name) => name.includes('.corrupt-')));
  check(
    state.level.lvId === 1 && state.store.userNormalPassLevel === undefined && aside.length === 1 && /could not be read whole/.test(notice),
    `a damaged save is kept aside (${aside[0]}), the page says so, and level 1 starts afresh`,
    `level ${state.level.lvId}, notice "${notice}"`,
  );
}

async function main() {
  fs.mkdirSync(args.out, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'truckload-chromium-'));
  const consoleLog = new Console();
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: browserArgs(profile),
  });
  try {
    const page = await openPage(browser, consoleLog);
    if (await playLevelOne(page, consoleLog)) {
      await reloadKeepsProgress(page, consoleLog);
      await rotation(page);
    }
    await damagedSaveIsSetAside(page, consoleLog);
    const figures = consoleLog.lines.filter((line) => /truckload: (first frame|level \d+ accepts|\d+ frames)/.test(line));
    for (const line of figures) console.log(`  ${line.replace(/^log: truckload: /, '')}`);
  } catch (error) {
    check(false, 'the browser run', error.stack || String(error));
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  fs.writeFileSync(path.join(args.out, 'console.txt'), consoleLog.lines.join('\n') + '\n');
  check(consoleLog.errors.length === 0, 'no error on the console', consoleLog.errors.slice(0, 5).join('\n  '));
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main();
