/* Shared pieces of the web player's browser tests, benchmark and screenshot
   script: publishing fixtures with talvero-cli, the transcript that
   "talvero-cli play" prints, local web servers, headless Chromium, and a
   player driver that plays a course by keyboard or by mouse. */
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, fork } = require('child_process');
const { pathToFileURL } = require('url');
const { chromium } = require('playwright-core');

const ROOT = path.resolve(__dirname, '..', '..');

// The command-line tool and the template folder of a build (CTest passes
// both; by hand the defaults point into build/).
function tools() {
  return {
    cli: process.env.TALVERO_CLI || path.join(ROOT, 'build/src/cli/talvero-cli'),
    templates: process.env.TALVERO_TEMPLATES || path.join(ROOT, 'build/bin/_ProjectTemplate')
  };
}

function loadCases() {
  return JSON.parse(fs.readFileSync(path.join(__dirname, 'courses.json'), 'utf8')).cases;
}

function tempFolder(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

function cli(args) {
  return execFileSync(tools().cli, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

// Saves the case's source as its document in the folder and publishes it
// there (also with warnings: dead ends are part of the courses).
function publishCase(testCase, folder) {
  const documentPath = path.join(folder, testCase.document);
  const source = path.resolve(ROOT, testCase.source);
  if (source.endsWith('.xml')) cli(['encode', source, '-o', documentPath]);
  else if (source !== documentPath) fs.copyFileSync(source, documentPath);
  cli(['publish', documentPath, '--force', '--templates', tools().templates]);
  return { document: documentPath, page: documentPath.replace(/\.cvd$/, '.html'), folder };
}

// What "talvero-cli play --choose" prints, split into the transcript (the
// paragraphs after the introduction) and where play stopped.
function expectedCourse(documentPath, choices) {
  const args = ['play', documentPath];
  if (choices.length) args.push('--choose', choices.join(','));
  let parts = cli(args).replace(/\n$/, '').split('\n\n');
  if (parts[0].startsWith('[introduction]')) parts = parts.slice(1);
  const stop = parts.findIndex((p) => /^\[(choose|conclusion|end)\]/.test(p));
  const [, kind, rest] = /^\[(\w+)\]\n?([\s\S]*)$/.exec(parts.slice(stop).join('\n\n'));
  return {
    transcript: parts.slice(0, stop).join('\n\n'),
    ends: { choose: 'comment', conclusion: 'conclusion', end: 'dead end' }[kind],
    // the conclusion's text, or the responses offered ("1. text" lines)
    rest: kind === 'choose' ? rest.split('\n').map((l) => l.replace(/^\d+\. /, '')) : rest
  };
}

// The published data file's text bytes, decoded with the document alphabet
// that the player itself uses.
function dataFileBytes(dataPath) {
  const playerSource = fs.readFileSync(path.join(tools().templates, 'tessera/JSAdapter.swf'), 'utf8');
  const alphabet = /var ALPHABET = '([^']+)'/.exec(playerSource)[1];
  const body = fs.readFileSync(dataPath, 'latin1').slice(8, -8);
  const bytes = [];
  for (let p = 0; p < body.length; p += 4) {
    const [a, b, c, d] = [0, 1, 2, 3].map((k) => (p + k < body.length ? alphabet.indexOf(body[p + k]) : -1));
    if (b >= 0) bytes.push((a * 4 + (b >> 4)) & 255);
    if (c >= 0) bytes.push((b * 16 + (c >> 2)) & 255);
    if (d >= 0) bytes.push((c * 64 + d) & 255);
  }
  return Buffer.from(bytes);
}

// ---- Serving and opening pages ------------------------------------------------

// A static server of one folder on a free port, in a process of its own (see
// static-server.js); "nosniff" forbids running the ".swf" files by their
// media type.
function serve(folder, { nosniff = false } = {}) {
  const child = fork(path.join(__dirname, 'static-server.js'), [folder, nosniff ? 'nosniff' : 'plain'], { stdio: 'inherit' });
  return new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`the web server stopped (${code})`)));
    child.once('message', ({ port }) => resolve({
      url: (file) => `http://127.0.0.1:${port}/${encodeURIComponent(path.relative(folder, file))}`,
      close: () => new Promise((done) => {
        child.removeAllListeners('exit');
        child.once('exit', () => done());
        child.kill();
      })
    }));
  });
}

const fileUrl = (file) => pathToFileURL(file).href;

function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync']
  });
}

// Opens the page in a fresh context and collects every console error or
// warning, page error and failed request.
async function openPage(browser, url, { width = 1280, height = 900 } = {}) {
  const context = await browser.newContext({ viewport: { width, height } });
  const tab = await context.newPage();
  const problems = [];
  tab.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') problems.push(`${m.type()}: ${m.text()}`); });
  tab.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  tab.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  await tab.goto(url);
  await tab.waitForSelector('.vx-player, .vx-failure');
  return { tab, problems, close: () => context.close() };
}

// ---- Reading and driving the player -------------------------------------------

function readState(tab) {
  return tab.evaluate(() => {
    const dialog = document.querySelector('.vx-dialog');
    const open = !!dialog && !dialog.hidden;
    const say = document.querySelector('.vx-say');
    const active = document.activeElement;
    return {
      dialog: open ? dialog.querySelector('h2').textContent : '',
      dialogText: open ? dialog.querySelector('.vx-multiline').textContent : '',
      dialogButton: open ? dialog.querySelector('button').textContent : '',
      comment: document.querySelector('.vx-comment .vx-multiline').textContent,
      responses: Array.from(document.querySelectorAll('[role="option"]'), (o) => o.textContent),
      selected: Array.from(document.querySelectorAll('[role="option"]')).findIndex((o) => o.getAttribute('aria-selected') === 'true'),
      say: say.textContent,
      sayEnabled: !say.disabled,
      focus: active ? (active.getAttribute('role') || active.tagName.toLowerCase()) + ':' + (active.tagName === 'BUTTON' ? active.textContent : '') : ''
    };
  });
}

// Presses Tab (or Shift+Tab) until the focus is where wanted.
async function tabTo(tab, focus, backwards) {
  for (let i = 0; i < 12; i++) {
    if ((await readState(tab)).focus === focus) return;
    await tab.keyboard.press(backwards ? 'Shift+Tab' : 'Tab');
  }
  throw new Error(`the keyboard never reached ${focus}; the focus is on ${(await readState(tab)).focus}`);
}

async function expectFocus(tab, focus) {
  const state = await readState(tab);
  if (state.focus !== focus) throw new Error(`the focus is on ${state.focus}, expected ${focus}`);
}

// Keyboard only: the dialog's button has the focus when it opens; the
// responses are one tab stop, moved through with the arrow keys.
const keyboard = {
  name: 'keyboard',
  // Into the responses: after a dialog the focus is there already; on a
  // fresh page the learner tabs to them.
  async enter(tab, afterDialog) {
    if (afterDialog) await expectFocus(tab, 'listbox:');
    else await tabTo(tab, 'listbox:');
  },
  async dialogButton(tab, caption) {
    await expectFocus(tab, `button:${caption}`);
    await tab.keyboard.press('Enter');
  },
  async choose(tab, position) {
    await expectFocus(tab, 'listbox:');
    await tab.keyboard.press('Home');
    for (let i = 1; i < position; i++) await tab.keyboard.press('ArrowDown');
    if ((await readState(tab)).selected !== position - 1) throw new Error(`response ${position} is not selected`);
    await tab.keyboard.press('Enter');
  },
  async continueOn(tab) {
    await tabTo(tab, 'button:Continue');
    await tab.keyboard.press('Enter');
  },
  async getAdvice(tab) {
    await tabTo(tab, 'button:Get Advice', true);
    await tab.keyboard.press('Enter');
  },
  async resume(tab) {
    await this.dialogButton(tab, 'Resume');
    await expectFocus(tab, 'button:Get Advice');
    await tabTo(tab, 'listbox:');
  },
  async openTranscript(tab) {
    await tabTo(tab, 'button:View Transcript');
    await tab.keyboard.press('Enter');
  }
};

const mouse = {
  name: 'mouse',
  async enter() {},
  async dialogButton(tab, caption) { await tab.getByRole('dialog').getByRole('button', { name: caption, exact: true }).click(); },
  async choose(tab, position) {
    await tab.getByRole('option').nth(position - 1).click();
    await tab.getByRole('button', { name: 'Say It', exact: true }).click();
  },
  async continueOn(tab) { await tab.getByRole('button', { name: 'Continue', exact: true }).click(); },
  async getAdvice(tab) { await tab.getByRole('button', { name: 'Get Advice', exact: true }).click(); },
  async resume(tab) { await this.dialogButton(tab, 'Resume'); },
  async openTranscript(tab) { await tab.getByRole('button', { name: 'View Transcript', exact: true }).click(); }
};

async function waitForDialog(tab, title) {
  await tab.waitForFunction((t) => {
    const d = document.querySelector('.vx-dialog');
    return t ? !!d && !d.hidden && d.querySelector('h2').textContent === t : !d || d.hidden;
  }, title);
}

// Plays one course of a case in an opened page and returns what was seen.
// onState(name) is called in each state reached (for axe and screenshots).
async function playCourse(tab, driver, course, { onState = async () => {} } = {}) {
  const seen = { advice: [] };
  const state = () => readState(tab);
  const introduced = (await state()).dialog === 'Introduction';
  if (introduced) {
    await onState('introduction');
    await driver.dialogButton(tab, 'Start');
    await waitForDialog(tab, '');
  }
  await driver.enter(tab, introduced);
  let commentShown = false;
  const adviceAt = async (made) => {
    for (const wanted of (course.advice || []).filter((a) => a.after === made)) {
      await driver.getAdvice(tab);
      await waitForDialog(tab, 'Coaching Tip');
      await onState('coaching-tip');
      seen.advice.push((await state()).dialogText);
      await driver.resume(tab);
      await waitForDialog(tab, '');
    }
  };
  const follow = async () => {
    for (;;) {
      const s = await state();
      if (s.dialog || s.say !== 'Continue' || !s.sayEnabled) return;
      await driver.continueOn(tab);
    }
  };
  const atComment = async () => {
    const s = await state();
    if (!commentShown && !s.dialog && s.responses.length) { commentShown = true; await onState('comment'); }
  };
  await atComment();
  await adviceAt(0);
  await follow();
  let made = 0;
  for (const position of course.choices) {
    await driver.choose(tab, position);
    made += 1;
    await atComment();
    await adviceAt(made);
    await follow();
  }
  const end = await state();
  seen.end = end;
  if (end.dialog === 'Conclusion') {
    await onState('conclusion');
    await driver.dialogButton(tab, 'Restart');
    if ((await state()).dialog === 'Introduction') await driver.dialogButton(tab, 'Start');
    await waitForDialog(tab, '');
    await driver.enter(tab, true);
  } else if (end.responses.length === 0) {
    await onState('dead-end');
  }
  await driver.openTranscript(tab);
  await waitForDialog(tab, 'Transcript');
  await onState('transcript');
  seen.transcript = (await state()).dialogText;
  await driver.dialogButton(tab, 'Close');
  await waitForDialog(tab, '');
  return seen;
}

// axe-core's verdict on the page as it is now; its script is injected into
// the page and removed afterwards.
const AXE_SOURCE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
async function axeViolations(tab) {
  const hasAxe = await tab.evaluate(() => !!window.axe);
  if (!hasAxe) await tab.addScriptTag({ content: AXE_SOURCE });
  return tab.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => `${v.id} (${v.impact}): ${v.help}\n    ` +
      v.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary.replace(/\n/g, ' ')}`).join('\n    '));
  });
}

module.exports = {
  ROOT, tools, loadCases, tempFolder, publishCase, expectedCourse, dataFileBytes,
  serve, fileUrl, launchBrowser, openPage, readState, playCourse, axeViolations, waitForDialog,
  drivers: { keyboard, mouse }
};
