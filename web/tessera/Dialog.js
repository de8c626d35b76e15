/* Dialog: the box over the player for the introduction, a conclusion, a
   Coaching Tip and the transcript. While it is open the rest of the player is
   inert, and its one button takes the focus. */
(function () {
  'use strict';
  var O = window.Orvandel;
  O.Dialog = function (host, behind) {
    var titleId = O.newId('dialog-title');
    var box = O.el('div', { 'class': 'vx-dialog', role: 'dialog', 'aria-modal': 'true', 'aria-labelledby': titleId, hidden: true });
    var card = O.el('div', { 'class': 'vx-dialog-card' });
    var title = O.Label('', null, 'h2');
    title.id = titleId;
    var body = O.el('div', { 'class': 'vx-dialog-body' });
    var picture = O.el('img', { 'class': 'vx-dialog-picture', alt: '' });
    var textBox = O.el('div', { 'class': 'vx-dialog-text' });
    var text = O.LabelMultiline();
    textBox.appendChild(text.element);
    var scroll = O.Scrollbar(textBox, 'Dialog text');
    var onPress = function () {};
    var button = O.Button('', function () { onPress(); });
    body.appendChild(picture);
    body.appendChild(textBox);
    card.appendChild(title);
    card.appendChild(body);
    card.appendChild(button.element);
    box.appendChild(card);
    host.appendChild(box);

    box.addEventListener('keydown', function (ev) {
      // The only button is the only way on; Tab stays inside the dialog.
      if (ev.key === 'Tab') {
        var stops = [textBox, button.element];
        var i = stops.indexOf(document.activeElement);
        ev.preventDefault();
        stops[(i + (ev.shiftKey ? stops.length - 1 : 1)) % stops.length].focus();
      }
    });

    return {
      // options: title, text, textName, button, pictureUrl, pictureAlt, onPress
      open: function (o) {
        title.textContent = o.title;
        text.setText(o.text);
        textBox.setAttribute('aria-label', o.textName || o.title);
        button.setCaption(o.button);
        onPress = o.onPress;
        picture.hidden = !o.pictureUrl;
        picture.src = o.pictureUrl || '';
        picture.alt = o.pictureAlt || '';
        body.classList.toggle('vx-dialog-wide', !o.pictureUrl);
        behind.forEach(function (e) { e.inert = true; e.setAttribute('aria-hidden', 'true'); });
        box.hidden = false;
        scroll.toTop();
        button.focus();
      },
      close: function () {
        box.hidden = true;
        behind.forEach(function (e) { e.inert = false; e.removeAttribute('aria-hidden'); });
      },
      isOpen: function () { return !box.hidden; },
      caption: function () { return button.caption(); },
      scrollToEnd: function () { scroll.toBottom(); }
    };
  };
}());
