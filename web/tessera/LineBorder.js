/* Border: a framed box that groups a part of the player. */
(function () {
  'use strict';
  var O = window.Orvandel;
  O.LineBorder = function (className, labelledBy) {
    var box = O.el('section', { 'class': 'vx-border ' + (className || '') });
    if (labelledBy) box.setAttribute('aria-labelledby', labelledBy);
    return box;
  };
}());
