/* Panel: the scene, the conversation's background with the speaking
   Character's picture and name in front of it. The Character pictures are
   registered at the end of this file. */
(function () {
  'use strict';
  var O = window.Orvandel;
  O.Panel = function () {
    var box = O.el('figure', { 'class': 'vx-panel' });
    var bg = O.pictures.background;
    var back = O.el('img', { 'class': 'vx-panel-background', alt: '', src: bg ? bg.url : '' });
    if (!bg) back.hidden = true;
    var portrait = O.el('img', { 'class': 'vx-panel-portrait', alt: '' });
    var caption = O.el('figcaption', { 'class': 'vx-panel-name' });
    box.appendChild(back);
    box.appendChild(portrait);
    box.appendChild(caption);
    return {
      element: box,
      // name: the speaker's name, or empty to show the picture without a caption.
      show: function (pictureCode, name) {
        portrait.src = O.portraitUrl(pictureCode);
        portrait.alt = name ? 'Picture of ' + name : 'Picture of no Character';
        caption.textContent = name || '';
        caption.hidden = !name;
      }
    };
  };
}());
