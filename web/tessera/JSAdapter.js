/* Loading and decoding of the conversation data file: "xmlText=" + scrambled
   body + "eof=true". The body is base64 over the document alphabet without
   filler; its bytes are UTF-8 when they form valid UTF-8, else Windows-1252. */
(function () {
  'use strict';
  var O = window.Orvandel;

  var ALPHABET = 'F2YP7fL9TmwjnoOKJMzbQcvZpqXi5urV$asIERCgy3GtAD01UN_BH6dxle8h4SWk';
  var DIGIT = new Int8Array(256).fill(-1);
  for (var v = 0; v < 64; v += 1) DIGIT[ALPHABET.charCodeAt(v)] = v;

  function digitAt(text, i) {
    if (i >= text.length) return -1;
    var c = text.charCodeAt(i);
    return c < 256 ? DIGIT[c] : -1;
  }

  // Each byte is written only when the digit it ends with is valid; a byte is
  // the low eight bits of its value, also when computed from a -1.
  function decodeBytes(body) {
    var out = new Uint8Array(Math.floor(body.length * 3 / 4) + 3);
    var n = 0;
    for (var p = 0; p < body.length; p += 4) {
      var a = digitAt(body, p), b = digitAt(body, p + 1), c = digitAt(body, p + 2), d = digitAt(body, p + 3);
      if (b >= 0) out[n++] = (a * 4 + (b >> 4)) & 255;
      if (c >= 0) out[n++] = (b * 16 + (c >> 2)) & 255;
      if (d >= 0) out[n++] = (c * 64 + d) & 255;
    }
    return out.subarray(0, n);
  }

  // Strict UTF-8 (the decoder refuses overlong forms, surrogates and values
  // above U+10FFFF); anything else is read as Windows-1252. A leading byte
  // order mark is kept as a character.
  function decodeText(bytes) {
    try {
      return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
    } catch (e) {
      return new TextDecoder('windows-1252').decode(bytes);
    }
  }

  O.decodeBody = function (body) { return decodeText(decodeBytes(body)); };

  O.decodeDataFile = function (text) {
    if (text.length < 16 || text.slice(0, 8) !== 'xmlText=' || text.slice(-8) !== 'eof=true') {
      throw new Error('not a conversation data file');
    }
    return O.decodeBody(text.slice(8, text.length - 8));
  };

  // Undoes the program's escaping of free texts: the five entities (an "&amp;"
  // may complete a following entity) and the three line-break tokens, each of
  // which becomes CR LF.
  var UNESCAPE = /&(?:amp;)?(?:lt;|gt;|apos;|quot;)|&amp;|zVxCRLF|zVxCR|zVxLF/g;
  var ENTITY = { 'lt;': '<', 'gt;': '>', 'apos;': '\'', 'quot;': '"' };
  O.unescapeText = function (text) {
    return String(text || '').replace(UNESCAPE, function (m) {
      if (m.charAt(0) === 'z') return '\r\n';
      if (m === '&amp;') return '&';
      var entity = m.slice(m.lastIndexOf('&amp;') === 0 && m.length > 5 ? 5 : 1);
      return ENTITY[entity];
    });
  };

  // ---- Reading the XML ------------------------------------------------------

  function children(element, name) {
    var list = [];
    if (!element) return list;
    for (var c = element.firstElementChild; c; c = c.nextElementSibling) {
      if (!name || c.localName === name) list.push(c);
    }
    return list;
  }
  function child(element, name) { return children(element, name)[0] || null; }
  function num(element, name) {
    var v = parseInt(element.getAttribute(name), 10);
    return isNaN(v) ? 0 : v;
  }
  function text(element, name) { return O.unescapeText(element.getAttribute(name)); }

  // The link out of a comment or response element: the following comment
  // itself, or the identifier a Comment Shortcut names.
  function linkOf(element) {
    var n = child(element, 'nodule');
    if (n) return num(n, 'objectID');
    var s = child(element, 'noduleShort');
    return s ? num(s, 'noduleID') : 0;
  }

  // Turns the published XML into plain records keyed by identifier.
  O.readConversation = function (xmlText) {
    var doc = new DOMParser().parseFromString(xmlText, 'application/xml');
    var root = doc.documentElement;
    if (!root || root.getElementsByTagName('parsererror').length || doc.getElementsByTagName('parsererror').length) {
      throw new Error('the conversation data is not well-formed');
    }
    var conv = child(root, 'conversation');
    if (!conv) throw new Error('the conversation data holds no conversation');
    var model = {
      name: conv.getAttribute('conversationName') || '',
      intro: text(conv, 'conversationIntro'),
      agents: {}, comments: {}, responses: {}, tips: {}, rootId: 0
    };
    children(child(root, 'agents'), 'agent').forEach(function (a) {
      model.agents[num(a, 'objectID')] = { name: text(a, 'txtName'), characterID: num(a, 'characterID') };
    });

    var tipShorts = [];
    // Iterative walk: long chains of comments must not exhaust the stack.
    var stack = [];
    var first = child(conv, 'nodule');
    if (first) { model.rootId = num(first, 'objectID'); stack.push(first); }
    while (stack.length) {
      var e = stack.pop();
      var id = num(e, 'objectID');
      var c = {
        id: id, agentID: num(e, 'agentID'), text: text(e, 'txtText'),
        conclusion: O.unescapeText(e.getAttribute('conclusion')) === 'True',
        continues: false, next: 0, responses: [], tipId: 0, tipShortId: 0
      };
      model.comments[id] = c;
      var following = child(e, 'nodule');
      if (following || child(e, 'noduleShort')) {
        c.continues = true;
        c.next = linkOf(e);
        if (following) stack.push(following);
      }
      children(child(e, 'alternatives'), 'alternative').forEach(function (r) {
        var rid = num(r, 'objectID');
        model.responses[rid] = { id: rid, text: text(r, 'txtText'), next: linkOf(r) };
        c.responses.push(rid);
        var n = child(r, 'nodule');
        if (n) stack.push(n);
      });
      children(child(e, 'alternativesShorts'), 'alternativeShort').forEach(function (s) {
        c.responses.push(num(s, 'alternativeID'));
      });
      var tip = child(e, 'aside');
      if (tip) {
        c.tipId = num(tip, 'objectID');
        model.tips[c.tipId] = { agentID: num(tip, 'agentID'), text: text(tip, 'txtText') };
      }
      var tipShort = child(e, 'asideShort');
      if (tipShort) tipShorts.push([c, num(tipShort, 'asideID')]);
    }
    tipShorts.forEach(function (pair) { pair[0].tipId = pair[1]; });
    return model;
  };

  // ---- Fetching the data ----------------------------------------------------

  O.isFromDisk = function () { return window.location.protocol === 'file:'; };

  // Opened from disk, the data file runs as a script that sets the global
  // variable body + "eof"; the body is read back from that name.
  function loadByScript(fileName) {
    return new Promise(function (resolve, reject) {
      var before = new Set(Object.keys(window));
      var s = document.createElement('script');
      s.src = fileName;
      s.onload = function () {
        var name = Object.keys(window).find(function (k) {
          return !before.has(k) && k.length > 3 && k.slice(-3) === 'eof' && window[k] === true;
        });
        s.remove();
        if (!name) { reject(new Error('the data file holds no conversation')); return; }
        try { delete window[name]; } catch (e) { window[name] = undefined; }
        try { delete window.xmlText; } catch (e) { window.xmlText = undefined; }
        resolve(O.decodeBody(name.slice(0, -3)));
      };
      s.onerror = function () { s.remove(); reject(new Error('the data file could not be opened')); };
      document.head.appendChild(s);
    });
  }

  function fetchText(url) {
    return fetch(url, { cache: 'no-cache' }).then(function (r) {
      if (!r.ok) throw new Error('the server answered ' + r.status);
      return r.text();
    });
  }

  // The data file named in the page, or, without one, the one "cvx.txt" names.
  O.loadConversation = function (txtFile) {
    var name = typeof txtFile === 'string' && txtFile !== '' ? Promise.resolve(txtFile) : null;
    if (O.isFromDisk()) {
      if (!name) return Promise.reject(new Error('This page does not name its conversation data file. Publish the conversation again, or open the page through a web server.'));
      return name.then(loadByScript).then(O.readConversation);
    }
    if (!name) {
      name = fetchText('cvx.txt').then(function (t) {
        var m = /&cvxFile=([^&\r\n]*)/.exec(t);
        if (!m || !m[1]) throw new Error('"cvx.txt" names no conversation data file');
        return m[1];
      });
    }
    return name.then(fetchText).then(O.decodeDataFile).then(O.readConversation);
  };
}());
