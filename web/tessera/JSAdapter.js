/* Loading and decoding of the conversation data file: "xmlText=" + scrambled
   body + "eof=true". The body is base64 over the document alphabet without
   filler; its bytes are UTF-8 when they form valid UTF-8, else Windows-1252. */
(function () {
  'use strict';
  var O = window.Orvandel;

  var ALPHABET = 'F2YP7fL9TmwjnoOKJMzbQcvZpqXi5urV$asIERCgy3GtAD01UN_BH6dxle8h4SWk';
  var DIGIT = new Int8Array(256).fill(-1);
  for (var v = 0; v < 64; v += 1) DIGIT[ALPHABET.charCodeAt(v)] = v;

  // Decodes the bytes src[start..end). Each byte is written only when the
  // digit it ends with is valid; a byte is the low eight bits of its value,
  // also when computed from a -1. One tight loop: a large conversation's data
  // runs to tens of megabytes.
  function decodeBytes(src, start, end) {
    var out = new Uint8Array(Math.floor((end - start) * 3 / 4) + 3);
    var n = 0;
    var p = start;
    var a, b, c, d;
    for (; p + 4 <= end; p += 4) {
      a = DIGIT[src[p]]; b = DIGIT[src[p + 1]]; c = DIGIT[src[p + 2]]; d = DIGIT[src[p + 3]];
      if (b >= 0) out[n++] = (a * 4 + (b >> 4)) & 255;
      if (c >= 0) out[n++] = (b * 16 + (c >> 2)) & 255;
      if (d >= 0) out[n++] = (c * 64 + d) & 255;
    }
    if (p < end) {
      a = DIGIT[src[p]];
      b = p + 1 < end ? DIGIT[src[p + 1]] : -1;
      c = p + 2 < end ? DIGIT[src[p + 2]] : -1;
      if (b >= 0) out[n++] = (a * 4 + (b >> 4)) & 255;
      if (c >= 0) out[n++] = (b * 16 + (c >> 2)) & 255;
    }
    return out.subarray(0, n);
  }

  // Character codes of a text as bytes; a character outside ASCII is no digit.
  function asciiBytes(text) {
    var encoded = new TextEncoder().encode(text);
    if (encoded.length === text.length) return encoded;  // all ASCII: the usual case
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i += 1) {
      var code = text.charCodeAt(i);
      bytes[i] = code < 128 ? code : 255;
    }
    return bytes;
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

  O.decodeBody = function (body) {
    var bytes = typeof body === 'string' ? asciiBytes(body) : body;
    return decodeText(decodeBytes(bytes, 0, bytes.length));
  };

  var HEAD = 'xmlText=';
  var TAIL = 'eof=true';
  function hasAt(bytes, at, ascii) {
    for (var i = 0; i < ascii.length; i += 1) if (bytes[at + i] !== ascii.charCodeAt(i)) return false;
    return true;
  }

  // The data file's bytes (or its text) to the XML text it holds.
  O.decodeDataFile = function (data) {
    var bytes = typeof data === 'string' ? asciiBytes(data) : data;
    var n = bytes.length;
    if (n < 16 || !hasAt(bytes, 0, HEAD) || !hasAt(bytes, n - 8, TAIL)) {
      throw new Error('not a conversation data file');
    }
    return decodeText(decodeBytes(bytes, 8, n - 8));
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

  // A reader of the published vocabulary straight into plain records: building
  // a DOM for a conversation of 100,000 objects takes seconds. It reads what
  // the program writes (elements, attributes, character and entity references,
  // declarations and comments) and refuses any data that is not well-formed.
  var TOKEN = /<(?:(\/?)([A-Za-z_][\w.:-]*)((?:\s+[^\s=<>\/"']+\s*=\s*(?:"[^"<]*"|'[^'<]*'))*)\s*(\/?)>|\?[\s\S]*?\?>|!--[\s\S]*?-->)/y;
  var ATTRIBUTE = /([^\s=]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g;
  var REFERENCE = /&(?:#([0-9]+)|#x([0-9A-Fa-f]+)|(amp|lt|gt|quot|apos));|&/g;
  var NAMED = { amp: '&', lt: '<', gt: '>', quot: '"', apos: '\'' };

  function malformed() { return new Error('the conversation data is not well-formed'); }

  // An attribute's value as an XML parser gives it: white space characters
  // become blanks, then the references are replaced.
  var BREAKS = /\r\n?|[\t\n]/g;
  function attributeValue(raw) {
    if (raw.indexOf('\t') >= 0 || raw.indexOf('\n') >= 0 || raw.indexOf('\r') >= 0) raw = raw.replace(BREAKS, ' ');
    if (raw.indexOf('&') < 0) return raw;
    return raw.replace(REFERENCE, function (m, dec, hex, name) {
      if (name) return NAMED[name];
      if (!dec && !hex) throw malformed();
      var code = dec ? parseInt(dec, 10) : parseInt(hex, 16);
      if (!(code > 0 && code <= 0x10FFFF) || (code >= 0xD800 && code <= 0xDFFF)) throw malformed();
      return String.fromCodePoint(code);
    });
  }

  // An element's attributes with their values as written; a value is
  // decoded when it is read (most are never read).
  var BAD_REFERENCE = /&(?!(?:#[0-9]+|#x[0-9A-Fa-f]+|amp|lt|gt|quot|apos);)/;
  function attributesOf(source) {
    var list = {};
    if (!source) return list;
    if (source.indexOf('&') >= 0 && BAD_REFERENCE.test(source)) throw malformed();
    ATTRIBUTE.lastIndex = 0;
    for (var m = ATTRIBUTE.exec(source); m; m = ATTRIBUTE.exec(source)) {
      list[m[1]] = m[2] !== undefined ? m[2] : m[3];
    }
    return list;
  }
  function value(attrs, name) {
    var raw = attrs[name];
    return raw === undefined ? undefined : attributeValue(raw);
  }
  function num(attrs, name) {
    var v = parseInt(value(attrs, name), 10);
    return isNaN(v) ? 0 : v;
  }
  function text(attrs, name) { return O.unescapeText(value(attrs, name)); }

  // What an element is, from its name and its parent's role. Only the first
  // element of each kind counts where the vocabulary allows one; anything
  // else is skipped with everything in it.
  var ONLY_FIRST = {
    root: { agents: 'agents', conversation: 'conversation' },
    conversation: { nodule: 'comment' },
    comment: { nodule: 'comment', noduleShort: 'link', alternatives: 'responses',
      alternativesShorts: 'responseShorts', aside: 'tip', asideShort: 'tipShort' },
    response: { nodule: 'comment', noduleShort: 'link' }
  };
  var EVERY = { agents: { agent: 'agent' }, responses: { alternative: 'response' },
    responseShorts: { alternativeShort: 'responseShort' } };
  function roleOf(parent, name) {
    if (!parent) return 'root';
    var first = ONLY_FIRST[parent.role];
    if (first && first[name]) {
      if (parent.seen[name]) return 'skip';
      parent.seen[name] = true;
      return first[name];
    }
    var every = EVERY[parent.role];
    return every && every[name] ? every[name] : 'skip';
  }

  // The link out of a comment or response: the following comment itself,
  // else the comment a Comment Shortcut names.
  function newLinks() { return { hasNext: false, next: 0, hasShort: false, shortNext: 0 }; }
  function linkOf(l) { return l.hasNext ? l.next : (l.hasShort ? l.shortNext : 0); }

  O.readConversation = function (xml) {
    var model = { name: '', intro: '', agents: {}, comments: {}, responses: {}, tips: {}, rootId: 0 };
    var found = false;
    var tipShorts = [];
    var stack = [];
    var rootDone = false;

    function open(name, attrs) {
      var parent = stack.length ? stack[stack.length - 1] : null;
      if (!parent && rootDone) throw malformed();
      var role = parent && parent.role === 'skip' ? 'skip' : roleOf(parent, name);
      var frame = { role: role, seen: {}, record: parent ? parent.record : null, links: null,
        said: parent ? parent.said : null, shortcuts: parent ? parent.shortcuts : null };
      if (role === 'skip' || role === 'root' || role === 'agents') return frame;
      var a = attributesOf(attrs);
      var owner = parent.record;
      if (role === 'agent') {
        model.agents[num(a, 'objectID')] = { name: text(a, 'txtName'), characterID: num(a, 'characterID') };
      } else if (role === 'conversation') {
        found = true;
        model.name = value(a, 'conversationName') || '';
        model.intro = text(a, 'conversationIntro');
      } else if (role === 'comment') {
        var id = num(a, 'objectID');
        var c = {
          id: id, agentID: num(a, 'agentID'), text: text(a, 'txtText'),
          conclusion: text(a, 'conclusion') === 'True',
          continues: false, next: 0, responses: [], tipId: 0
        };
        model.comments[id] = c;
        if (parent.role === 'conversation') model.rootId = id;
        else { parent.links.hasNext = true; parent.links.next = id; }
        frame.record = c;
        frame.links = newLinks();
        frame.said = [];
        frame.shortcuts = [];
      } else if (role === 'link') {
        parent.links.hasShort = true;
        parent.links.shortNext = num(a, 'noduleID');
      } else if (role === 'response') {
        var rid = num(a, 'objectID');
        var r = { id: rid, text: text(a, 'txtText'), next: 0 };
        model.responses[rid] = r;
        parent.said.push(rid);
        frame.record = r;
        frame.links = newLinks();
      } else if (role === 'responseShort') {
        parent.shortcuts.push(num(a, 'alternativeID'));
      } else if (role === 'tip') {
        owner.tipId = num(a, 'objectID');
        model.tips[owner.tipId] = { agentID: num(a, 'agentID'), text: text(a, 'txtText') };
      } else if (role === 'tipShort') {
        tipShorts.push([owner, num(a, 'asideID')]);
      }
      return frame;
    }

    function close(frame) {
      if (frame.role === 'comment') {
        var c = frame.record;
        c.continues = frame.links.hasNext || frame.links.hasShort;
        c.next = linkOf(frame.links);
        c.responses = frame.said.concat(frame.shortcuts);
      } else if (frame.role === 'response') {
        frame.record.next = linkOf(frame.links);
      }
    }

    var names = [];
    var pos = 0;
    for (;;) {
      var lt = xml.indexOf('<', pos);
      if (!stack.length && /\S/.test(xml.slice(pos, lt < 0 ? xml.length : lt).replace(/^\uFEFF/, ''))) throw malformed();
      if (lt < 0) break;
      TOKEN.lastIndex = lt;
      var m = TOKEN.exec(xml);
      if (!m) throw malformed();
      pos = TOKEN.lastIndex;
      if (!m[2]) continue;  // a declaration or a comment
      if (m[1]) {
        if (m[3] || m[4] || names.pop() !== m[2]) throw malformed();
        close(stack.pop());
        if (!stack.length) rootDone = true;
        continue;
      }
      var frame = open(m[2], m[3]);
      if (m[4]) {
        close(frame);
        if (!stack.length) rootDone = true;
      } else {
        stack.push(frame);
        names.push(m[2]);
      }
    }
    if (stack.length || !rootDone) throw malformed();
    if (!found) throw new Error('the conversation data holds no conversation');
    tipShorts.forEach(function (pair) { pair[0].tipId = pair[1]; });
    return model;
  };

  // ---- Fetching the data ----------------------------------------------------

  O.isFromDisk = function () { return window.location.protocol === 'file:'; };

  // Opened from disk, the data file runs as a script that sets the global
  // variable body + "eof"; the body is read back from that name. The page
  // may have loaded that script already, right after the player's own.
  var globalsAtStart = new Set(Object.keys(window));

  function takeBody(before) {
    var name = Object.keys(window).find(function (k) {
      return !before.has(k) && k.length > 3 && k.slice(-3) === 'eof' && window[k] === true;
    });
    if (!name) throw new Error('the data file holds no conversation');
    try { delete window[name]; } catch (e) { window[name] = undefined; }
    try { delete window.xmlText; } catch (e) { window.xmlText = undefined; }
    return O.decodeBody(name.slice(0, -3));
  }

  // early: the page's script element for the data file and whether it loaded.
  function loadByScript(fileName, early) {
    if (early) {
      early.element.remove();
      if (!early.loaded) return Promise.reject(new Error('the data file could not be opened'));
      return new Promise(function (resolve) { resolve(takeBody(globalsAtStart)); });
    }
    return new Promise(function (resolve, reject) {
      var before = new Set(Object.keys(window));
      var s = document.createElement('script');
      s.src = addressOf(fileName);
      s.onload = function () {
        s.remove();
        try { resolve(takeBody(before)); } catch (e) { reject(e); }
      };
      s.onerror = function () { s.remove(); reject(new Error('the data file could not be opened')); };
      document.head.appendChild(s);
    });
  }

  // A file name beside the page as an address: "#", "?" and "%" are part of
  // the name, not of the address.
  function addressOf(fileName) { return encodeURIComponent(fileName); }

  function fetchFile(fileName, asText, request) {
    return (request || fetch(addressOf(fileName), { cache: 'no-cache' })).then(function (r) {
      if (!r.ok) throw new Error('the server answered ' + r.status + ' for "' + fileName + '"');
      return asText ? r.text() : r.arrayBuffer().then(function (b) { return new Uint8Array(b); });
    });
  }

  // The data file named in the page, or, without one, the one "cvx.txt"
  // names. dataRequest: what the page did about it already (over http(s) its
  // request, from disk its script element).
  O.loadConversation = function (txtFile, dataRequest) {
    var name = typeof txtFile === 'string' && txtFile !== '' ? Promise.resolve(txtFile) : null;
    if (O.isFromDisk()) {
      if (!name) return Promise.reject(new Error('This page does not name its conversation data file. Publish the conversation again, or open the page through a web server.'));
      return name.then(function (n) { return loadByScript(n, dataRequest); }).then(O.readConversation);
    }
    if (!name) {
      name = fetchFile('cvx.txt', true).then(function (t) {
        var m = /&cvxFile=([^&\r\n]*)/.exec(t);
        if (!m || !m[1]) throw new Error('"cvx.txt" names no conversation data file');
        return m[1];
      });
    }
    return name.then(function (n) { return fetchFile(n, false, dataRequest); }).then(O.decodeDataFile).then(O.readConversation);
  };
}());
