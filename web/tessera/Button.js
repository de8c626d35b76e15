/* Button: a push button with a changeable caption and an "armed" look. */
(function () {
  'use strict';
  var O = window.Orvandel;
  O.Button = function (caption, onPress, className) {
    var b = O.el('button', { type: 'button', 'class': 'vx-button ' + (className || '') }, caption);
    b.addEventListener('click', function () { if (!b.disabled) onPress(); });
    return {
      element: b,
      setCaption: function (t) { b.textContent = t; },
      caption: function () { return b.textContent; },
      setEnabled: function (on) { b.disabled = !on; },
      enabled: function () { return !b.disabled; },
      setArmed: function (on) { b.classList.toggle('vx-armed', !!on); },
      armed: function () { return b.classList.contains('vx-armed'); },
      focus: function () { b.focus(); }
    };
  };
}());
