#!/usr/bin/env node
/* Screenshots of the published player in each state of a course, to look
   at by eye: 1280 and 375 px wide, and 1280 px at 200 % zoom (640 CSS px at
   twice the pixel density). Not a test.

   node screenshots.js FOLDER [CASE_NAME]   (default: the first case of courses.json) */
'use strict';
const fs = require('fs');
const path = require('path');
const h = require('./harness');

const [folder, caseName] = process.argv.slice(2);
if (!folder) {
  console.error('usage: node screenshots.js FOLDER [CASE_NAME]');
  process.exit(2);
}

const VIEWS = [
  { label: '1280', width: 1280, height: 900, scale: 1 },
  { label: '375', width: 375, height: 740, scale: 1 },
  { label: '1280-zoom200', width: 640, height: 450, scale: 2 }
];

(async () => {
  const testCase = h.loadCases().find((c) => !caseName || c.name === caseName);
  if (!testCase) throw new Error(`no case named ${caseName}`);
  fs.mkdirSync(folder, { recursive: true });
  const site = fs.realpathSync(h.tempFolder('talvero-shots-'));
  const { page } = h.publishCase(testCase, site);
  const browser = await h.launchBrowser();
  try {
    for (const view of VIEWS) {
      for (const course of testCase.courses) {
        const context = await browser.newContext({ viewport: { width: view.width, height: view.height }, deviceScaleFactor: view.scale });
        const tab = await context.newPage();
        await tab.goto(h.fileUrl(page));
        await tab.waitForSelector('.vx-player, .vx-failure');
        await h.playCourse(tab, h.drivers.mouse, course, {
          onState: async (name) => {
            const file = path.join(folder, `${name}-${course.choices.join('_') || 'start'}-${view.label}.png`);
            await tab.screenshot({ path: file, fullPage: true });
            console.log(file);
          }
        });
        await context.close();
      }
    }
  } finally {
    await browser.close();
    fs.rmSync(site, { recursive: true, force: true });
  }
})().catch((e) => { console.error(e); process.exit(1); });
