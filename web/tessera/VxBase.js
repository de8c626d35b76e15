/* Shared state of the player: the namespace, the fixed texts, the registered
   pictures and a few helpers that every component uses. */
(function () {
  'use strict';
  var O = window.Orvandel = window.Orvandel || {};

  O.texts = {
    noCharacter: '<No Character selected!>',
    noText: '<No text written!>',
    endOfConversation: '<End of Conversation: No Character Comment exists!>',
    continueEntry: 'Continue...',
    youPrefix: 'You: ',
    entrySeparator: '\r\n\r\n'
  };
  O.noPictureCharacter = 999999;

  O.pictures = { background: null, portraits: {} };

  O.registerBackground = function (name, svg) {
    O.pictures.background = { name: name, url: O.svgUrl(svg) };
  };
  O.registerPortrait = function (code, svg) {
    O.pictures.portraits[String(code)] = O.svgUrl(svg);
  };
  O.portraitUrl = function (code) {
    var p = O.pictures.portraits;
    return p[String(code)] || p[String(O.noPictureCharacter)] || '';
  };
  O.svgUrl = function (svg) {
    return 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg);
  };

  // Creates an element; text always goes in as text, never as markup.
  O.el = function (tag, attrs, text) {
    var e = document.createElement(tag);
    if (attrs) {
      Object.keys(attrs).forEach(function (k) {
        if (attrs[k] === true) e.setAttribute(k, '');
        else if (attrs[k] !== false && attrs[k] != null) e.setAttribute(k, attrs[k]);
      });
    }
    if (text != null) e.textContent = text;
    return e;
  };

  // Texts keep CR LF line breaks; the page shows LF.
  O.displayText = function (text) {
    return String(text).replace(/\r\n/g, '\n').replace(/\r/g, '\n');
  };

  var idCounter = 0;
  O.newId = function (prefix) {
    idCounter += 1;
    return (prefix || 'vx') + '-' + idCounter;
  };
}());
