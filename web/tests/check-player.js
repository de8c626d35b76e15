#!/usr/bin/env node
/* Plays a published conversation in headless Chromium by keyboard and
   compares the transcript with the one "talvero-cli play" prints for the
   same choices. A check by hand, not part of the test suite; see README.md.

   node check-player.js PAGE.html DOCUMENT.cvd CLI [CHOICES] [SHOTS_FOLDER]
     CHOICES        response positions, e.g. 1,2 (as for talvero-cli play --choose)
     SHOTS_FOLDER   where to write screenshots at 1280 and 375 px */
'use strict';
const { chromium } = require('playwright-core');
const { execFileSync } = require('child_process');
const path = require('path');

const [page, documentPath, cli, choiceList = '', shots] = process.argv.slice(2);
if (!page || !documentPath || !cli) {
  console.error('usage: node check-player.js PAGE.html DOCUMENT.cvd CLI [CHOICES] [SHOTS_FOLDER]');
  process.exit(2);
}
const choices = choiceList ? choiceList.split(',').map(Number) : [];

function expectedTranscript() {
  const args = ['play', documentPath];
  if (choices.length) args.push('--choose', choiceList);
  const out = execFileSync(cli, args, { encoding: 'utf8' });
  // The paragraphs between the introduction and where play stopped.
  let parts = out.replace(/\n$/, '').split('\n\n');
  if (parts[0].startsWith('[introduction]')) parts = parts.slice(1);
  const stop = parts.findIndex((p) => /^\[(choose|conclusion|end)\]/.test(p));
  return parts.slice(0, stop).join('\n\n');
}

(async () => {
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium' });
  const tab = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const problems = [];
  tab.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') problems.push(m.text()); });
  tab.on('pageerror', (e) => problems.push(String(e)));
  const url = /^https?:/.test(page) ? page : 'file://' + path.resolve(page);
  await tab.goto(url);
  await tab.waitForSelector('.vx-player, .vx-failure');
  let shot = 0;
  async function snap(name) {
    if (!shots) return;
    for (const width of [1280, 375]) {
      await tab.setViewportSize({ width, height: width === 375 ? 740 : 900 });
      await tab.screenshot({ path: path.join(shots, `${++shot}-${name}-${width}.png`), fullPage: true });
    }
    await tab.setViewportSize({ width: 1280, height: 900 });
  }
  const dialogTitle = () => tab.evaluate(() => {
    const d = document.querySelector('.vx-dialog');
    return d && !d.hidden ? d.querySelector('h2').textContent : '';
  });
  const sayCaption = () => tab.evaluate(() => document.querySelector('.vx-say').textContent);
  const sayEnabled = () => tab.evaluate(() => !document.querySelector('.vx-say').disabled);

  if (await dialogTitle() === 'Introduction') {
    await snap('introduction');
    await tab.keyboard.press('Enter');  // "Start" has the focus
  }
  // "Continue" as talvero-cli play does: through each following comment.
  async function follow() {
    while (!(await dialogTitle()) && await sayCaption() === 'Continue' && await sayEnabled()) {
      await tab.focus('[role="listbox"]');
      await tab.keyboard.press('Enter');
    }
  }
  await follow();
  await snap('comment');
  for (const position of choices) {
    await tab.focus('[role="listbox"]');
    await tab.keyboard.press('Home');
    for (let i = 1; i < position; i++) await tab.keyboard.press('ArrowDown');
    await tab.keyboard.press('Enter');
    await follow();
  }
  const title = await dialogTitle();
  await snap(title ? title.toLowerCase().replace(/\s+/g, '-') : 'after-choices');
  if (!title && await tab.evaluate(() => !document.querySelectorAll('.vx-comment button')[0].disabled)) {
    await tab.click('text=Get Advice');
    await snap('coaching-tip');
    await tab.keyboard.press('Enter');
  }

  const shown = await tab.evaluate(() => window.Orvandel.player.transcript.replace(/\r\n/g, '\n'));
  const expected = expectedTranscript();
  await browser.close();
  let failed = false;
  if (shown !== expected) {
    failed = true;
    console.log('Transcripts differ.\n--- page ---\n' + shown + '\n--- talvero-cli play ---\n' + expected);
  } else {
    console.log('Transcript matches talvero-cli play (' + shown.split('\n\n').length + ' entries).');
  }
  if (problems.length) { failed = true; console.log('Console:\n' + problems.join('\n')); }
  process.exit(failed ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });
