#!/usr/bin/env node
/* Browser tests of the published web player in headless Chromium.

   node browser-tests.js SUITE
     disk | http | nosniff   every course of courses.json, by keyboard and by
                             mouse, with the page opened from disk, from a
                             plain local server, or from one that sends nosniff
     accessibility           axe-core on each state of the page, 1280 and 375 px
     unnamed-data            a page that names no data file, or a missing one
     reader                  the player's XML reader on data it must refuse
                             or read as an XML parser does

   TALVERO_CLI and TALVERO_TEMPLATES name the tool and the template folder
   (default: inside build/); CHROMIUM the browser (default /usr/bin/chromium). */
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const h = require('./harness');

const suite = process.argv[2];
const SUITES = ['disk', 'http', 'nosniff', 'accessibility', 'unnamed-data', 'reader'];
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

    await t.test('a page whose data file is gone says so, from disk and over http', async () => {
      const orphan = path.join(folder, 'orphan.html');
      fs.writeFileSync(orphan, fs.readFileSync(path.join(h.tools().templates, 'Orvandel.html'), 'latin1')
        .replace('var txtFile;', "var txtFile = 'gone.cvx'"), 'latin1');
      const server = await h.serve(folder);
      try {
        for (const [url, reason] of [[h.fileUrl(orphan), /could not be opened/], [server.url(orphan), /answered 404 for "gone.cvx"/]]) {
          const { tab, close } = await h.openPage(browser, url);
          try {
            assert.match(await tab.getByRole('alert').textContent(), reason);
          } finally {
            await close();
          }
        }
      } finally {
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

if (suite === 'reader') {
  const wrap = (inner) => `<publishDocument><agents/>${inner}</publishDocument>`;
  const comment = (attrs, inside = '') => `<nodule objectID="2" agentID="0" asideID="0" txtText="t" conclusion="False" ${attrs}>${inside}</nodule>`;
  const NOT_WELL_FORMED = [
    ['an element left open', '<publishDocument><agents/><conversation>'],
    ['a closing tag of another element', wrap('<conversation></nodule>')],
    ['two root elements', wrap('<conversation/>') + '<publishDocument/>'],
    ['text outside the root', wrap('<conversation/>') + 'x'],
    ['"<" in an attribute', wrap('<conversation conversationName="a<b"/>')],
    ['an unknown entity', wrap('<conversation conversationName="&nbsp;"/>')],
    ['a bare "&"', wrap('<conversation conversationName="a & b"/>')],
    ['a reference to character 0', wrap('<conversation conversationName="&#0;"/>')],
    ['a reference to a surrogate', wrap('<conversation conversationName="&#xD800;"/>')],
    ['a document type', '<!DOCTYPE x [<!ENTITY e "e">]>' + wrap('<conversation/>')],
    ['a tag cut short', wrap('<conversation conversationName="x"')],
    ['nothing at all', '']
  ];

  test('the XML reader', async (t) => {
    const folder = fs.realpathSync(h.tempFolder('talvero-web-'));
    t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
    const { page } = h.publishCase(cases[0], folder);
    const { tab, problems, close } = await h.openPage(browser, h.fileUrl(page));
    t.after(close);
    const read = (xml) => tab.evaluate((x) => {
      try { return window.Orvandel.readConversation(x); } catch (e) { return { error: e.message }; }
    }, xml);

    await t.test('refuses data that is not well-formed', async () => {
      for (const [what, xml] of NOT_WELL_FORMED) {
        assert.deepEqual(await read(xml), { error: 'the conversation data is not well-formed' }, what);
      }
      assert.deepEqual(await read(wrap('')), { error: 'the conversation data holds no conversation' });
    });

    await t.test('reads declarations, comments, references and white space as an XML parser does', async () => {
      const model = await read('\uFEFF<?xml version="1.0" encoding="UTF-8"?>\n<!-- published -->\n<publishDocument>' +
        `<agents><agent objectID='1' txtName='A &#233;&#x1F600; &amp;amp; B' characterID="8"/></agents>` +
        '<conversation conversationName="N&amp;M &lt;x&gt;" conversationIntro="a&#10;b\tc\r\nd">' +
        comment('agentID="1"') + '</conversation></publishDocument>\n');
      assert.deepEqual(model.agents, { 1: { name: 'A é😀 & B', characterID: 8 } });
      assert.equal(model.name, 'N&M <x>');
      assert.equal(model.intro, 'a\nb c d');
      assert.equal(model.rootId, 2);
    });

    await t.test('follows the first link of each kind, as the document reader does', async () => {
      const model = await read(wrap('<conversation>' + comment('',
        '<alternatives><alternative objectID="3" txtText="r"><noduleShort noduleID="9" objectID="4"/>' +
        '<nodule objectID="5" agentID="0" asideID="0" txtText="n" conclusion="True"/></alternative></alternatives>' +
        '<alternatives><alternative objectID="6" txtText="ignored"/></alternatives>' +
        '<alternativesShorts><alternativeShort alternativeID="3" objectID="7"/></alternativesShorts>' +
        '<asideShort asideID="8" objectID="10"/><aside objectID="8" agentID="0" txtText="tip"/>') +
        '</conversation>'));
      assert.deepEqual(model.comments[2].responses, [3, 3]);
      assert.equal(model.responses[3].next, 5, 'a comment itself wins over a Comment Shortcut');
      assert.equal(model.responses[6], undefined);
      assert.equal(model.comments[5].conclusion, true);
      assert.equal(model.comments[2].tipId, 8);
      assert.equal(model.tips[8].text, 'tip');
    });
    assert.deepEqual(problems, []);
  });
}
