/* Multi-line label: a text whose line breaks are kept. */
(function () {
  'use strict';
  var O = window.Orvandel;
  O.LabelMultiline = function (className) {
    var p = O.el('p', { 'class': 'vx-multiline ' + (className || '') });
    return {
      element: p,
      setText: function (text) { p.textContent = O.displayText(text); }
    };
  };
}());
