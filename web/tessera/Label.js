/* Label: a one-line caption, optionally naming a control. */
(function () {
  'use strict';
  var O = window.Orvandel;
  O.Label = function (text, forId, tag) {
    var label = O.el(tag || (forId ? 'label' : 'span'), { 'class': 'vx-label', id: O.newId('label') }, text);
    if (forId && label.tagName === 'LABEL') label.htmlFor = forId;
    return label;
  };
}());
