#!/usr/bin/env node
/* Browser tests of the published web player in headless Chromium.

   node browser-tests.js SUITE
     disk | http | nosniff   every course of courses.json, by keyboard and by
                             mouse, with the page opened from disk, from a
                             plain local server, or from one that sends nosniff
     accessibility           axe-core on each state of the page, 1280 and 375 px
     unnamed-data            a page that names no data file

   TALVERO_CLI and TALVERO_TEMPLATES name the tool and the template folder
   (default: inside build/); CHROMIUM the browser (default /usr/bin/chromium). */
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const h = require('./harness');

const suite = process.argv[2];
const SUITES = ['disk', 'http', 'nosniff', 'accessibility', 'unnamed-data'];
if (!SUITES.includes(suite)) {
  console.error(`usage: node browser-tests.js ${SUITES.join('|')}`);
  process.exit(2);
}

const cases = h.loadCases();
let browser;
before(async () => { browser = await h.launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

// Publishes every case into one folder and gives the address of each page.
async function publishAll(mode) {
  const folder = fs.realpathSync(h.tempFolder('talvero-web-'));
  const published = cases.map((c) => ({ testCase: c, ...h.publishCase(c, folder) }));
  const server = mode === 'disk' ? null : await h.serve(folder, { nosniff: mode === 'nosniff' });
  return {
    folder,
    published,
    url: (file) => (server ? server.url(file) : h.fileUrl(file)),
    close: async () => {
      if (server) await server.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  };
}

function withoutPageScript(tab) {
  return tab.evaluate(() => ({
    ran: typeof window.ranMarkup !== 'undefined',
    injected: document.querySelectorAll('#orvandel script, #orvandel img[src="x"], #orvandel b, #orvandel i').length
  }));
}

if (['disk', 'http', 'nosniff'].includes(suite)) {
  test(`courses played from ${suite}`, async (t) => {
    const site = await publishAll(suite);
    t.after(site.close);
    for (const { testCase, document, page } of site.published) {
      if (testCase.encoding === 'windows-1252') {
        await t.test(`${testCase.name}: the data file holds Windows-1252 text`, () => {
          const bytes = h.dataFileBytes(document.replace(/\.cvd$/, '.cvx'));
          assert.ok(bytes.some((b) => b >= 0x80), 'no byte outside ASCII');
          assert.throws(() => new TextDecoder('utf-8', { fatal: true }).decode(bytes));
        });
      }
      for (const course of testCase.courses) {
        for (const driver of Object.values(h.drivers)) {
          await t.test(`${testCase.name}: ${course.choices.join(',')} by ${driver.name}`, async () => {
            const expected = h.expectedCourse(document, course.choices);
            assert.equal(expected.ends, course.ends, 'the table and talvero-cli disagree on where the course ends');
            const { tab, problems, close } = await h.openPage(browser, site.url(page));
            try {
              let firstComment = '';
              const seen = await h.playCourse(tab, driver, course, {
                onState: async (name) => { if (name === 'comment') firstComment = (await h.readState(tab)).comment; }
              });
              if (testCase.literal) assert.ok(firstComment.includes(testCase.literal), `shown: ${firstComment}`);
              assert.deepEqual(seen.advice, (course.advice || []).map((a) => a.text));
              let transcript = expected.transcript;
              if (course.ends === 'conclusion') {
                assert.equal(seen.end.dialogText, expected.rest);
                // Restart keeps the transcript and shows the first comment again.
                transcript += '\n\n' + h.expectedCourse(document, []).transcript;
              } else if (course.ends === 'dead end') {
                assert.deepEqual(seen.end.responses, []);
              } else {
                assert.deepEqual(seen.end.responses, expected.rest);
              }
              assert.equal(seen.transcript, transcript);
              assert.deepEqual(await withoutPageScript(tab), { ran: false, injected: 0 });
              assert.deepEqual(problems, []);
            } finally {
              await close();
            }
          });
        }
      }
    }
  });
}

if (suite === 'accessibility') {
  test('axe finds no violations in any state of the page', async (t) => {
    const site = await publishAll('disk');
    t.after(site.close);
    for (const { testCase, page } of site.published) {
      for (const course of testCase.courses) {
        for (const width of [1280, 375]) {
          await t.test(`${testCase.name}: ${course.choices.join(',')} at ${width} px`, async () => {
            const { tab, problems, close } = await h.openPage(browser, site.url(page), { width, height: 800 });
            const found = [];
            try {
              await h.playCourse(tab, h.drivers.keyboard, course, {
                onState: async (name) => {
                  for (const v of await h.axeViolations(tab)) found.push(`${name}: ${v}`);
                }
              });
              assert.deepEqual(found, []);
              assert.deepEqual(problems, []);
            } finally {
              await close();
            }
          });
        }
      }
    }
  });
}

if (suite === 'unnamed-data') {
  test('a page that names no data file', async (t) => {
    const folder = fs.realpathSync(h.tempFolder('talvero-web-'));
    t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
    const { document } = h.publishCase(cases[0], folder);
    const unnamed = path.join(folder, 'unnamed.html');
    fs.copyFileSync(path.join(h.tools().templates, 'Orvandel.html'), unnamed);
    const first = h.expectedCourse(document, []).transcript;

    await t.test('over http it plays the conversation that "cvx.txt" names', async () => {
      const server = await h.serve(folder);
      const { tab, problems, close } = await h.openPage(browser, server.url(unnamed));
      try {
        const seen = await h.playCourse(tab, h.drivers.mouse, { choices: [] });
        assert.equal(seen.transcript, first);
        assert.deepEqual(problems, []);
      } finally {
        await close();
        await server.close();
      }
    });

    await t.test('from disk it says why it cannot play', async () => {
      const { tab, problems, close } = await h.openPage(browser, h.fileUrl(unnamed));
      try {
        const alert = tab.getByRole('alert');
        assert.match(await alert.textContent(), /does not name its conversation data file/);
        assert.deepEqual(await h.axeViolations(tab), []);
        assert.deepEqual(problems, []);
      } finally {
        await close();
      }
    });
  });
}
