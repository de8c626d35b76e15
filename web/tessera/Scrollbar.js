/* Scroll bar: makes a box scroll on its own and reachable by keyboard, so a
   long text can be read with the arrow keys as well as with the pointer. */
(function () {
  'use strict';
  var O = window.Orvandel;
  O.Scrollbar = function (element, name) {
    element.classList.add('vx-scroll');
    element.setAttribute('tabindex', '0');
    element.setAttribute('role', 'region');
    element.setAttribute('aria-label', name);
    return {
      toTop: function () { element.scrollTop = 0; },
      toBottom: function () { element.scrollTop = element.scrollHeight; }
    };
  };
}());
