/* Text area: the read-only, scrolling field of the Character's comment. */
(function () {
  'use strict';
  var O = window.Orvandel;
  O.TextArea = function (name) {
    var box = O.el('div', { 'class': 'vx-textarea' });
    var text = O.LabelMultiline('vx-textarea-text');
    box.appendChild(text.element);
    var scroll = O.Scrollbar(box, name);
    return {
      element: box,
      setText: function (t) { text.setText(t); scroll.toTop(); },
      setDisabled: function (off) { box.classList.toggle('vx-disabled', !!off); }
    };
  };
}());
