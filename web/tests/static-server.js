/* A static web server of one folder on a free port, run as a child process of
   the tests and the benchmark so that serving never waits for the browser's
   driver. Reports its port to the parent by IPC.

   With "nosniff" it sends X-Content-Type-Options: nosniff, so the browser
   refuses to run the ".swf" files (served with their own media type) as
   scripts through script elements. */
'use strict';
const fs = require('fs');
const path = require('path');
const http = require('http');

const [folder, mode] = process.argv.slice(2);
const nosniff = mode === 'nosniff';
const MEDIA_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.swf': 'application/x-shockwave-flash',
  '.cvx': 'text/plain',
  '.txt': 'text/plain'
};

const server = http.createServer((req, res) => {
  let file;
  try {
    file = path.join(folder, decodeURIComponent(new URL(req.url, 'http://localhost').pathname));
  } catch (e) {
    res.writeHead(400).end();
    return;
  }
  if (!file.startsWith(folder + path.sep)) { res.writeHead(403).end(); return; }
  fs.readFile(file, (err, data) => {
    if (err) { res.writeHead(404).end(); return; }
    const headers = { 'Content-Type': MEDIA_TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' };
    if (nosniff) headers['X-Content-Type-Options'] = 'nosniff';
    res.writeHead(200, headers).end(data);
  });
});
server.listen(0, '127.0.0.1', () => process.send({ port: server.address().port }));
process.on('disconnect', () => process.exit(0));
